#pragma once
#include "platform/Component.h"
#include "platform/ui/Graphic.h"

// The colours a HoverColor on the same element uses: normal and hover, and the image to
// colour (FocusImage when set, else the parent's image with IsParentChange, else the
// element's own). Values only, set on the scene.
class FocusColor : public platform::Component {
public:
    platform::ui::Color NormalColor;
    platform::ui::Color HoverColor;
    bool IsParentChange = false;
    platform::ui::Image* FocusImage = nullptr;

    static void Register();
};
