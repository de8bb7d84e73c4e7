// The pointer-feedback components: colour and picture changes on hover and press, the marked
// children, the hand cursor with its hover panel, the tooltip panel's size and placement, and
// the older listener's delegate slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "platform/ui/Text.h"
#include "unreferenced/FocusColor.h"
#include "unreferenced/FocusImage.h"
#include "unreferenced/HoverColor.h"
#include "unreferenced/HoverStyle.h"
#include "unreferenced/MouseDownStyle.h"
#include "unreferenced/MouseStyle.h"
#include "unreferenced/TextPanel.h"
#include "unreferenced/VeskTriggerListener.h"

using platform::Node;
using platform::Vec2;
using platform::ui::Color;
using platform::ui::EventKind;
using platform::ui::Image;
using platform::ui::Sprite;

namespace {

// The first two serve as the normal and hover colours of FocusColor. kPainted equals neither, so
// an image that still has it was not touched by the component under test.
const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kBlue{0.35f, 0.6f, 0.79f, 1};
const Color kPainted{1, 0, 0, 1};

// A sprite with a name and no texture is enough here, because the tests tell pictures apart by
// name.
std::shared_ptr<Sprite> picture(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    return s;
}

// The fixture for the tests below. Its helpers build elements whose state can be read back
// directly, and moveTo is the usual way to produce an enter or an exit.
struct HoverComponents : draw_testing::DrawFixture {
    // Far from every element: the mouse there is over no UI.
    static constexpr Vec2 nowhere{990, 1990};

    // A button at (100, 100) with its marked children and one other child, all inactive.
    Node& button(const std::string& name, Vec2 at = {100, 100}) {
        Node& b = box(name, nullptr, at, {200, 100});
        // "normal" and "sport" are the marked names. "label" is the control: a component that
        // switched on every child would be caught by it. All start inactive, so any that is active
        // later was shown by the component.
        for (const char* child : {"normal", "sport", "label"}) box(child, &b, {0, 0}, {10, 10}).setActive(false);
        return b;
    }
    // The child must exist, since the result of findChild is used unchecked. activeSelf reads the
    // child's own flag, whatever the state of its parents.
    static bool active(Node& parent, const char* child) { return parent.findChild(child)->activeSelf(); }
    void moveTo(Vec2 p) {
        // Moving the mouse only changes the input state. The frame that follows lets the
        // components react, so a check straight after moveTo sees the result.
        input().moveMouse(p);
        step.frames(1);
    }
    // Call this before adding HoverColor to the same node: HoverColor takes its colours at wake,
    // which runs as soon as it is added.
    void addFocusColor(Node& n) {
        auto& focus = n.addComponent<FocusColor>();
        focus.NormalColor = kGrey;
        focus.HoverColor = kBlue;
    }
};

TEST_F(HoverComponents, HoverColourFollowsThePointerAndShowsTheMarkedChildren) {
    Node& b = button("Save");
    int entries = 0;
    b.addComponent<Image>();  // a second image is not the one coloured
    addFocusColor(b);
    auto& hover = b.addComponent<HoverColor>();
    // This entry is added to the HoverColor itself, so its count shows that the colour change
    // comes on top of the usual entry handling and does not replace it.
    hover.add(EventKind::Enter, [&](platform::ui::EventData&) { ++entries; });
    step.frames(1);
    EXPECT_EQ(b.getComponent<Image>()->color(), kGrey) << "at start, not over the UI";

    moveTo(centre(b));
    EXPECT_EQ(b.getComponent<Image>()->color(), kBlue);
    EXPECT_TRUE(active(b, "normal"));
    EXPECT_TRUE(active(b, "sport"));
    EXPECT_FALSE(active(b, "label")) << "only the marked children";
    EXPECT_EQ(entries, 1) << "the element's own entry ran";

    moveTo(nowhere);
    EXPECT_EQ(b.getComponent<Image>()->color(), kGrey);
    EXPECT_FALSE(active(b, "normal"));
    EXPECT_FALSE(active(b, "sport"));
}

// The rule at start has two inputs. With the pointer over some UI and a colour other than the
// normal one, the image gets the hover colour; in the other two cases it ends up with the normal
// one. Only the first row, painted red with the pointer over UI, gives blue.
TEST_F(HoverComponents, HoverColourAtStartKeepsTheHoverLookOnlyWhenThePointerIsOverTheUi) {
    const struct {
        bool pointerOverUi;
        Color before;
        Color expected;
    } cases[] = {
        {true, kPainted, kBlue},
        {true, kGrey, kGrey},
        {false, kPainted, kGrey},
    };
    for (const auto& c : cases) {
        // The pointer rests on this separate element and not on the button, so "over the UI" means
        // over any element. At (600, 600) it does not overlap the button at (100, 300).
        Node& other = box("Other", nullptr, {600, 600}, {100, 100});
        moveTo(c.pointerOverUi ? centre(other) : nowhere);
        Node& b = button("Late", {100, 300});
        // The colour has to be in place before HoverColor starts in the next frame, because start
        // looks at the colour it finds.
        b.getComponent<Image>()->setColor(c.before);
        addFocusColor(b);
        b.addComponent<HoverColor>();
        step.frames(1);
        EXPECT_EQ(b.getComponent<Image>()->color(), c.expected) << c.pointerOverUi;
        // Both nodes go at once, so the next row starts with an empty screen and its "nowhere"
        // really is over nothing.
        b.destroyNow();
        other.destroyNow();
    }
}

TEST_F(HoverComponents, HoverColourColoursTheChosenImageAndKeepsWhatItTookAtWake) {
    Node& parent = box("Row", nullptr, {100, 100}, {400, 200});
    Node& b = box("Icon", &parent, {0, 0}, {100, 100});
    Node& shown = box("Shown", nullptr, {700, 700}, {50, 50});
    addFocusColor(b);
    // With FocusImage set, hovering over Icon colours an image on an unrelated node. "Shown" lies
    // away from the pointer, so it cannot have been coloured by a hover of its own.
    b.getComponent<FocusColor>()->FocusImage = shown.getComponent<Image>();
    b.addComponent<HoverColor>();
    Node& c = box("Badge", &parent, {200, 0}, {100, 100});
    addFocusColor(c);
    // IsParentChange redirects the colour to the image of the parent, Row, and leaves Badge's
    // image as it was.
    c.getComponent<FocusColor>()->IsParentChange = true;
    c.addComponent<HoverColor>();
    c.getComponent<FocusColor>()->HoverColor = kPainted;  // too late: taken at wake
    step.frames(1);

    moveTo(centre(b));
    EXPECT_EQ(shown.getComponent<Image>()->color(), kBlue);
    moveTo(centre(c));
    EXPECT_EQ(parent.getComponent<Image>()->color(), kBlue) << "the parent's image, with the colour of wake";
    EXPECT_EQ(c.getComponent<Image>()->color(), Color{}) << "its own is left";
}

// HoverColor needs a FocusColor, and HoverStyle and MouseDownStyle need a FocusImage. Here none of
// the three nodes has one, and the events must pass without a crash or a change of colour, picture
// or children.
TEST_F(HoverComponents, StyleComponentsWithoutTheirDataChangeNothing) {
    Node& a = button("A", {100, 100});
    Node& b = button("B", {100, 300});
    Node& c = button("C", {100, 500});
    a.addComponent<HoverColor>();
    b.addComponent<HoverStyle>();
    auto& press = c.addComponent<MouseDownStyle>();
    int presses = 0;
    press.add(EventKind::Down, [&](platform::ui::EventData&) { ++presses; });
    // Painting first makes a reset visible: an image put back to a default colour would no longer
    // be red.
    for (Node* n : {&a, &b, &c}) n->getComponent<Image>()->setColor(kPainted);
    step.frames(1);
    moveTo(centre(a));
    // Going from A to B gives A an exit as well as an enter, so both of its paths run without
    // data.
    moveTo(centre(b));
    ui.tap(c);
    for (Node* n : {&a, &b, &c}) {
        EXPECT_EQ(n->getComponent<Image>()->color(), kPainted) << n->name();
        EXPECT_EQ(n->getComponent<Image>()->sprite(), nullptr) << n->name();
        EXPECT_FALSE(active(*n, "normal")) << n->name();
    }
    EXPECT_EQ(presses, 1) << "the base handling still runs";
}

TEST_F(HoverComponents, HoverStyleShowsTheHoverPictureOrItsReplacement) {
    // The replacement is shown only when IsReplace is on and a replacement picture is set. Row
    // three has the flag but no picture and falls back to "hover"; row one has the picture but not
    // the flag, with the same outcome.
    const struct {
        bool isReplace;
        bool hasReplacement;
        const char* expected;
    } cases[] = {
        {false, true, "hover"},
        {true, true, "replace"},
        {true, false, "hover"},
    };
    for (const auto& c : cases) {
        Node& b = button("Tool");
        auto& focus = b.addComponent<FocusImage>();
        focus.NormalSprite = picture("normal");
        focus.HoverSprite = picture("hover");
        if (c.hasReplacement) focus.HoverSpriteReplace = picture("replace");
        focus.IsReplace = c.isReplace;
        b.addComponent<HoverStyle>();
        step.frames(1);
        // HoverStyle never shows the marked children itself, so one is switched on by hand to give
        // the exit something to hide.
        b.findChild("normal")->setActive(true);

        moveTo(centre(b));
        Image& image = *b.getComponent<Image>();
        // This has to stop the test on failure, because the next line reads the name through the
        // sprite pointer.
        ASSERT_TRUE(image.sprite());
        EXPECT_EQ(image.sprite()->name, c.expected);
        EXPECT_TRUE(image.preserveAspect());
        moveTo(nowhere);
        EXPECT_EQ(image.sprite()->name, "normal");
        EXPECT_FALSE(active(b, "normal")) << "exit hides the marked children";
        moveTo(centre(b));
        EXPECT_FALSE(active(b, "normal")) << "enter does not show them";
        // The pointer leaves before the button is destroyed. The next row puts its button in the
        // same place, and it must begin with the pointer off it for the enter to count.
        moveTo(nowhere);
        b.destroyNow();
    }
}

// Unlike HoverStyle, a press shows the marked children as well as the picture, and the release
// undoes both.
TEST_F(HoverComponents, MouseDownStyleShowsTheHoverPictureWhilePressed) {
    Node& b = button("Pen");
    auto& focus = b.addComponent<FocusImage>();
    focus.NormalSprite = picture("normal");
    focus.HoverSprite = picture("hover");
    focus.HoverSpriteReplace = picture("replace");
    focus.IsReplace = true;  // not for a press
    b.addComponent<MouseDownStyle>();
    step.frames(1);
    Image& image = *b.getComponent<Image>();

    // The touch is held across a frame, so the pressed look can be checked before touchUp. A tap
    // would already be over by then.
    input().touchDown(1, centre(b));
    step.frames(1);
    EXPECT_EQ(image.sprite()->name, "hover");
    EXPECT_TRUE(image.preserveAspect());
    EXPECT_TRUE(active(b, "normal"));
    EXPECT_TRUE(active(b, "sport"));
    input().touchUp(1);
    step.frames(1);
    EXPECT_EQ(image.sprite()->name, "normal");
    EXPECT_FALSE(active(b, "normal"));
    EXPECT_FALSE(active(b, "sport"));
}

TEST_F(HoverComponents, MouseStyleShowsTheHandAndTheHoverPanel) {
    Node& b = box("Pitch", nullptr, {100, 100}, {300, 300});
    // Nothing hands this panel to MouseStyle, which has no field set here. The component has to
    // find it among the element's children.
    Node& panel = box("hoverPanel", &b, {300, 0}, {200, 100});
    panel.setActive(false);
    auto& style = b.addComponent<MouseStyle>();
    step.frames(1);
    EXPECT_EQ(platform::currentCursor().picture, nullptr) << "started off the UI: the default cursor";
    EXPECT_EQ(style._hoverTexture2D, AppTool::GetCurSorTexture(VarnuEnum::CursorSizeType::Size8X8))
        << "one cache for both";
    ASSERT_TRUE(style._hoverTexture2D->texture);

    moveTo(centre(b));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(platform::currentCursor().picture, style._hoverTexture2D);
    // The hot spot belongs to the cursor size: GetCurSorPoint gives (12, 12) for Size8X8 and (8,
    // 9) for Size16X16.
    EXPECT_EQ(platform::currentCursor().hotSpot, (Vec2{12, 12}));
    EXPECT_EQ(platform::currentCursor().mode, platform::CursorMode::Auto);

    moveTo(nowhere);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(platform::currentCursor().picture, nullptr);
    EXPECT_EQ(platform::currentCursor().hotSpot, (Vec2{0, 0}));

    // The panel goes whenever the pointer is over no element, even without an exit.
    panel.setActive(true);
    // The panel was switched on by hand with the pointer already at "nowhere", so no enter or exit
    // takes place in this frame. Only a check made on every frame can hide it.
    step.frames(1);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(HoverComponents, WhileALineIsDrawnTheCursorStaysButThePanelStillShowsAndHides) {
    // The size is static and read at wake, so it must be set before the component is added. The
    // two checks after addComponent pass before any frame has run.
    MouseStyle::SizeType = VarnuEnum::CursorSizeType::Size16X16;
    Node& b = box("Pitch", nullptr, {100, 100}, {300, 300});
    Node& panel = box("hoverPanel", &b, {300, 0}, {200, 100});
    panel.setActive(false);
    auto& style = b.addComponent<MouseStyle>();
    EXPECT_EQ(style._startPoint, (Vec2{8, 9}));
    EXPECT_EQ(style._hoverTexture2D->texture->width(), 16);
    // IsDrawLine is static as well, so it holds back the cursor for every MouseStyle, not just
    // this one.
    MouseStyle::IsDrawLine = true;
    step.frames(1);
    // The count is taken after the first frame, so whatever start did to the cursor is left out of
    // the comparison.
    const int changes = platform::cursorChanges();

    moveTo(centre(b));
    EXPECT_TRUE(panel.activeSelf());
    moveTo(nowhere);
    EXPECT_FALSE(panel.activeSelf());
    style.setCursor(true);
    // The count says more than the picture: a cursor set to the hand and back to the default would
    // leave the picture null but raise the count.
    EXPECT_EQ(platform::cursorChanges(), changes);
    EXPECT_EQ(platform::currentCursor().picture, nullptr);

    MouseStyle::IsDrawLine = false;
    // The same call that did nothing above now goes through, so the flag alone was holding it
    // back.
    style.setCursor(true);
    EXPECT_EQ(platform::currentCursor().hotSpot, (Vec2{8, 9}));
}

TEST_F(HoverComponents, TooltipPanelIsTheTextTimesTheFactorPlacedBesideTheElement) {
    Node& owner = element("Tool", nullptr, {400, 400}, {200, 100});
    Node& panel = box("Tip", &owner, {0, 0}, {10, 10});
    Node& text = element("TipText", &panel, {0, 0}, {100, 40});
    text.addComponent<platform::ui::Text>();
    auto& tip = owner.addComponent<TextPanel>();  // awake runs now, before the fields are set
    tip.HoverText = text.getComponent<platform::ui::Text>();
    tip.HoverPanelRect = &panel;
    tip.Text = "Draw a line";
    step.frames(1);
    // The factor is 1.1 in both directions: 100 x 40 of text gives a panel of 110 x 44. The
    // comparison has a tolerance because 1.1 is not exact in floating point.
    EXPECT_NEAR(panel.rectTransform().size().x, 110, 1e-3);
    EXPECT_NEAR(panel.rectTransform().size().y, 44, 1e-3);

    using P = VarnuEnum::HoverTextPosition;
    // The anchor is a point on the owner and the pivot the point of the panel laid on it, with y =
    // 1 at the top. For LeftTop, (1, 1) and (1, 0) put the panel's bottom right corner on the
    // owner's top right corner, so it extends up and to the left. For RightCenter the panel starts
    // at the owner's right edge.
    const struct {
        P position;
        Vec2 anchor, pivot;
    } rows[] = {
        {P::LeftTop, {1, 1}, {1, 0}},         {P::CenterTop, {0.5f, 1}, {0.5f, 0}},
        {P::RightTop, {0, 1}, {0, 0}},        {P::RightCenter, {1, 0.5f}, {0, 0.5f}},
        {P::RightBottom, {1, 0}, {0, 1}},     {P::CenterBottom, {0.5f, 0}, {0.5f, 1}},
        {P::LeftBottom, {0, 0}, {1, 1}},      {P::LeftCenter, {0, 0.5f}, {1, 0.5f}},
    };
    for (const auto& r : rows) {
        // An offset left over from before must be cleared by ResetStyle, so each row starts with
        // one that is not zero.
        panel.rectTransform().setAnchoredPosition({7, 7});
        tip.HoverTextPosition = r.position;
        tip.ResetStyle();
        const auto& rt = panel.rectTransform();
        // Both anchors are the same point, which keeps the panel from stretching with its owner.
        // Its size comes from the text alone.
        EXPECT_EQ(rt.anchorMin(), r.anchor) << static_cast<int>(r.position);
        EXPECT_EQ(rt.anchorMax(), r.anchor) << static_cast<int>(r.position);
        EXPECT_EQ(rt.pivot(), r.pivot) << static_cast<int>(r.position);
        EXPECT_EQ(rt.anchoredPosition(), (Vec2{0, 0})) << static_cast<int>(r.position);
    }
    panel.rectTransform().setAnchoredPosition({7, 7});
    // The eight positions fill the table, and 8 is not one of them. The pivot checked below is
    // still that of the last row, LeftCenter.
    tip.HoverTextPosition = static_cast<P>(8);
    tip.ResetStyle();
    EXPECT_EQ(panel.rectTransform().anchoredPosition(), (Vec2{7, 7})) << "outside the table: untouched";
    EXPECT_EQ(panel.rectTransform().pivot(), (Vec2{1, 0.5f}));

    // Every frame the size follows the text.
    text.rectTransform().setSizeDelta({200, 50});
    // No ResetStyle is called here. The frame alone brings 200 x 50 up to 220 x 55.
    step.frames(1);
    EXPECT_NEAR(panel.rectTransform().size().x, 220, 1e-3);
    EXPECT_NEAR(panel.rectTransform().size().y, 55, 1e-3);
}

TEST_F(HoverComponents, ListenerCallsEachSetSlotWithItsElement) {
    // The casts choose between the two overloads, as a plain nullptr would fit both.
    EXPECT_EQ(VeskTriggerListener::Get(static_cast<Node*>(nullptr)), nullptr);
    EXPECT_EQ(VeskTriggerListener::Get(static_cast<platform::RectTransform*>(nullptr)), nullptr);
    Node& b = box("Player", nullptr, {100, 100}, {200, 200});
    // Get adds a listener when the node has none and returns the existing one afterwards, whether
    // asked through the node or its rect transform.
    VeskTriggerListener* listener = VeskTriggerListener::Get(&b);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(VeskTriggerListener::Get(&b.rectTransform()), listener);
    EXPECT_EQ(b.components().size(), 2u) << "the image and one listener";

    std::vector<std::string> calls;
    auto slot = [&](const char* name) {
        // A slot that is handed some other node records its name with a "?", so a wrong element
        // shows up in the comparison of the call list.
        return [&calls, name, &b](Node* go) { calls.push_back(std::string(name) + (go == &b ? "" : "?")); };
    };
    auto dragSlot = [&](const char* name) {
        return [&calls, name, &b](Node* go, platform::ui::EventData&) {
            calls.push_back(std::string(name) + (go == &b ? "" : "?"));
        };
    };
    listener->OnClick = slot("click");
    listener->OnDown = slot("down");
    listener->OnEnter = slot("enter");
    listener->OnExit = slot("exit");
    listener->OnUp = slot("up");
    listener->OnSelected = slot("selected");
    listener->OnUpdateSelect = slot("updateSelected");
    listener->OnDragBegin = dragSlot("dragBegin");
    listener->OnDraging = dragSlot("drag");
    listener->OnDragEnd = dragSlot("dragEnd");
    // An entry added in the ordinary way is expected to stay silent: the listener's slots take the
    // place of the entry handling, so "entry" must be missing from the list.
    listener->add(EventKind::Click, [&](platform::ui::EventData&) { calls.push_back("entry"); });
    // Events are executed directly on the node, without a pointer, so the order of the calls is
    // the order of this list. Scroll and Submit have no slot here and must add nothing.
    for (EventKind kind : {EventKind::Click, EventKind::Down, EventKind::Enter, EventKind::Exit, EventKind::Up,
                           EventKind::Selected, EventKind::UpdateSelected, EventKind::DragBegin, EventKind::Drag,
                           EventKind::DragEnd, EventKind::Scroll, EventKind::Submit}) {
        platform::ui::EventData data;
        platform::ui::executeEvent(b, kind, data);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "down", "enter", "exit", "up", "selected", "updateSelected",
                                               "dragBegin", "drag", "dragEnd"}))
        << "no entries of its own run";
}

TEST_F(HoverComponents, ListenerWithOnlyTheDragSlotGetsEveryDragStep) {
    Node& b = box("Player", nullptr, {100, 100}, {200, 200});
    int drags = 0;
    // The other slots stay empty. A real drag also brings events such as the press and the
    // release, and those must pass over the empty slots without calling them.
    VeskTriggerListener::Get(&b)->OnDraging = [&](Node* go, platform::ui::EventData& data) {
        EXPECT_EQ(go, &b);
        EXPECT_TRUE(data.dragging);
        ++drags;
    };
    int seen = 0;
    // A plain EventTrigger on the same node counts the drag events independently. The listener
    // must match that count, whatever the exact number of steps turns out to be.
    b.addComponent<platform::ui::EventTrigger>().add(EventKind::Drag, [&](platform::ui::EventData&) { ++seen; });
    step.frames(1);
    ui.drag(b, {300, 0}, 6);
    EXPECT_GE(seen, 5);
    EXPECT_EQ(drags, seen);
}

}  // namespace
