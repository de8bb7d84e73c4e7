#pragma once
#include "platform/Object.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphic.h"

// Colours an image on pointer enter and exit, with the values of the FocusColor on the same
// element, taken when the element wakes; also shows the marked children ("normal", "sport")
// while the pointer is over it. The element's own event entries run first. Without a
// FocusColor it changes nothing.
class HoverColor : public platform::ui::EventTrigger {
public:
    platform::ui::Color NormalImageColor;
    platform::ui::Color HoverImageColor;
    platform::Weak<platform::ui::Image> _image;

    static void Register();

protected:
    void awake() override;
    void start() override;
    void onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) override;

private:
    bool styled_ = false;
};
