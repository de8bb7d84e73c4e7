/*
 * Opens message boxes through VeskViewApi under a full-screen root, taps them and checks which
 * callbacks ran, which texts show and which boxes stay up. A box is looked up by the name its type
 * gives it, so opening the same type under the same parent binds one node again instead of adding
 * another. Callbacks write a word into a shared list, and a view behind the boxes counts the taps
 * that get through. After opening a box the tests let at least one frame pass before they read or
 * tap it.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "host/UiTool.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "platform/ui/Text.h"
#include "widgets/MessageBox.h"

using namespace platform;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;
using widget_testing::Strings;

namespace {

// A scene root over the whole screen, with a view behind the boxes that counts its taps.
struct MessageBoxTest : widget_testing::WidgetFixture {
    Node* root = nullptr;
    Node* behind = nullptr;
    int behindTaps = 0;
    Strings ran;

    void SetUp() override {
        root = &element("Root", nullptr, {0, 0}, {1000, 2000});
        // Made before any box and as large as the root, so it lies beneath the boxes, and a tap
        // that a box lets through lands here and is counted.
        behind = &box("Behind", root, {0, 0}, {1000, 2000});
        VeskTrigger::BindEvent(behind, ActionEventType::OnClick, [this](Node*, EventData&) { ++behindTaps; });
    }
    VeskCallBack::CallBackFunction note(const std::string& what) {
        // The word is captured by value, because the callback runs long after the parameter is
        // gone.
        return [this, what] { ran.push_back(what); };
    }
    // Finds a box that is hidden as well as one that shows, and gives null if that type was never
    // opened under the root.
    Node* boxOf(int type) const { return root->findChild(MessageBox::GetViewName(type)); }
    std::string textOf(int type, const std::string& path) const {
        Node* n = boxOf(type)->find(path);
        return n ? n->getComponent<ui::Text>()->text() : "<none>";
    }
    bool showing(int type) const { return boxOf(type) && UiTool::IsVisiable(boxOf(type)); }
};

TEST_F(MessageBoxTest, NamesAndTemplatesFollowTheType) {
    EXPECT_EQ(MessageBox::GetViewName(4), "MessageBox4");
    EXPECT_EQ(MessageBox::GetViewPath(0), "Game2D/Common/MessageBox/MessageBox0");
}

TEST_F(MessageBoxTest, EmptyTitlesShowTheDefaults) {
    VeskViewApi::MessageBox("Delete it?", nullptr, root);
    VeskViewApi::MessageBox("Leave?", nullptr, root, nullptr, "", "", "", true, 4);
    // The texts go in as save button, cancel button, title, and the third button's text comes
    // last. Type 2 is given "No issue" for a cancel button that it does not show.
    VeskViewApi::MessageBox("Repaired?", nullptr, root, nullptr, "Repaired", "No issue", "Repair", true, 2, nullptr, "");
    step.frames(1);
    EXPECT_EQ(textOf(0, "Panel/MessageText"), "Delete it?");
    EXPECT_EQ(textOf(0, "Panel/MessageTitle"), "Notice");
    EXPECT_EQ(textOf(0, "Panel/Buttons/SaveBtn/Text"), "OK");
    EXPECT_EQ(textOf(0, "Panel/Buttons/CacelBtn/Text"), "Cancel");
    EXPECT_EQ(textOf(4, "Panel/Buttons/CacelBtn1/Text"), "Exit");
    EXPECT_EQ(textOf(2, "Panel/MessageTitle"), "Repair");
    EXPECT_EQ(textOf(2, "Panel/Buttons/SaveBtn/Text"), "Repaired");
    // The one-button box shows one button.
    EXPECT_TRUE(ui.visible("MessageBox2/Panel/Buttons/SaveBtn"));
    EXPECT_FALSE(ui.visible("MessageBox2/Panel/Buttons/CacelBtn"));
}

TEST_F(MessageBoxTest, EachButtonRunsItsCallbackOnceAndHidesTheBox) {
    struct Case {
        const char* button;
        Strings expect;
    };
    // The three rows use the same type 4 box, hidden by one tap and bound again by the next call.
    // Comparing the whole list shows that the tapped button's callback ran once and the other two
    // not at all.
    for (const Case& c : std::vector<Case>{{"SaveBtn", {"save"}}, {"CacelBtn", {"cancel"}}, {"CacelBtn1", {"third"}}}) {
        SCOPED_TRACE(c.button);
        ran.clear();
        VeskViewApi::MessageBox("Leave the report?", note("save"), root, note("cancel"), "Yes", "No", "", true, 4,
                                note("third"), "Cancel");
        step.frames(1);
        ui.tap(std::string("MessageBox4/Panel/Buttons/") + c.button);
        EXPECT_EQ(ran, c.expect);
        EXPECT_FALSE(showing(4));
    }
    // Without a callback a button only hides the box; with autoClose off it stays.
    VeskViewApi::MessageBox("Saved", nullptr, root, nullptr, "", "", "", true, 2);
    step.frames(1);
    ui.tap("MessageBox2/Panel/Buttons/SaveBtn");
    EXPECT_FALSE(showing(2));
    ran.clear();
    // With autoClose off the callback still runs, but the box stays up for the caller to hide.
    VeskViewApi::MessageBox("Keep?", note("save"), root, nullptr, "", "", "", false, 0);
    step.frames(1);
    ui.tap("MessageBox0/Panel/Buttons/SaveBtn");
    EXPECT_EQ(ran, (Strings{"save"}));
    EXPECT_TRUE(showing(0));
    EXPECT_EQ(behindTaps, 0);
}

TEST_F(MessageBoxTest, OneBoxPerTypeAndParentBoundAgainWhenOpenedAgain) {
    VeskViewApi::MessageBox("First?", note("first save"), root, note("first cancel"));
    step.frames(1);
    // Kept to compare with later: the second call must give back this very node.
    Node* first = boxOf(0);
    // A panel opened over it later...
    Node& panel = box("Panel opened later", root, {0, 0}, {1000, 2000});
    VeskViewApi::MessageBox("Second?", note("second save"), root, note("second cancel"));
    step.frames(1);
    EXPECT_EQ(boxOf(0), first);
    // ...is drawn under the box again: the box is the parent's last child.
    EXPECT_EQ(first->siblingIndex(), static_cast<int>(root->childCount()) - 1);
    EXPECT_GT(first->siblingIndex(), panel.siblingIndex());
    EXPECT_EQ(textOf(0, "Panel/MessageText"), "Second?");
    ui.tap("MessageBox0/Panel/Buttons/CacelBtn");
    // The first question's callbacks must be gone. Had they been kept beside the new ones, "first
    // cancel" would be in the list too.
    EXPECT_EQ(ran, (Strings{"second cancel"}));

    // Another type is another box; another parent another box of the same type.
    VeskViewApi::MessageBox("Other type", nullptr, root, nullptr, "", "", "", true, 2);
    Node& otherParent = element("OtherRoot", nullptr, {0, 0}, {1000, 2000});
    VeskViewApi::MessageBox("Other parent", nullptr, &otherParent);
    step.frames(1);
    EXPECT_NE(boxOf(2), nullptr);
    EXPECT_NE(otherParent.findChild("MessageBox0"), nullptr);
    EXPECT_NE(otherParent.findChild("MessageBox0"), first);
    int boxes = 0;
    // Each child whose name starts with "MessageBox" adds one. Types 0 and 2 make two; the box
    // under the other parent is not among the root's children.
    for (Node* n : root->children()) boxes += n->name().rfind("MessageBox", 0) == 0;
    EXPECT_EQ(boxes, 2);
}

TEST_F(MessageBoxTest, ACallbackMayAskTheNextQuestionWithTheSameBox) {
    // The box hides before the callback runs, so a follow-up of the same type opened straight
    // from the callback is the box that shows now.
    VeskViewApi::MessageBox("Odometer looks high. Continue?", [this] {
        VeskViewApi::MessageBox("Hours look high. Continue?", note("hours confirmed"), root);
    }, root);
    step.frames(1);
    ui.tap("MessageBox0/Panel/Buttons/SaveBtn");
    step.frames(3);
    EXPECT_TRUE(showing(0));
    EXPECT_EQ(textOf(0, "Panel/MessageText"), "Hours look high. Continue?");
    ui.tap("MessageBox0/Panel/Buttons/SaveBtn");
    // The first question's callback records nothing itself, so this single entry comes from the
    // second question.
    EXPECT_EQ(ran, (Strings{"hours confirmed"}));
    EXPECT_FALSE(showing(0));

    // Deferred by a frame, as the callers used to, it ends the same way.
    VeskViewApi::MessageBox("One", [this] {
        // The call is hung on the view behind, which stays up while the box hides, and opens the
        // second question only after the tap has been dealt with.
        UiTool::RunMethodAsync(root->findChild("Behind")->getComponent<ui::Image>(), [this] {
            VeskViewApi::MessageBox("Two", nullptr, root);
        });
    }, root);
    step.frames(1);
    ui.tap("MessageBox0/Panel/Buttons/SaveBtn");
    step.frames(3);
    EXPECT_TRUE(showing(0));
    EXPECT_EQ(textOf(0, "Panel/MessageText"), "Two");
}

TEST_F(MessageBoxTest, BackgroundTapsStopAtTheBoxAndCloseOnlyTypeThree) {
    // Type 3 comes last as the exception: a tap on its background closes it, while the others stay
    // up.
    for (int type : {0, 2, 4, 3}) {
        SCOPED_TRACE(type);
        ran.clear();
        VeskViewApi::MessageBox("Question", note("save"), root, note("cancel"), "", "", "", true, type, note("third"));
        step.frames(1);
        ui.tapAt(centre(*boxOf(type)->findChild("Panel")));  // on the panel itself
        step.frames(2);
        EXPECT_TRUE(showing(type));
        ui.tapAt({500, 100});  // on the dimmed background, far from the panel
        step.frames(2);
        EXPECT_EQ(behindTaps, 0);
        // Holds for type 3 as well: closing by the background is not an answer, so neither the
        // cancel callback nor another one runs.
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(showing(type), type != 3);
        // Types 0, 2 and 4 are still up at this point and would otherwise lie under the next row's
        // box.
        boxOf(type)->setActive(false);
    }
}

TEST_F(MessageBoxTest, ThePanelFitsTheMessageAfterTheFrame) {
    VeskViewApi::MessageBox("Short", nullptr, root);
    step.frames(5);
    // Copied as a number because the next call binds the same box again and changes the height of
    // this very panel.
    const float shortHeight = boxOf(0)->findChild("Panel")->rectTransform().height();
    // The 400 letters have no space to break at, so the message tests long words as well as many
    // lines. Several frames pass before measuring because the panel is fitted only after the text
    // is laid out.
    VeskViewApi::MessageBox(std::string(400, 'w') + " a long message that wraps over several lines", nullptr, root);
    step.frames(5);
    EXPECT_GT(boxOf(0)->findChild("Panel")->rectTransform().height(), shortHeight + 50);
}

TEST_F(MessageBoxTest, HideMessageBoxForgetsTheCallbacks) {
    VeskViewApi::MessageBox("Question", note("save"), root, note("cancel"));
    step.frames(1);
    VeskViewApi::HideMessageBox(root, 0);
    EXPECT_FALSE(showing(0));
    // Hiding keeps the node and its component, so the box can still be examined after it has gone
    // from the screen.
    auto* box = boxOf(0)->getComponent<MessageBox>();
    EXPECT_FALSE(box->_saveCallBack);
    EXPECT_FALSE(box->_cancelCallBack);
    // The handler is called directly, as a hidden box cannot be tapped. With the callbacks
    // forgotten it must run through without calling anything.
    box->_saveBtnCkick(nullptr);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
