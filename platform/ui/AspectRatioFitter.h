#pragma once
// Sizes its own element to a width / height ratio. In EnvelopeParent mode the element is
// stretched over its parent and grown on one axis so that it covers the whole parent while
// keeping the ratio (the parts beyond the parent are cut by whatever clips it); None leaves
// the element alone. The fit is applied when the ratio or the mode changes and again after
// each frame's update, so a parent that changes size is followed. Main thread only.
#include "platform/Component.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class AspectRatioFitter : public Component, public Cloneable {
public:
    enum class AspectMode { None, EnvelopeParent };

    AspectMode aspectMode() const { return mode_; }
    void setAspectMode(AspectMode mode);
    // Width divided by height; values of 0 or below are kept but fit nothing.
    float aspectRatio() const { return ratio_; }
    void setAspectRatio(float ratio);

    // The size an element of that ratio takes to cover a parent of that size.
    static Vec2 envelopeSize(Vec2 parent, float ratio);
    // Applies the fit now.
    void fit();

    Component& cloneOnto(Node& target) const override;
    static void Register();

protected:
    void lateUpdate() override;

private:
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
};

}  // namespace platform::ui
