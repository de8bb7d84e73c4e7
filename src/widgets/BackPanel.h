#pragma once
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Graphic.h"

// Sizes a back image behind a title and an icon each frame: as high as the title times
// IconFactor, as wide as the icon's aspect ratio asks at that height. An icon without a sprite
// leaves the back image alone unless FitIconHeight, which then spans it across its parent at
// that height. A sprite with a width but no height has no aspect ratio: the back image stays as
// it is then. Main thread only.
class BackPanel : public platform::Component {
public:
    platform::ui::Image* Icon = nullptr;
    platform::Node* BackImageRectTransform = nullptr;
    platform::Node* BacTitleRectTransform = nullptr;
    float IconFactor = 1.2f;
    bool FitIconHeight = false;

protected:
    void update() override;
};
