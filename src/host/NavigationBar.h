#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"

// The title bar of scenes and panels: a title and a Back button whose action the owner sets.
class NavigationBar : public platform::Component {
public:
    platform::Node* BackButton = nullptr;
    platform::ui::Text* TitleLabel = nullptr;
    std::string Title;
    // The Back action; a Back tap without one does nothing.
    VeskCallBack::CallBackFunction Backed;

    void SetTitle(const std::string& title);

protected:
    void awake() override;
};
