#pragma once
#include <string>

#include "data/VarnuEnum.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// A tooltip panel: shows Text in HoverText and, every frame, sizes HoverPanelRect to the
// text's rectangle times HoverFactor and places it on the side HoverTextPosition names.
class TextPanel : public platform::Component {
public:
    platform::ui::Text* HoverText = nullptr;
    float HoverFactor = 1.1f;
    platform::Node* HoverPanelRect = nullptr;
    VarnuEnum::HoverTextPosition HoverTextPosition = VarnuEnum::HoverTextPosition::LeftTop;
    std::string Text;

    // Anchors (minimum and maximum alike) and pivot of the panel by HoverTextPosition, and its
    // anchored position (0, 0); a value outside the eight positions leaves the panel as it is.
    void ResetStyle();

    static void Register();

protected:
    void awake() override;
    void update() override;

private:
    void layout();
};
