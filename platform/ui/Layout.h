#pragma once
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutSource.h"

namespace platform::ui {

// What an element asks of a layout group on one axis, from the layout sources on it (texts,
// images, layout groups, layout elements). Defaults: min 0, preferred 0, flexible 0;
// preferred is never below min.
float layoutMinSize(const Node& node, int axis);
float layoutPreferredSize(const Node& node, int axis);
float layoutFlexibleSize(const Node& node, int axis);

// Lays out the subtree now: widths first, top-down (size fitters size their own element, layout
// groups their children), then heights the same way, so a wrapped text's height follows the
// width it was given. The frame loop's layout phase does this for every active tree; call it
// where a size must be right before the frame ends.
void rebuildLayoutNow(Node& root);
// The frame's layout of a tree: the same pass, but only through the nodes where something it
// reads changed since the last pass (see Node::markLayoutChanged); `everything` lays out every
// node, as after a change that no node records (the screen's size, the text metric).
void layoutChangedParts(Node& root, bool everything);

// Overrides what an element asks for. Any value left at -1 lets the other sources speak.
class LayoutElement : public Component, public LayoutSource, public Cloneable {
public:
    bool ignoreLayout() const { return ignore_; }
    void setIgnoreLayout(bool on) { ignore_ = on; layoutChanged(); }
    float minWidth() const { return min_.x; }
    float minHeight() const { return min_.y; }
    float preferredWidth() const { return preferred_.x; }
    float preferredHeight() const { return preferred_.y; }
    float flexibleWidth() const { return flexible_.x; }
    float flexibleHeight() const { return flexible_.y; }
    void setMinWidth(float v) { min_.x = v; layoutChanged(); }
    void setMinHeight(float v) { min_.y = v; layoutChanged(); }
    void setPreferredWidth(float v) { preferred_.x = v; layoutChanged(); }
    void setPreferredHeight(float v) { preferred_.y = v; layoutChanged(); }
    void setFlexibleWidth(float v) { flexible_.x = v; layoutChanged(); }
    void setFlexibleHeight(float v) { flexible_.y = v; layoutChanged(); }

    float minSize(int axis) const override { return at(min_, axis); }
    float preferredSize(int axis) const override { return at(preferred_, axis); }
    float flexibleSize(int axis) const override { return at(flexible_, axis); }
    int layoutPriority() const override { return 1; }

    Component& cloneOnto(Node& target) const override;
    const LayoutSource* asLayoutSource() const override { return this; }
    const LayoutElement* asLayoutElement() const override { return this; }

private:
    bool ignore_ = false;
    Vec2 min_{-1, -1};
    Vec2 preferred_{-1, -1};
    Vec2 flexible_{-1, -1};
};

// Places the active children of its element (those not ignoring layout).
class LayoutGroup : public Component, public LayoutSource, public Cloneable {
public:
    RectOffset padding() const { return padding_; }
    void setPadding(RectOffset p) { padding_ = p; layoutChanged(); }
    TextAnchor childAlignment() const { return alignment_; }
    void setChildAlignment(TextAnchor a) { alignment_ = a; layoutChanged(); }

    // The group's own sizes from its children, per axis.
    float minSize(int axis) const override { return input(axis).min; }
    float preferredSize(int axis) const override { return input(axis).preferred; }
    float flexibleSize(int axis) const override { return input(axis).flexible; }

    // Positions (and, where it controls them, sizes) the children on one axis.
    virtual void setChildrenAlongAxis(int axis) = 0;
    std::vector<Node*> layoutChildren() const;
    const LayoutSource* asLayoutSource() const override { return this; }
    LayoutGroup* asLayoutGroup() override { return this; }

protected:
    void awake() override;
    struct Input {
        float min = 0;
        float preferred = 0;
        float flexible = 0;
    };
    virtual Input computeInput(int axis) const = 0;
    // computeInput, once per axis of a layout pass (rebuildLayoutNow): every group above a
    // nested one asks for its sizes, so without it a pass costs exponential time in the depth.
    // Outside a pass it is computed anew each time.
    Input input(int axis) const;
    // Where a block of `required` units (padding excluded) starts on the axis.
    float startOffset(int axis, float required) const;
    float alignmentOnAxis(int axis) const;
    static void setChildAlongAxis(Node& child, int axis, float pos, float size);
    static void setChildAlongAxis(Node& child, int axis, float pos);
    void copyGroup(const LayoutGroup& from) {
        padding_ = from.padding_;
        alignment_ = from.alignment_;
    }

private:
    RectOffset padding_;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    mutable Input cached_[2];
    mutable std::uint64_t cachedPass_[2] = {0, 0};
};

// Children one after another, top to bottom or left to right. By default each child keeps its
// own size; with child size control the group sizes them from what they ask for (min, then
// towards preferred as space allows, then flexible shares of the rest); force expand makes
// every child at least flexible 1.
class LinearLayoutGroup : public LayoutGroup {
public:
    explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}
    bool isVertical() const { return vertical_; }
    float spacing() const { return spacing_; }
    void setSpacing(float s) { spacing_ = s; layoutChanged(); }
    bool childControlWidth() const { return control_[0]; }
    bool childControlHeight() const { return control_[1]; }
    void setChildControlWidth(bool on) { control_[0] = on; layoutChanged(); }
    void setChildControlHeight(bool on) { control_[1] = on; layoutChanged(); }
    bool childForceExpandWidth() const { return expand_[0]; }
    bool childForceExpandHeight() const { return expand_[1]; }
    void setChildForceExpandWidth(bool on) { expand_[0] = on; layoutChanged(); }
    void setChildForceExpandHeight(bool on) { expand_[1] = on; layoutChanged(); }

    void setChildrenAlongAxis(int axis) override;

protected:
    Input computeInput(int axis) const override;
    void copyLinear(const LinearLayoutGroup& from);

private:
    void childSizes(const Node& child, int axis, float& min, float& preferred, float& flexible) const;
    bool vertical_;
    float spacing_ = 0;
    bool control_[2] = {false, false};
    bool expand_[2] = {false, false};
};

class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
    Component& cloneOnto(Node& target) const override;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
    Component& cloneOnto(Node& target) const override;
};

// Children in cells of one size, filled row by row (or column by column) from a corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize() const { return cellSize_; }
    void setCellSize(Vec2 s) { cellSize_ = s; layoutChanged(); }
    Vec2 spacing() const { return spacing_; }
    void setSpacing(Vec2 s) { spacing_ = s; layoutChanged(); }
    Corner startCorner() const { return corner_; }
    void setStartCorner(Corner c) { corner_ = c; layoutChanged(); }
    Axis startAxis() const { return axis_; }
    void setStartAxis(Axis a) { axis_ = a; layoutChanged(); }
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint c) { constraint_ = c; layoutChanged(); }
    int constraintCount() const { return count_; }
    void setConstraintCount(int n) { count_ = std::max(1, n); layoutChanged(); }

    void setChildrenAlongAxis(int axis) override;
    Component& cloneOnto(Node& target) const override;

protected:
    Input computeInput(int axis) const override;

private:
    Vec2 cellSize_{100, 100};
    Vec2 spacing_{};
    Corner corner_ = Corner::UpperLeft;
    Axis axis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int count_ = 2;
};

// Sizes its own element to what its content asks for, per axis.
class ContentSizeFitter : public Component, public Cloneable {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontalFit() const { return fit_[0]; }
    Fit verticalFit() const { return fit_[1]; }
    void setHorizontalFit(Fit f) { fit_[0] = f; layoutChanged(); }
    void setVerticalFit(Fit f) { fit_[1] = f; layoutChanged(); }

    // Applies the fit on one axis now.
    void setLayoutHorizontal() { fitAxis(0); }
    void setLayoutVertical() { fitAxis(1); }
    void fitAxis(int axis);

    Component& cloneOnto(Node& target) const override;
    ContentSizeFitter* asSizeFitter() override { return this; }

protected:
    void awake() override;

private:
    Fit fit_[2] = {Fit::Unconstrained, Fit::Unconstrained};
};

}  // namespace platform::ui
