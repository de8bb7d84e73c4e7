// Layout: what elements ask for, the linear and grid groups that place their children, and the
// fitters that size their own element.
#include "platform/ui/Layout.h"

#include <climits>
#include <cmath>

#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {
namespace {

// The layout pass running now (0: none) and the last one started; main thread only.
std::uint64_t currentPass = 0;
// Only grows, so a group's input cached in an earlier pass cannot be taken for one from the
// current pass.
std::uint64_t lastPass = 0;


bool live(const Component* c) { return c->alive() && c->activeAndEnabled(); }

// The highest priority wins, and the largest value among equals: 50 at priority 1 beats 80 at
// priority 0, but 50 and 80 both at priority 1 give 80. The fallback is returned when no enabled
// source has an answer.
template <class Get>
float layoutProperty(const Node& node, Get get, float fallback) {
    float best = fallback;
    int bestPriority = INT_MIN;
    node.forEachComponent([&](const Component* c) {
        const LayoutSource* source = c->asLayoutSource();
        if (!source || !c->activeAndEnabled()) return;
        const float v = get(*source);
        // A negative value means the source has no say. It is passed over before its priority
        // counts, so a lower source can still answer.
        if (v < 0) return;
        const int p = source->layoutPriority();
        if (p > bestPriority) {
            best = v;
            bestPriority = p;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    });
    return best;
}

// The first LayoutElement on the node decides and later ones are not asked. A disabled one still
// counts as the first, and then the answer is false.
bool ignoresLayout(const Node& n) {
    bool ignores = false;
    bool found = false;
    n.forEachComponent([&](const Component* c) {
        if (found) return;
        if (const LayoutElement* e = c->asLayoutElement()) {
            found = true;
            ignores = live(c) && e->ignoreLayout();
        }
    });
    return ignores;
}

// One axis of a pass over the subtree. A node is visited when something at or below it changed
// since the pass that last went through it (`pass` is the clock when this pass began), when
// its size may have changed (its own, or its parent's while its anchors stretch it over the
// parent), or when `all` asks for every node. A subtree left out was a fixed point of the last
// pass through it (a value a pass changes marks the node again) and nothing it reads changed
// since, so laying it out would change nothing. The second axis ends each visit by stamping
// the node as laid out.
void layoutAxis(Node& node, int axis, bool all, bool parentResized, std::uint64_t pass) {
    // An inactive node is left unstamped, so changes made to it are still pending when it becomes
    // active.
    if (!node.activeSelf()) return;
    Node::LayoutStamps& stamps = node.layoutStamps();
    // Once a node's whole subtree is marked, `all` stays true for everything visited below it.
    all = all || stamps.wholeChanged > stamps.laidOut;
    const RectTransform& rect = node.rectTransform();
    // A child whose two anchors are equal keeps its size when the parent is resized, so the
    // parent's change alone does not bring it in.
    const bool resized =
        all || stamps.sizeChanged > stamps.laidOut || (parentResized && rect.anchorMin() != rect.anchorMax());
    if (!resized && stamps.changed <= stamps.laidOut) return;
    // The order matters: the fitter settles this node's size, the groups then place the children
    // within that size, and only then do the children lay out their own content.
    node.forEachComponent([axis](Component* c) {
        if (ContentSizeFitter* fitter = c->asSizeFitter(); fitter && c->activeAndEnabled()) fitter->fitAxis(axis);
    });
    node.forEachComponent([axis](Component* c) {
        if (LayoutGroup* group = c->asLayoutGroup(); group && c->activeAndEnabled()) group->setChildrenAlongAxis(axis);
    });
    for (std::size_t i = 0; i < node.childCount(); ++i) layoutAxis(*node.child(i), axis, all, resized, pass);
    // Stamping in the first axis would make the second return early and skip the node. The stamp
    // is the clock from before the pass, so a change stamped with a later clock still counts as
    // new. The max keeps a newer stamp left by a pass nested in this one.
    if (axis == 1) stamps.laidOut = std::max(stamps.laidOut, pass);
}

void layoutPass(Node& root, bool all) {
    VI_ASSERT_MAIN_THREAD();
    if (!root.activeInHierarchy()) return;
    // Each axis is one pass: the groups' inputs are taken once in it (a pass started inside
    // another, by a component laying out its own subtree, is a pass of its own).
    const std::uint64_t clock = Node::layoutClock();
    // Restored at the end, so an enclosing pass goes on under its own number and outside any pass
    // the number is 0 again.
    const std::uint64_t outer = currentPass;
    currentPass = ++lastPass;
    // The horizontal axis is finished for the whole tree before the vertical one starts, because
    // heights can depend on widths, as the flexible grid's row count does. The new number for the
    // second axis makes the groups measure again.
    layoutAxis(root, 0, all, all, clock);
    currentPass = ++lastPass;
    layoutAxis(root, 1, all, all, clock);
    currentPass = outer;
}

}  // namespace

float layoutMinSize(const Node& node, int axis) {
    return layoutProperty(node, [axis](const LayoutSource& s) { return s.minSize(axis); }, 0);
}

// Never below the minimum: a minimum of 100 with a preferred size of 60 gives 100.
float layoutPreferredSize(const Node& node, int axis) {
    const float p = layoutProperty(node, [axis](const LayoutSource& s) { return s.preferredSize(axis); }, 0);
    return std::max(layoutMinSize(node, axis), p);
}

float layoutFlexibleSize(const Node& node, int axis) {
    return layoutProperty(node, [axis](const LayoutSource& s) { return s.flexibleSize(axis); }, 0);
}

void rebuildLayoutNow(Node& root) { layoutPass(root, true); }

void layoutChangedParts(Node& root, bool everything) { layoutPass(root, everything); }

LayoutGroup::Input LayoutGroup::input(int axis) const {
    const int a = axis == 0 ? 0 : 1;
    // Outside a pass nothing marks a cached input as out of date, so it is computed at every call.
    if (currentPass == 0) return computeInput(axis);
    // The two axes are cached apart, each with the number of the pass it was computed in.
    if (cachedPass_[a] != currentPass) {
        cached_[a] = computeInput(axis);
        cachedPass_[a] = currentPass;
    }
    return cached_[a];
}

Component& LayoutElement::cloneOnto(Node& target) const {
    auto& c = target.addComponent<LayoutElement>();
    c.ignore_ = ignore_;
    c.min_ = min_;
    c.preferred_ = preferred_;
    c.flexible_ = flexible_;
    return c;
}

// --- groups

// The frame's layout phase belongs to the UI system; a tree without a canvas still needs it.
void LayoutGroup::awake() { UiSystem::of(node().engine()); }
void ContentSizeFitter::awake() { UiSystem::of(node().engine()); }

// Keeps the node's child order, which becomes the order along a linear group and the cell order in
// a grid. Inactive children and those that ignore layout take no space and are not moved.
std::vector<Node*> LayoutGroup::layoutChildren() const {
    std::vector<Node*> out;
    for (std::size_t i = 0; i < node().childCount(); ++i) {
        Node* c = node().child(i);
        if (c->alive() && c->activeSelf() && !ignoresLayout(*c)) out.push_back(c);
    }
    return out;
}

// Reads the alignment as a cell of a three by three table, row by row: value 5 is column 2 and row
// 1, giving 1 horizontally and 0.5 vertically. 0 is the left or top edge, 1 the right or bottom.
float LayoutGroup::alignmentOnAxis(int axis) const {
    const int a = static_cast<int>(alignment_);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Where the content starts, measured from the left or top edge. In a width of 200 with 10 of
// padding on each side, content of 100 leaves a surplus of 80, and centred it starts at 10 + 40 =
// 50. When the content is too large the surplus is negative, and any alignment but 0 pulls the
// start back past the padding.
float LayoutGroup::startOffset(int axis, float requiredWithoutPadding) const {
    const float required = requiredWithoutPadding + (axis == 0 ? padding_.horizontal() : padding_.vertical());
    const float available = at(node().rectTransform().size(), axis);
    const float surplus = available - required;
    return (axis == 0 ? padding_.left : padding_.top) + surplus * alignmentOnAxis(axis);
}

// Vertical positions are measured down from the top edge, so a larger pos is lower on the screen.
void LayoutGroup::setChildAlongAxis(Node& child, int axis, float pos, float size) {
    child.rectTransform().setInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top,
                                                        pos, size);
}

// Moves the child and keeps its present size, for an axis the group does not control.
void LayoutGroup::setChildAlongAxis(Node& child, int axis, float pos) {
    setChildAlongAxis(child, axis, pos, at(child.rectTransform().sizeDelta(), axis));
}

// A child whose size the group does not control counts as rigid: its own size is both minimum and
// preferred. Expanding raises the flexible share to at least 1 either way, so such a child can
// still get a cell larger than itself.
void LinearLayoutGroup::childSizes(const Node& child, int axis, float& min, float& preferred, float& flexible) const {
    if (!control_[axis]) {
        min = at(child.rectTransform().sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        min = layoutMinSize(child, axis);
        preferred = layoutPreferredSize(child, axis);
        flexible = layoutFlexibleSize(child, axis);
    }
    if (expand_[axis]) flexible = std::max(flexible, 1.f);
}

LayoutGroup::Input LinearLayoutGroup::computeInput(int axis) const {
    const float padding = axis == 0 ? this->padding().horizontal() : this->padding().vertical();
    // True for a column's width and a row's height. There the children overlap in extent and the
    // largest decides; along the flow their sizes add up.
    const bool acrossFlow = vertical_ != (axis == 1);
    Input in{padding, padding, 0};
    const auto children = layoutChildren();
    for (Node* c : children) {
        float min, preferred, flexible;
        childSizes(*c, axis, min, preferred, flexible);
        if (acrossFlow) {
            in.min = std::max(min + padding, in.min);
            in.preferred = std::max(preferred + padding, in.preferred);
            in.flexible = std::max(flexible, in.flexible);
        } else {
            in.min += min + spacing_;
            in.preferred += preferred + spacing_;
            in.flexible += flexible;
        }
    }
    // Each child added a spacing, one more than there are gaps. Three children of 50 with spacing
    // 10 and padding 20 come to 200, less 10 is 190. With no children only the padding is left.
    if (!acrossFlow && !children.empty()) {
        in.min -= spacing_;
        in.preferred -= spacing_;
    }
    in.preferred = std::max(in.min, in.preferred);
    return in;
}

void LinearLayoutGroup::setChildrenAlongAxis(int axis) {
    const float size = at(node().rectTransform().size(), axis);
    const float alignment = alignmentOnAxis(axis);
    const bool acrossFlow = vertical_ != (axis == 1);
    const float padding = axis == 0 ? this->padding().horizontal() : this->padding().vertical();
    const auto children = layoutChildren();
    if (acrossFlow) {
        const float inner = size - padding;
        for (Node* c : children) {
            float min, preferred, flexible;
            childSizes(*c, axis, min, preferred, flexible);
            // A child that is not flexible stops at its preferred size, and a flexible one fills
            // the inner space. With 180 inside, a child with minimum 50 and preferred 120 gets
            // 120, or 180 if flexible.
            const float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            const float start = startOffset(axis, required);
            if (control_[axis]) {
                setChildAlongAxis(*c, axis, start, required);
            } else {
                // The child keeps its size and is aligned within the space computed for it: 100 in
                // a space of 180, centred, moves by 40.
                const float inCell = (required - at(c->rectTransform().sizeDelta(), axis)) * alignment;
                setChildAlongAxis(*c, axis, start + inCell);
            }
        }
        return;
    }
    // The minimum and preferred sums include the padding, as the group's size does, so they
    // compare directly.
    const Input in = input(axis);
    float pos = axis == 0 ? this->padding().left : this->padding().top;
    float perFlexible = 0;
    const float surplus = size - in.preferred;
    if (surplus > 0) {
        // With no flexible child the whole row or column shifts by the alignment; startOffset()
        // adds the padding itself, so it is taken off here. Otherwise the surplus is shared by
        // weight and nothing is left to align: 60 over weights 1 and 2 gives 20 and 40.
        if (in.flexible == 0) pos = startOffset(axis, in.preferred - padding);
        else perFlexible = surplus / in.flexible;
    }
    float minToPreferred = 0;
    // How far the children grow from minimum to preferred. With sums of 100 and 200 and a size of
    // 150 it is 0.5, so a child of 40 to 80 gets 60. Below the minimum sum children keep their
    // minimum and run over the edge. Equal sums would divide by zero, and there is nothing to grow
    // then.
    if (in.min != in.preferred) minToPreferred = std::clamp((size - in.min) / (in.preferred - in.min), 0.f, 1.f);
    for (Node* c : children) {
        float min, preferred, flexible;
        childSizes(*c, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minToPreferred;
        childSize += flexible * perFlexible;
        if (control_[axis]) {
            setChildAlongAxis(*c, axis, pos, childSize);
        } else {
            const float inCell = (childSize - at(c->rectTransform().sizeDelta(), axis)) * alignment;
            setChildAlongAxis(*c, axis, pos + inCell);
        }
        // Moves on by the space given to the child, not by the child's own size, which may differ
        // when the group does not control it.
        pos += childSize + spacing_;
    }
}

void LinearLayoutGroup::copyLinear(const LinearLayoutGroup& from) {
    copyGroup(from);
    spacing_ = from.spacing_;
    control_[0] = from.control_[0];
    control_[1] = from.control_[1];
    expand_[0] = from.expand_[0];
    expand_[1] = from.expand_[1];
}

Component& VerticalLayoutGroup::cloneOnto(Node& target) const {
    auto& c = target.addComponent<VerticalLayoutGroup>();
    c.copyLinear(*this);
    return c;
}

Component& HorizontalLayoutGroup::cloneOnto(Node& target) const {
    auto& c = target.addComponent<HorizontalLayoutGroup>();
    c.copyLinear(*this);
    return c;
}

// --- grid

LayoutGroup::Input GridLayoutGroup::computeInput(int axis) const {
    const int n = static_cast<int>(layoutChildren().size());
    const RectOffset pad = padding();
    if (axis == 0) {
        int minColumns, preferredColumns;
        if (constraint_ == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = count_;
        } else if (constraint_ == Constraint::FixedRowCount) {
            // Rounds up to hold every child: 7 in 2 rows need 4 columns. The small subtraction
            // keeps an exact quotient from being rounded up by float error.
            minColumns = preferredColumns = static_cast<int>(std::ceil(n / static_cast<float>(count_) - 0.001f));
        } else {
            minColumns = 1;
            // The preferred shape is close to a square: 10 children ask for 4 columns, while a
            // single column is the minimum.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        // Each column brings a cell and a gap, and the last gap is taken off: three cells of 50
        // with spacing 10 take 170. The -1 is a value layoutProperty() treats as no answer.
        return {pad.horizontal() + (cellSize_.x + spacing_.x) * minColumns - spacing_.x,
                pad.horizontal() + (cellSize_.x + spacing_.x) * preferredColumns - spacing_.x, -1};
    }
    int rows;
    if (constraint_ == Constraint::FixedColumnCount) {
        rows = static_cast<int>(std::ceil(n / static_cast<float>(count_) - 0.001f));
    } else if (constraint_ == Constraint::FixedRowCount) {
        rows = count_;
    } else {
        // Uses the width the node has now, which is why the horizontal pass has to come first. A
        // width of 230 without padding, with cells of 50 and spacing 10, holds (230 + 10) / 60 = 4
        // per row, so 10 children need 3 rows.
        const float width = node().rectTransform().width();
        const int perRow = std::max(
            1, static_cast<int>(std::floor((width - pad.horizontal() + spacing_.x + 0.001f) / (cellSize_.x + spacing_.x))));
        rows = static_cast<int>(std::ceil(n / static_cast<float>(perRow)));
    }
    const float space = pad.vertical() + (cellSize_.y + spacing_.y) * rows - spacing_.y;
    return {space, space, -1};
}

void GridLayoutGroup::setChildrenAlongAxis(int axis) {
    const auto children = layoutChildren();
    const int n = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and come with the second pass.
        for (Node* c : children) {
            RectTransform& r = c->rectTransform();
            // With both anchors on the top-left corner the size delta is the child's size, and
            // resizing the group no longer stretches the child.
            r.setAnchors({0, 1}, {0, 1});
            r.setSizeDelta(cellSize_);
        }
        return;
    }
    const Vec2 size = node().rectTransform().size();
    const RectOffset pad = padding();
    int columns = 1, rows = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        columns = count_;
        // Whole-number rounding up: 7 children in 3 columns make 2 full rows and one more.
        if (n > columns) rows = n / columns + (n % columns > 0 ? 1 : 0);
    } else if (constraint_ == Constraint::FixedRowCount) {
        rows = count_;
        if (n > rows) columns = n / rows + (n % rows > 0 ? 1 : 0);
    } else {
        // Counts the cells that fit: n cells have n - 1 gaps, so one gap is added to the space
        // before dividing. At least one is returned, even in too little space. A step of zero or
        // less sets no bound, and the clamps below cut the result down to what the children need.
        auto fit = [](float space, float padding, float cell, float gap) {
            if (cell + gap <= 0) return INT_MAX;
            return std::max(1, static_cast<int>(std::floor((space - padding + gap + 0.001f) / (cell + gap))));
        };
        columns = fit(size.x, pad.horizontal(), cellSize_.x, spacing_.x);
        rows = fit(size.y, pad.vertical(), cellSize_.y, spacing_.y);
    }
    // The corner's value holds two choices: odd values start from the right, and values of 2 and
    // up start from the bottom.
    const int cornerX = static_cast<int>(corner_) % 2;
    const int cornerY = static_cast<int>(corner_) / 2;
    int perMainAxis, actualX, actualY;
    if (axis_ == Axis::Horizontal) {
        perMainAxis = columns;
        // Cuts the grid down to the cells in use, so that the alignment works on the children and
        // not on empty columns: 2 children where 4 columns fit make a block of 2.
        actualX = std::clamp(columns, 1, std::max(1, n));
        actualY = std::clamp(rows, 1, std::max(1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis)))));
    } else {
        perMainAxis = rows;
        actualY = std::clamp(rows, 1, std::max(1, n));
        actualX = std::clamp(columns, 1, std::max(1, static_cast<int>(std::ceil(n / static_cast<float>(perMainAxis)))));
    }
    const Vec2 required{actualX * cellSize_.x + (actualX - 1) * spacing_.x, actualY * cellSize_.y + (actualY - 1) * spacing_.y};
    const Vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (axis_ == Axis::Horizontal) {
            // The index runs along the main axis and then steps to the next line: with 3 per line,
            // child 4 lands at column 1, row 1.
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors within the cells in use: in a block of 3 columns, column 0 becomes column 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        // Both axes are placed in this one pass, because a child's cell depends on the columns and
        // the rows together.
        setChildAlongAxis(*children[i], 0, start.x + (cellSize_.x + spacing_.x) * x, cellSize_.x);
        setChildAlongAxis(*children[i], 1, start.y + (cellSize_.y + spacing_.y) * y, cellSize_.y);
    }
}

Component& GridLayoutGroup::cloneOnto(Node& target) const {
    auto& c = target.addComponent<GridLayoutGroup>();
    c.copyGroup(*this);
    c.cellSize_ = cellSize_;
    c.spacing_ = spacing_;
    c.corner_ = corner_;
    c.axis_ = axis_;
    c.constraint_ = constraint_;
    c.count_ = count_;
    return c;
}

// --- fitter

void ContentSizeFitter::fitAxis(int axis) {
    const Fit f = fit_[axis];
    if (f == Fit::Unconstrained) return;
    // Measures this node's own sources, which include a layout group on the same node, so the
    // element takes the size its content asks for. layoutAxis() runs this before that group places
    // its children, so they are placed in the fitted size.
    const float size = f == Fit::MinSize ? layoutMinSize(node(), axis) : layoutPreferredSize(node(), axis);
    node().rectTransform().setSizeWithCurrentAnchors(axis, size);
}

Component& ContentSizeFitter::cloneOnto(Node& target) const {
    auto& c = target.addComponent<ContentSizeFitter>();
    c.fit_[0] = fit_[0];
    c.fit_[1] = fit_[1];
    return c;
}

}  // namespace platform::ui
