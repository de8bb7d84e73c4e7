#pragma once
#include <memory>

#include "data/VarnuEnum.h"
#include "platform/Node.h"
#include "platform/ui/Events.h"
#include "platform/ui/Texture.h"

// A hand cursor while the pointer is over the element, with its child "hoverPanel" shown;
// the default cursor and the panel hidden when it leaves (and the panel hidden whenever the
// pointer is over no element). The cursor picture is the one AppTool::GetCurSorTexture
// keeps for SizeType, taken when the element wakes. The element's own event entries run
// last.
class MouseStyle : public platform::ui::EventTrigger {
public:
    // While set, no MouseStyle changes the cursor (a line is being drawn).
    static inline bool IsDrawLine = false;
    // The cursor size every MouseStyle takes when it wakes.
    static inline VarnuEnum::CursorSizeType SizeType = VarnuEnum::CursorSizeType::Size8X8;

    platform::Vec2 _startPoint;
    std::shared_ptr<platform::ui::Sprite> _hoverTexture2D;

    // The hover cursor with its hot spot when isReplace, else the default cursor; nothing while
    // IsDrawLine.
    void setCursor(bool isReplace);

    static void Register();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) override;

private:
    void showHoverPanel(bool show);
};
