/*
 * Checks how VeskViewApi opens an editor: the dialog is created from its template under the given
 * parent, or found there again, and then filled through the interface its component implements.
 * The fakes take the place of the real editors in the templates of the fixture folder and only
 * record their arguments. One test runs through all of it in order, so later steps rely on the
 * dialogs left by earlier ones.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "host/DialogViews.h"
#include "host/VeskViewApi.h"
#include "platform/Templates.h"

using namespace platform;

namespace {

// Stand-ins for the text and date editors, which record what the opening interface hands them.
struct FakeTextEdit : Component, ITextEditView {
    std::string title, text, saveTitle;
    int maxLength = 0;
    bool ignoreLimit = false;
    // Kept so that a test can call it and play the part of the user saving a text.
    VeskCallBack::CallBackByOneString result;
    void BindTextData(const std::string& t, const std::string& x, VeskCallBack::CallBackByOneString cb, int max,
                      VeskCallBack::CallBackFunction, const std::string& save, const std::string&,
                      VeskCallBack::CallBackByTwoObj, bool ignore) override {
        title = t;
        text = x;
        result = std::move(cb);
        maxLength = max;
        saveTitle = save;
        ignoreLimit = ignore;
    }
};

struct FakeDateEdit : Component, ITitleTextEditView {
    std::string title, subTitle, text;
    // Optional, so that a format not given can be told from an empty one.
    std::optional<std::string> format;
    void BindTitleTextData(const std::string& t, const std::string& s, const std::string& x,
                           VeskCallBack::CallBackByOneString, VeskCallBack::CallBackFunction,
                           const std::optional<std::string>& f, const std::string&) override {
        title = t;
        subTitle = s;
        text = x;
        format = f;
    }
};

struct EditDialogOpeningTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"tests/widgets/fixtures"};
    Node* root = nullptr;
    void SetUp() override {
        // The fakes are registered before any dialog is opened, because a template's components
        // are created by their registered names.
        registerComponent<FakeTextEdit>("FakeTextEdit");
        registerComponent<FakeDateEdit>("FakeDateEdit");
        root = &element("Root", nullptr, {0, 0}, {1000, 2000});
    }
};

TEST_F(EditDialogOpeningTest, TheEditorsAreOpenedOncePerParentAndFilled) {
    std::string edited;
    VeskViewApi::EditText("Notes", "draft", [&](std::string t) { edited = t; }, root, 200);
    Node* dialog = root->findChild("TextEdit");
    ASSERT_NE(dialog, nullptr);
    auto* fake = dialog->getComponent<FakeTextEdit>();
    EXPECT_EQ(fake->title, "Notes");
    EXPECT_EQ(fake->text, "draft");
    EXPECT_EQ(fake->maxLength, 200);
    // The fake never saves by itself. Calling the recorded callback shows that the one passed to
    // EditText() arrived unchanged.
    fake->result("final");
    EXPECT_EQ(edited, "final");

    // Again under the same parent: the same dialog, in front of what came since, filled anew.
    Node& later = createNode("LaterPanel", root);
    // Hidden as a closed dialog would be, so the next opening has to show it again as well as fill
    // it.
    dialog->setActive(false);
    VeskViewApi::EditText("Odometer", "12", nullptr, root, 7, nullptr, "Save", "", nullptr, true);
    EXPECT_EQ(root->findChild("TextEdit"), dialog);
    EXPECT_TRUE(dialog->activeSelf());
    // A higher sibling index is drawn later, so the dialog covers the panel that was created after
    // it.
    EXPECT_GT(dialog->siblingIndex(), later.siblingIndex());
    EXPECT_EQ(fake->title, "Odometer");
    EXPECT_EQ(fake->saveTitle, "Save");
    EXPECT_TRUE(fake->ignoreLimit);

    VeskViewApi::EditDateText1("Start", "Booking", "2024-03-20 10:20:30", nullptr, root);
    auto* date = root->findChild("DateEdit1")->getComponent<FakeDateEdit>();
    EXPECT_EQ(date->subTitle, "Booking");
    EXPECT_EQ(date->text, "2024-03-20 10:20:30");
    EXPECT_FALSE(date->format);

    // A template that is missing opens nothing and breaks nothing.
    testing_support::LogCapture log;
    VeskViewApi::EditTitleText("Title", "Sub", "x", nullptr, root);
    EXPECT_EQ(root->findChild("TitleEdit"), nullptr);
    VeskViewApi::MessageView("no toast template here", root);
    VeskViewApi::MessageBox("no box template here", nullptr, nullptr);
    // The three calls above leave no node behind, and the log is the only trace of a missing
    // template.
    EXPECT_FALSE(log.messages.empty());

    VeskViewApi::ShowView("DateEdit1", root, false);
    EXPECT_FALSE(root->findChild("DateEdit1")->activeSelf());
    // The lookup goes by interface, so the caller does not need to know which component the
    // template holds.
    EXPECT_EQ(VeskViewApi::GetInterface<ITextEditView>(dialog), fake);
}

}  // namespace
