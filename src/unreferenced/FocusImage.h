#pragma once
#include <memory>

#include "platform/Component.h"
#include "platform/ui/Texture.h"

// The pictures a HoverStyle or MouseDownStyle on the same element shows: normal, hover and a
// replacement hover picture (used by HoverStyle with IsReplace when it is there); with
// IsParentChange the parent's image shows them. Values only, set on the scene.
class FocusImage : public platform::Component {
public:
    std::shared_ptr<platform::ui::Sprite> NormalSprite;
    std::shared_ptr<platform::ui::Sprite> HoverSprite;
    std::shared_ptr<platform::ui::Sprite> HoverSpriteReplace;
    bool IsParentChange = false;
    bool IsReplace = false;

    static void Register();
};
