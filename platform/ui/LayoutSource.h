#pragma once

namespace platform::ui {

// A component that tells layout groups and size fitters how big its element wants to be, per
// axis (0 = width, 1 = height). A negative value means "no opinion"; among the components of an
// element the highest priority with an opinion wins, and the largest value among equals.
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual float minSize(int axis) const = 0;
    virtual float preferredSize(int axis) const = 0;
    virtual float flexibleSize(int axis) const = 0;
    virtual int layoutPriority() const { return 0; }
};

}  // namespace platform::ui
