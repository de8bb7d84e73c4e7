/*
 * Builds small node trees, has them laid out and compares the screen rectangles with numbers
 * worked out by hand, y running up from the bottom of the screen. rebuildLayoutNow() lays a tree
 * out inside the call, while step.frames() leaves the work to the frame. The first tests check
 * what the groups, the grid and the fitter compute; the later ones check when a frame lays out
 * again, by counting passes and by comparing rectangles taken before and after a change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace platform::ui;

namespace {

using UiLayoutTest = testing_support::UiFixture;

// Allows 1e-3 for float rounding. The case text and the node's name go into the message because
// one call serves many cases.
void expectRect(const Node& n, const Rect& want, const std::string& what) {
    const Rect got = n.rectTransform().screenRect();
    EXPECT_NEAR(got.x, want.x, 1e-3) << what << " " << n.name();
    EXPECT_NEAR(got.y, want.y, 1e-3) << what << " " << n.name();
    EXPECT_NEAR(got.width, want.width, 1e-3) << what << " " << n.name();
    EXPECT_NEAR(got.height, want.height, 1e-3) << what << " " << n.name();
}

}  // namespace

// A 200 x 300 column at the screen's corner with two children: A (50 x 40, asks for height 40,
// at least 20, width 50) and B (80 x 60, asks for height 60 and a flexible share, width 80).
TEST_F(UiLayoutTest, AVerticalGroupStacksItsChildrenByPaddingSpacingAlignmentAndSizeControl) {
    struct Case {
        const char* what;
        std::function<void(VerticalLayoutGroup&)> set;
        float height;
        Rect a, b;
    };
    // A rectangle's y is its lower edge: by default A is at 300 - 40 = 260 and B at 260 - 60 =
    // 200. Centred, the children's 100 units leave 200 free, half of it above, so A is at 300 -
    // 100 - 40 = 160. With controlled sizes B's flexible share takes those 200, 60 + 200 = 260;
    // with expansion A shares equally, which gives 140 and 160.
    const Case cases[] = {
        {"defaults: own sizes from the top-left", [](auto&) {}, 300, {0, 260, 50, 40}, {0, 200, 80, 60}},
        {"padding and spacing",
         [](auto& g) {
             // The order is left, right, top, bottom: A moves to 10 across and 300 - 5 - 40 = 255
             // up, and B follows at 255 - 4 - 60 = 191.
             g.setPadding({10, 0, 5, 0});
             g.setSpacing(4);
         },
         300, {10, 255, 50, 40}, {10, 191, 80, 60}},
        {"middle centre", [](auto& g) { g.setChildAlignment(TextAnchor::MiddleCenter); }, 300, {75, 160, 50, 40},
         {60, 100, 80, 60}},
        {"lower right", [](auto& g) { g.setChildAlignment(TextAnchor::LowerRight); }, 300, {150, 60, 50, 40},
         {120, 0, 80, 60}},
        {"sizes controlled: the flexible child takes the room",
         [](auto& g) {
             g.setChildControlWidth(true);
             g.setChildControlHeight(true);
         },
         300, {0, 260, 50, 40}, {0, 0, 80, 260}},
        {"controlled and expanded",
         [](auto& g) {
             g.setChildControlWidth(true);
             g.setChildControlHeight(true);
             g.setChildForceExpandWidth(true);
             g.setChildForceExpandHeight(true);
         },
         300, {0, 160, 200, 140}, {0, 0, 200, 160}},
        {"too little room: between minimum and preferred",
         [](auto& g) { g.setChildControlHeight(true); }, 60, {0, 30, 50, 30}, {0, 0, 80, 30}},
    };
    for (const auto& c : cases) {
        Node& column = element(std::string("Column ") + c.what, nullptr, {0, 0}, {200, c.height});
        auto& group = column.addComponent<VerticalLayoutGroup>();
        Node& a = element("A", &column, {0, 0}, {50, 40});
        auto& ea = a.addComponent<LayoutElement>();
        ea.setPreferredHeight(40);
        // Matters in the case with a height of 60. The minimums add up to 20 and the preferred
        // heights to 100, so 60 is (60 - 20) / (100 - 20), half way: A gets 20 + 10 = 30 and B,
        // without a minimum, 0 + 30.
        ea.setMinHeight(20);
        ea.setPreferredWidth(50);
        Node& b = element("B", &column, {0, 0}, {80, 60});
        auto& eb = b.addComponent<LayoutElement>();
        eb.setPreferredHeight(60);
        eb.setFlexibleHeight(1);
        eb.setPreferredWidth(80);
        // An inactive child must take no room. If it counted, its 10 units would push A and B up
        // in the lower right case.
        Node& off = element("Inactive", &column, {0, 0}, {10, 10});
        off.setActive(false);
        c.set(group);
        rebuildLayoutNow(column);
        expectRect(a, c.a, c.what);
        expectRect(b, c.b, c.what);
        column.destroyNow();
    }
}

// Sizes are not controlled, so both children keep their own and hang from the row's top edge: A at
// 100 - 40 = 60, B at 100 - 60 = 40. B starts at 50 + 10 = 60 across because the ignoring child
// between them adds neither width nor a gap.
TEST_F(UiLayoutTest, AHorizontalGroupRunsLeftToRightAndLeavesIgnoringChildrenAlone) {
    Node& row = element("Row", nullptr, {0, 0}, {300, 100});
    row.addComponent<HorizontalLayoutGroup>().setSpacing(10);
    Node& a = element("A", &row, {0, 0}, {50, 40});
    Node& loose = element("Loose", &row, {7, 7}, {5, 5});
    loose.addComponent<LayoutElement>().setIgnoreLayout(true);
    Node& b = element("B", &row, {0, 0}, {80, 60});
    rebuildLayoutNow(row);
    expectRect(a, {0, 60, 50, 40}, "first");
    expectRect(b, {60, 40, 80, 60}, "second");
    expectRect(loose, {7, 7, 5, 5}, "ignoring layout");
    // Along the row the sizes and one gap add up, 50 + 10 + 80; across it the tallest child
    // decides.
    EXPECT_FLOAT_EQ(layoutPreferredSize(row, 0), 140);
    EXPECT_FLOAT_EQ(layoutPreferredSize(row, 1), 60);
}

// Cells of 100 x 50 with a gap of 10 x 5 in a 300 x 400 area, five children.
TEST_F(UiLayoutTest, AGridFillsCellsFromItsStartCorner) {
    struct Case {
        const char* what;
        GridLayoutGroup::Constraint constraint;
        int count;
        GridLayoutGroup::Corner corner;
        Rect first, third;
    };
    using G = GridLayoutGroup;
    // Flexible: (300 + 10) / (100 + 10) is 2.8, so two columns, and the third cell opens the
    // second row at 350 - 55 = 295. A fixed count holds even where it overflows: the third of
    // three columns ends at 320. Two rows for five cells need three columns. From the lower right,
    // three rows take 160 units at the top of the area, so the first cell is at 400 - 160 = 240.
    const Case cases[] = {
        {"as many columns as fit", G::Constraint::Flexible, 0, G::Corner::UpperLeft, {0, 350, 100, 50}, {0, 295, 100, 50}},
        {"three columns", G::Constraint::FixedColumnCount, 3, G::Corner::UpperLeft, {0, 350, 100, 50}, {220, 350, 100, 50}},
        {"two columns from the lower right", G::Constraint::FixedColumnCount, 2, G::Corner::LowerRight,
         {110, 240, 100, 50}, {110, 295, 100, 50}},
        {"two rows", G::Constraint::FixedRowCount, 2, G::Corner::UpperLeft, {0, 350, 100, 50}, {220, 350, 100, 50}},
    };
    for (const auto& c : cases) {
        Node& area = element(c.what, nullptr, {0, 0}, {300, 400});
        auto& g = area.addComponent<GridLayoutGroup>();
        g.setCellSize({100, 50});
        g.setSpacing({10, 5});
        g.setConstraint(c.constraint);
        if (c.count) g.setConstraintCount(c.count);
        g.setStartCorner(c.corner);
        std::vector<Node*> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(&element("Cell" + std::to_string(i), &area, {0, 0}, {1, 1}));
        rebuildLayoutNow(area);
        expectRect(*cells[0], c.first, c.what);
        expectRect(*cells[2], c.third, c.what);
        area.destroyNow();
    }
    // The cell size stays at its default, 100 x 100 by these sums. The preferred width rounds the
    // square root of five up to three columns: 3 * 100 + 2 * 10 = 320. The height goes by the
    // columns that fit the actual width: 3 * 100 + 2 * 5 = 310.
    Node& area = element("Flexible", nullptr, {0, 0}, {300, 400});
    area.addComponent<GridLayoutGroup>().setSpacing({10, 5});
    for (int i = 0; i < 5; ++i) element("Cell", &area, {0, 0}, {1, 1});
    EXPECT_FLOAT_EQ(layoutPreferredSize(area, 0), 320) << "three columns of the square root rule";
    EXPECT_FLOAT_EQ(layoutPreferredSize(area, 1), 310) << "two 100-wide columns fit in 300: three rows";
}

// The width must be settled before the height, because the text's height depends on where it
// wraps: at its initial 10 units the label would need more than two lines. Two lines of 24 make
// 48, and the padding above and below brings the panel to 48 + 2 + 3 = 53.
TEST_F(UiLayoutTest, AFitterSizesItsElementToWrappedTextWidthFirst) {
    Node& panel = element("Panel", nullptr, {0, 1000}, {100, 10});
    panel.rectTransform().setPivot({0, 1});  // grows downwards from its top
    auto& group = panel.addComponent<VerticalLayoutGroup>();
    group.setPadding({0, 0, 2, 3});
    group.setChildControlWidth(true);
    group.setChildControlHeight(true);
    group.setChildForceExpandWidth(true);
    auto& fitter = panel.addComponent<ContentSizeFitter>();
    fitter.setVerticalFit(ContentSizeFitter::Fit::PreferredSize);
    Node& label = element("Label", &panel, {0, 0}, {10, 10});
    auto& text = label.addComponent<Text>();
    text.setFontSize(20);
    text.setText("aaaa bbbb cccc");
    rebuildLayoutNow(panel);
    EXPECT_FLOAT_EQ(label.rectTransform().width(), 100);
    EXPECT_FLOAT_EQ(label.rectTransform().height(), 48) << "two lines at the width the group gave it";
    EXPECT_FLOAT_EQ(panel.rectTransform().height(), 53);

    // A layout element outranks what the text asks for.
    label.addComponent<LayoutElement>().setPreferredHeight(100);
    rebuildLayoutNow(panel);
    EXPECT_FLOAT_EQ(panel.rectTransform().height(), 105);
}

// A new child keeps the place it was created at until a frame or a rebuild has run, so a rectangle
// read in between is the old one.
TEST_F(UiLayoutTest, TheFrameLaysOutWhatChangedAndRebuildNowDoesItAtOnce) {
    Node& column = element("Column", nullptr, {0, 0}, {200, 300});
    column.addComponent<VerticalLayoutGroup>();
    Node& a = element("A", &column, {0, 0}, {50, 40});
    step.frames(1);
    expectRect(a, {0, 260, 50, 40}, "after a frame");
    Node& b = element("B", &column, {5, 5}, {50, 40});
    expectRect(b, {5, 5, 50, 40}, "not yet laid out");
    step.frames(1);
    expectRect(b, {0, 220, 50, 40}, "laid out in the frame's layout phase");
    a.setActive(false);
    rebuildLayoutNow(column);
    expectRect(b, {0, 260, 50, 40}, "at once");
}

// A plain TEST with its own engine, since the fixture would bring a canvas. The nodes have their
// default size of 100 x 100, and a position is that of the centre, measured from the parent's
// top-left corner: -50 for A, -(100 + 5 + 50) = -155 for B.
TEST(UiLayoutWithoutCanvasTest, ATreeWithoutACanvasIsLaidOutToo) {
    Engine engine;
    FrameStepper step(engine);
    Node& column = createNode("Column");
    auto& group = column.addComponent<VerticalLayoutGroup>();
    group.setSpacing(5);
    Node& a = createNode("A", &column);
    Node& b = createNode("B", &column);
    step.frames(1);
    EXPECT_EQ(a.anchoredPosition(), (Vec2{50, -50}));
    EXPECT_EQ(b.anchoredPosition(), (Vec2{50, -155}));
}

namespace {

// A column that counts the passes its group makes over its children.
class CountingColumn : public VerticalLayoutGroup {
public:
    // Goes up by one for each call, whichever the axis, so the tests compare two readings and
    // expect no particular total.
    int passes = 0;
    void setChildrenAlongAxis(int axis) override {
        ++passes;
        VerticalLayoutGroup::setChildrenAlongAxis(axis);
    }
};

// Every active node below `root` with its screen rectangle, in tree order.
std::vector<std::pair<std::string, Rect>> rects(const Node& root) {
    // Starts with the root itself. The path is kept beside the rectangle so that a node under
    // another parent counts as different even at the same place.
    std::vector<std::pair<std::string, Rect>> out;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        // Returning here skips the whole subtree, so active children of an inactive node are left
        // out too.
        if (!n.activeSelf()) return;
        out.emplace_back(n.path(), n.rectTransform().screenRect());
        for (std::size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
    };
    walk(root);
    return out;
}

// Returns an empty string when the lists match, else text for the failure message. Entries are
// paired by index, so a reordered child shows up as a different path; with unequal lengths the
// pairs mean nothing and only the counts are given.
std::string differences(const std::vector<std::pair<std::string, Rect>>& a,
                        const std::vector<std::pair<std::string, Rect>>& b) {
    if (a.size() != b.size()) return std::to_string(a.size()) + " nodes against " + std::to_string(b.size());
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Rect &x = a[i].second, &y = b[i].second;
        if (a[i].first != b[i].first || std::abs(x.x - y.x) > 1e-3f || std::abs(x.y - y.y) > 1e-3f ||
            std::abs(x.width - y.width) > 1e-3f || std::abs(x.height - y.height) > 1e-3f)
            out += a[i].first + " " + std::to_string(x.x) + "," + std::to_string(x.y) + " " + std::to_string(x.width) +
                   "x" + std::to_string(x.height) + " against " + std::to_string(y.x) + "," + std::to_string(y.y) +
                   " " + std::to_string(y.width) + "x" + std::to_string(y.height) + "; ";
    }
    return out;
}

}  // namespace

TEST_F(UiLayoutTest, AFrameLaysOutOnlyTheTreesWhereSomethingChanged) {
    Node& panel = element("Panel", nullptr, {0, 1000}, {300, 10});
    auto& column = panel.addComponent<CountingColumn>();
    column.setChildControlWidth(true);
    column.setChildControlHeight(true);
    panel.addComponent<ContentSizeFitter>().setVerticalFit(ContentSizeFitter::Fit::PreferredSize);
    Node& label = element("Label", &panel, {0, 0}, {10, 10});
    auto& text = label.addComponent<Text>();
    text.setText("short");
    Node& other = element("Other", nullptr, {500, 0}, {200, 300});
    auto& otherColumn = other.addComponent<CountingColumn>();
    element("Child", &other, {0, 0}, {50, 40});
    step.frames(3);

    const int panelPasses = column.passes, otherPasses = otherColumn.passes;
    step.frames(20);
    EXPECT_EQ(column.passes, panelPasses) << "nothing changed";
    EXPECT_EQ(otherColumn.passes, otherPasses) << "nothing changed";

    // The same text set again changes nothing; a new one is laid out, the other tree is not.
    text.setText("short");
    step.frames(2);
    EXPECT_EQ(column.passes, panelPasses);
    const float before = panel.rectTransform().height();
    text.setText("a text long enough to wrap onto a second line and a third one in three hundred units");
    step.frames(2);
    EXPECT_GT(column.passes, panelPasses);
    EXPECT_GT(panel.rectTransform().height(), before) << "the panel follows its text";
    EXPECT_EQ(otherColumn.passes, otherPasses) << "the other tree did not change";
}

// Each change, made to a settled tree, is followed within two frames exactly as a full layout
// would lay the tree out: what the frames left is what laying out everything again gives.
TEST_F(UiLayoutTest, WhatAFrameLaysOutAfterAChangeIsWhatAFullLayoutGives) {
    // After a change only root is used again, so a case is free to destroy or move the other
    // nodes.
    struct Tree {
        Node* root;
        Node* column;
        Node* title;
        Node* row;
        Node* icon;
        Node* side;
        Node* inner;
        Node* note;
    };
    const auto build = [this](const std::string& name) {
        Tree t{};
        // Root stretched over the canvas; a fitted column of a wrapped title and a row; a side
        // panel stretched over the root's right half with a stretched inner part and a fitted
        // note in it.
        t.root = &createNode(name, canvas);
        t.root->rectTransform().setAnchors({0, 0}, {1, 1});
        t.root->rectTransform().setSizeDelta({-100, -100});
        t.column = &element("Column", t.root, {0, 0}, {400, 10});
        auto& group = t.column->addComponent<VerticalLayoutGroup>();
        group.setChildControlWidth(true);
        group.setChildControlHeight(true);
        group.setSpacing(4);
        t.column->addComponent<ContentSizeFitter>().setVerticalFit(ContentSizeFitter::Fit::PreferredSize);
        t.title = &element("Title", t.column, {0, 0}, {10, 10});
        t.title->addComponent<Text>().setText("a title that wraps onto two lines here");
        t.row = &element("Row", t.column, {0, 0}, {10, 10});
        auto& across = t.row->addComponent<HorizontalLayoutGroup>();
        across.setChildControlWidth(true);
        across.setChildControlHeight(true);
        t.icon = &element("Icon", t.row, {0, 0}, {10, 10});
        auto& e = t.icon->addComponent<LayoutElement>();
        e.setPreferredWidth(30);
        e.setPreferredHeight(30);
        element("Name", t.row, {0, 0}, {10, 10}).addComponent<Text>().setText("name");
        t.side = &createNode("Side", t.root);
        // Half of the root's 900 less 20 is 430 wide. A new root width reaches the note's wrapping
        // through two stretched parents.
        t.side->rectTransform().setAnchors({0.5f, 0}, {1, 1});
        t.side->rectTransform().setSizeDelta({-20, -20});
        t.inner = &createNode("Inner", t.side);
        t.inner->rectTransform().setAnchors({0, 0}, {1, 1});
        t.inner->rectTransform().setSizeDelta({0, 0});
        auto& innerGroup = t.inner->addComponent<VerticalLayoutGroup>();
        innerGroup.setChildControlWidth(true);
        innerGroup.setChildControlHeight(true);
        t.note = &element("Note", t.inner, {0, 0}, {10, 10});
        t.note->addComponent<Text>().setText("a note that wraps at the width of the side panel it is in");
        return t;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool shows = true;  // the change leaves a different layout
    };
    // Two cases expect the same layout as before: the group overwrites a position set by hand, and
    // a removed fitter leaves the height it last wrote. Both still have to agree with a full
    // layout.
    const Case cases[] = {
        {"a longer text", [](Tree& t) { t.title->getComponent<Text>()->setText(std::string(120, 'w') + " end"); }},
        {"a larger font", [](Tree& t) { t.note->getComponent<Text>()->setFontSize(30); }},
        {"a child hidden", [](Tree& t) { t.title->setActive(false); }},
        {"a child added", [this](Tree& t) { element("Added", t.column, {0, 0}, {10, 10}).addComponent<Text>().setText("x"); }},
        {"a child destroyed", [](Tree& t) { t.title->destroy(); }},
        {"children reordered", [](Tree& t) { t.title->setAsLastSibling(); }},
        {"a child moved to another parent", [](Tree& t) { t.title->setParent(t.inner); }},
        {"a layout element's size", [](Tree& t) { t.icon->getComponent<LayoutElement>()->setPreferredHeight(80); }},
        {"a group's spacing", [](Tree& t) { t.column->getComponent<VerticalLayoutGroup>()->setSpacing(20); }},
        {"a laid-out child moved by hand (its group puts it back)",
         [](Tree& t) { t.row->setAnchoredPosition({300, 300}); }, false},
        {"a fitter's fit",
         [](Tree& t) { t.column->getComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::Fit::MinSize); }},
        {"a fitter removed (its element keeps its size)",
         [](Tree& t) { t.column->getComponent<ContentSizeFitter>()->destroy(); }, false},
        {"a group disabled", [](Tree& t) { t.column->getComponent<VerticalLayoutGroup>()->setEnabled(false); }},
        {"the root resized", [](Tree& t) { t.root->rectTransform().setSizeDelta({-500, -300}); }},
        {"the screen resized", [](Tree&) { screen().setSize(700, 1500); }},
    };
    for (const Case& c : cases) {
        // Puts back the size a case may have changed, so that each tree is built on the same
        // screen.
        screen().setSize(1000, 2000);
        Tree t = build(c.what);
        step.frames(3);
        const auto settled = rects(*t.root);
        c.change(t);
        step.frames(2);
        const auto framed = rects(*t.root);
        // Guards the comparison below, which would pass without testing anything if the change had
        // no effect.
        EXPECT_EQ(differences(settled, framed).empty(), !c.shows) << c.what << ": the change shows";
        // Must come after framed is taken, since it moves the nodes in place. Whatever the frames
        // missed shifts now and appears in the difference.
        rebuildLayoutNow(*t.root);
        EXPECT_EQ(differences(framed, rects(*t.root)), "") << c.what;
        t.root->destroyNow();
    }
}
