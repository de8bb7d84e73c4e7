// The settings and the password panel as the main menu opens them.
#include "scenes/login/SceneIndex.h"
#include "scenes/settings/SettingsTestSupport.h"

namespace {

// Walks one signed-in user through the panels that the main menu opens: a drawn signature is saved
// from the settings, the password panel is reached through them, and the log-out question is
// answered with No. The steps build on each other in a single session, so each one waits for the
// panel to be shown and the background work to be idle before the next tap.
class MenuSettingsTest : public settings_testing::SettingsFixture {
protected:
    UserSettingControl& menuSettings() {
        return *currentScene()->node().find("UserSettingControl")->getComponent<UserSettingControl>();
    }
};

TEST_F(MenuSettingsTest, TheSettingsButtonOpensThePanelOnTheMenusRowAndItsButtonsReachTheMenu) {
    ASSERT_TRUE(signIn());
    auto* menu = currentSceneAs<SceneIndex>();
    ASSERT_NE(menu, nullptr);
    ui().tap("SettingBtn");
    ASSERT_TRUE(runUntil([this] { return menuSettings().state() == SubPanel::State::Shown && idle(); }));

    // A drawn signature saved from the menu is in the menu's own row.
    drawAndConfirm();
    ui().tap("SaveNoteBtn");
    EXPECT_TRUE(waitForToastOf("Save success"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(menu->_user.has_value());
    // Reads the row object held by the scene, not the table, so a save that reached only the
    // database would fail here.
    EXPECT_EQ(menu->_user->fdigitalsignature, menuSettings().signImageList.front());

    ui().tap("SettingBtn");
    ASSERT_TRUE(runUntil([this] { return menuSettings().state() == SubPanel::State::Shown && idle(); }));
    ui().tap("PasswordBtn");
    auto& panel = *currentScene()->node().find("PasswordSettingControl")->getComponent<PasswordSettingControl>();
    EXPECT_TRUE(runUntil([&] { return panel.state() == SubPanel::State::Shown && idle(); }));
    panel.Hide();
    ASSERT_TRUE(waitForIdle());

    ui().tap("LogoutBtn");
    step().frames(2);
    EXPECT_FALSE(boxMessage().empty()) << "the menu's log-out question";
    ASSERT_TRUE(answerBox("No"));
    ASSERT_TRUE(waitForIdle());
}

}  // namespace
