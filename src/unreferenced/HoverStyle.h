#pragma once
#include <memory>

#include "platform/Object.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphic.h"

// Shows the hover picture of the FocusImage on the same element while the pointer is over it
// (the replacement picture when IsReplace is set and it is there), the normal one after; exit
// also hides the marked children ("normal", "sport"). Pictures and image are taken when the
// element wakes; the element's own event entries run first. Without a FocusImage it changes
// nothing.
class HoverStyle : public platform::ui::EventTrigger {
public:
    std::shared_ptr<platform::ui::Sprite> NormalImage;
    std::shared_ptr<platform::ui::Sprite> HoverImage;
    platform::Weak<platform::ui::Image> _image;

    static void Register();

protected:
    void awake() override;
    void onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) override;

private:
    bool styled_ = false;
};

namespace EditorComponents {
// Shows the picture on the image with its aspect ratio kept.
void ShowPicture(platform::ui::Image* image, std::shared_ptr<platform::ui::Sprite> picture);
}  // namespace EditorComponents
