#pragma once
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Layout.h"

// Stretches an element anchored at its parent's top down to the parent's bottom edge less the
// bottom padding of the parent's vertical layout group, and keeps it there each frame. The
// booking panel switches it off while it rearranges its parts; off, the height stays as it
// is. Main thread only.
class AutoHeight : public platform::Component {
public:
    // All three from the template, or (when the template names no parent rectangle) the own
    // element, its parent and the parent's vertical layout group when it wakes.
    platform::Node* RectTransform = nullptr;
    platform::Node* ParentRectTransform = nullptr;
    platform::ui::VerticalLayoutGroup* ParentVerticalLayoutGroup = nullptr;
    bool shouldRelayout = false;

    // The height that reaches the parent's bottom padding.
    float targetHeight() const;

protected:
    void awake() override;
    void update() override;
    void lateUpdate() override;

private:
    float bottomPadding() const;
};
