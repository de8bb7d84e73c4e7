#pragma once
#include "platform/Component.h"
#include "platform/Node.h"

// Gives an element the height its width calls for at a fixed width-to-height ratio, once, when
// it wakes (the signature image's 570 x 120 by default). Main thread only.
class ScalePanel : public platform::Component {
public:
    // The element to size; its own when the template sets none.
    platform::Node* RectTransform = nullptr;
    float ScaleW_H = 4.75f;

protected:
    void awake() override;
};
