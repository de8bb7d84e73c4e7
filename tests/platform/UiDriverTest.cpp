/*
 * Drives a sample form through UiDriver as a user would, by tapping, typing, picking, dragging and
 * scrolling, and checks what the controls report back. Elements are addressed by name or partial
 * path, and a step that a user could not carry out throws UiDriverError with a reason. The fixture
 * builds the form and steps a frame before a test begins. The last test swaps the scene in the
 * middle of a step, to see that the driver notices its element is gone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Templates.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"

using namespace platform;
using namespace platform::ui;
using testing_support::Strings;

namespace {

// The screen of fixtures/Ui/Form.json, driven as a scene test would drive it.
struct UiDriverTest : testing_support::UiFixture {
    // Uses the stepper of the base class, which is already constructed when this member is
    // initialised.
    UiDriver ui{step};
    Node* form = nullptr;
    void SetUp() override {
        form = instantiate("Ui/Form");
        ASSERT_NE(form, nullptr);
        step.frames(1);
    }
};

}  // namespace

TEST_F(UiDriverTest, FindsElementsByNameOrPathAndTellsWhatIsVisible) {
    EXPECT_EQ(&ui.find("LoginBtn"), form->find("LoginBtn"));
    EXPECT_EQ(&ui.find("Tabs/Major/Label"), form->find("Tabs/Major/Label"));
    EXPECT_EQ(&ui.find("Major/Label"), form->find("Tabs/Major/Label")) << "a path may start anywhere";
    // tryFind() answers a miss with nullptr, while find() returns a reference and therefore has to
    // throw.
    EXPECT_EQ(ui.tryFind("Major/Nothing"), nullptr);
    EXPECT_EQ(ui.tryFind(""), nullptr);
    EXPECT_THROW(ui.find("NoSuchBtn"), UiDriverError);
    EXPECT_EQ(&ui.get<Button>("LoginBtn"), form->find("LoginBtn")->getComponent<Button>());
    // The node exists but has no Toggle, which get() treats as an error just like a missing node.
    EXPECT_THROW(ui.get<Toggle>("LoginBtn"), UiDriverError);

    EXPECT_TRUE(ui.visible("LoginBtn"));
    EXPECT_FALSE(ui.visible("Hidden")) << "collapsed by scale, though active";
    EXPECT_TRUE(ui.find("Hidden").activeInHierarchy());
    EXPECT_FALSE(ui.visible("Off"));
    // Markup is stripped unless the second argument is true.
    EXPECT_EQ(ui.text("Title"), "Sign in now");
    EXPECT_EQ(ui.text("Title", true), "Sign in <color='red'>now</color>");
    EXPECT_EQ(ui.text("LoginBtn"), "Sign in") << "the label below a button";
}

TEST_F(UiDriverTest, TapsTypesTogglesPicksAndDragsLikeAUser) {
    int logins = 0;
    ui.get<Button>("LoginBtn").onClick().connect([&] { ++logins; });
    ui.tap("LoginBtn");
    EXPECT_EQ(logins, 1);

    Strings account;
    auto& field = ui.get<InputField>("AccountInput");
    field.onValueChanged().connect([&](const std::string& t) { account.push_back("changed:" + t); });
    field.onEndEdit().connect([&](const std::string& t) { account.push_back("end:" + t); });
    ui.type("AccountInput", "ann");
    // One change per character, each carrying the whole text so far; the edit ends once, after the
    // last character.
    EXPECT_EQ(account, (Strings{"changed:a", "changed:an", "changed:ann", "end:ann"}));
    EXPECT_EQ(ui.text("AccountInput/Text"), "ann");
    EXPECT_FALSE(ui.find("AccountInput/Placeholder").getComponent<Graphic>()->enabled());
    ui.type("AccountInput", "bob", true);
    EXPECT_EQ(field.text(), "bob") << "typing replaces what the field held";
    account.clear();
    ui.type("AccountInput", "");
    EXPECT_EQ(field.text(), "") << "typing nothing clears the field";
    // Replacing "bob" with nothing is a single change to the empty text, not one per deleted
    // character.
    EXPECT_EQ(account, (Strings{"changed:", "end:"}));
    // Typing into a read-only field does not throw; the text simply stays as it was.
    ui.type("NotesInput", "lost");
    EXPECT_EQ(ui.text("NotesInput"), "kept") << "read-only";

    // The two toggles share a group, so turning Major on turns Minor off. Turning Major off
    // directly would leave none on, and the driver reports that instead of passing over it.
    ui.setToggle("Major", true);
    EXPECT_FALSE(ui.get<Toggle>("Minor").isOn());
    EXPECT_THROW(ui.setToggle("Major", false), UiDriverError) << "the group keeps one tab on";

    std::vector<int> picked;
    ui.get<Dropdown>("TypeDrop").onValueChanged().connect([&](int v) { picked.push_back(v); });
    // The options are Minor, Major and Maintenance, so picking by text reports index 2 and picking
    // by index reports 0.
    ui.pick("TypeDrop", "Maintenance");
    ui.pick(ui.find("TypeDrop"), 0);
    EXPECT_EQ(picked, (std::vector<int>{2, 0}));
    EXPECT_EQ(ui.text("TypeDrop/Label"), "Minor");
    // The opened list is a node of its own below the dropdown and must be gone after a pick.
    EXPECT_EQ(ui.tryFind("TypeDrop/Dropdown List"), nullptr);
    try {
        ui.pick("TypeDrop", "Critical");
        ADD_FAILURE() << "no such option";
    } catch (const UiDriverError& e) {
        // The error lists the options on offer, which is what a failing scene test needs in its
        // output.
        EXPECT_NE(std::string(e.what()).find("Minor, Major, Maintenance"), std::string::npos) << e.what();
    }

    ui.drag(ui.find("List"), {0, 200});
    EXPECT_EQ(ui.find("List/Content").anchoredPosition(), (Vec2{0, 160}));
}

// Typing into a multi-line field and tapping a button at once is one tap: neither the field's end
// of edit (when the driver leaves the field, or when the tap takes the focus away from it after
// a Return that stayed in it) nor the driver presses the button a second time.
TEST_F(UiDriverTest, TypingIntoAMultiLineFieldThenTappingAButtonAtOnceTapsItOnce) {
    auto& notes = ui.get<InputField>("NotesInput");
    // The form's notes field starts read-only, and typing would otherwise leave it unchanged.
    notes.setReadOnly(false);
    int logins = 0;
    ui.get<Button>("LoginBtn").onClick().connect([&] { ++logins; });
    Strings ends;
    notes.onEndEdit().connect([&](const std::string& t) { ends.push_back(t); });
    ui.type("NotesInput", "first line\nsecond line");
    ui.tap("LoginBtn");
    EXPECT_EQ(logins, 1);
    ui.type("NotesInput", "stays in the field", true);
    EXPECT_TRUE(notes.isFocused()) << "Return adds a line in a multi-line field";
    ui.tap("LoginBtn");
    EXPECT_FALSE(notes.isFocused());
    EXPECT_EQ(logins, 2);
    // The third argument of type() presses Return after the text. In this field that adds the line
    // break at the end of the second entry instead of ending the edit.
    EXPECT_EQ(ends, (Strings{"first line\nsecond line", "stays in the field\n"}));
    // Extra frames give a late second press the chance to show up in the count.
    step.frames(5);
    EXPECT_EQ(logins, 2);
}

TEST_F(UiDriverTest, AStepThatAUserCouldNotDoFails) {
    const std::pair<const char*, const char*> cases[] = {
        {"Covered", "'Form/Cover' covers its centre"},
        {"Hidden", "it is not visible"},
        {"Off", "it is not visible"},
    };
    for (const auto& [name, reason] : cases) {
        try {
            ui.tap(name);
            ADD_FAILURE() << name;
        } catch (const UiDriverError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    ui.get<Button>("LoginBtn").setInteractable(false);
    // Contrast with the field below: a tap has a meaning on a control that does not respond, but
    // text that cannot arrive makes the typing step fail.
    EXPECT_NO_THROW(ui.tap("LoginBtn")) << "a user can tap a dead button; it just does nothing";
    ui.get<InputField>("AccountInput").setInteractable(false);
    EXPECT_THROW(ui.type("AccountInput", "x"), UiDriverError);
    EXPECT_THROW(ui.type("LoginBtn", "x"), UiDriverError);
}

// The list of fixtures/Ui/Form.json shows 600 of its 770 (three rows of 250, 10 apart): the
// third row's lower 170 lie below the list's view, clipped.
TEST_F(UiDriverTest, ScrollingToARowDragsTheListUntilTheRowLiesWholeInItsView) {
    const Rect view = ui.find("List").rectTransform().screenRect();
    // Half a unit of tolerance at either edge absorbs rounding in the screen rectangles.
    const auto inView = [&](const char* row) {
        const Rect r = ui.find(row).rectTransform().screenRect();
        return r.y >= view.y - 0.5f && r.yMax() <= view.yMax() + 0.5f;
    };
    Node& content = ui.find("List/Content");
    ASSERT_FALSE(inView("Row3"));
    // Row3 spans 520 to 770 in the content, so the 600 high view has to move by 170 to show its
    // end. Row2, at 260 to 510, then already lies within the visible 170 to 770 and needs no drag.
    // Row1 starts at 0, which brings the content all the way back.
    ui.scrollTo("Row3");
    EXPECT_TRUE(inView("Row3"));
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 170) << "moved as far as needed, no further";
    ui.scrollTo("Row2");
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 170) << "a row in view already stays where it is";
    ui.scrollTo("Row1");
    EXPECT_TRUE(inView("Row1"));
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 0);

    // What a finger could not do.
    box("Beyond", &ui.find("Row1"), {0, -2000}, {100, 100});
    step.frames(1);
    // The cases run in this order and their arrangements are not undone. The cover laid over the
    // list in the third case is still there in the fourth, so that one also shows that a row too
    // large for the view, 700 against 600, is reported ahead of the cover.
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* node;
        const char* reason;
    } cases[] = {
        {"in no list", [] {}, "LoginBtn", "it lies in no list"},
        // It drags the list to its end, then finds it goes no further.
        {"past the content's end", [] {}, "Beyond", "the list 'Form/List' goes no further"},
        {"the list covered", [&] { place(ui.find("Cover"), {0, 0}, {1000, 2000}); }, "Row1",
         "nothing of the list 'Form/List' takes the finger"},
        {"larger than the view", [&] { ui.find("Row3").rectTransform().setSizeDelta({0, 700}); }, "Row3",
         "it is larger than the view of 'Form/List'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Lets the arrangement take effect before the driver looks at the screen.
        step.frames(1);
        try {
            ui.scrollTo(c.node);
            ADD_FAILURE() << "it scrolled";
        } catch (const UiDriverError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

namespace {

// Loads another scene in a frame to come, as the app's automatic sign-in does while a test
// types into the sign-in form.
struct SceneChange : Component {
    // Frames left until the change; zero means none is pending. Counting down to 0 loads the scene
    // once, and the first half of the condition keeps later updates from loading it again. With 1
    // it happens in the very next update.
    int inFrames = 0;
    void update() override {
        if (inFrames > 0 && --inFrames == 0) loadScene("Blank");
    }
};

}  // namespace

TEST_F(UiDriverTest, AStepWhoseElementLeavesTheSceneMidwayFailsSayingSo) {
    const struct {
        const char* step;
        int sceneGoesInFrame;  // of the step's frames: the tap's press is the first
        std::function<void(UiDriver&)> play;
        const char* gone;
    } cases[] = {
        {"type", 1, [](UiDriver& d) { d.type("AccountInput", "ann"); }, "'Form/AccountInput' left the scene"},
        {"type, gone as the keys land", 3, [](UiDriver& d) { d.type("AccountInput", "ann", true); },
         "'Form/AccountInput' left the scene"},
        {"toggle", 1, [](UiDriver& d) { d.setToggle("Major", true); }, "'Form/Tabs/Major' left the scene"},
        {"pick", 1, [](UiDriver& d) { d.pick("TypeDrop", "Maintenance"); }, "'Form/TypeDrop' left the scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A case that went as expected has taken the form away with its scene, so the next one
        // needs a new form. The first case uses the one from SetUp().
        if (!engine.findRoot("Form")) {
            form = instantiate("Ui/Form");
            step.frames(1);
        }
        createNode("Changer").addComponent<SceneChange>().inFrames = c.sceneGoesInFrame;
        try {
            c.play(ui);
            ADD_FAILURE() << "the step went on";
        } catch (const UiDriverError& e) {
            // Compares the whole message, so the full path of the element has to be right as well.
            EXPECT_STREQ(e.what(), c.gone);
        }
        // Confirms that the scene really changed during the step, rather than the step failing for
        // another reason.
        EXPECT_EQ(engine.findRoot("Form"), nullptr);
        EXPECT_EQ(activeSceneName(), "Blank");
    }
}
