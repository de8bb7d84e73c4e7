// Pictures of the settings panel, the signature pad with a signature and the password panel,
// for docs/screens/.
#include "platform/scenario/Scenario.h"
#include "scenes/settings/SettingsTestSupport.h"

namespace {

class SettingsScreens : public settings_testing::SettingsFixture {};

TEST_F(SettingsScreens, ThePanelThePadAndThePasswordPanel) {
    // Made first, so text is laid out with the fonts the pictures are drawn with.
    platform::scenario::Runner runner(step());
    runner.setBaseDirectory(VI_SCREENS_DIR);
    ASSERT_TRUE(openProbe());
    auto user = storedUser();
    showSettings(user);

    ui().tap("DrawBtn");
    step().frames(1);
    ui().drag(ui().find("SignaturePad/Surface"), {320, 50});
    ui().drag(ui().find("SignaturePad/Surface"), {-260, -40});
    step().frames(2);
    auto shot = runner.runText("screenshot settings-signature-pad.png\n");
    EXPECT_TRUE(shot.ok) << shot.report();
    ui().tap("SigPadOKBtn");
    ASSERT_TRUE(waitForIdle());
    step().frames(3);
    shot = runner.runText("screenshot settings-panel.png\n");
    EXPECT_TRUE(shot.ok) << shot.report();

    ui().tap("GenerateBtn");
    step().frames(2);
    shot = runner.runText("screenshot settings-generated-signature.png\n");
    EXPECT_TRUE(shot.ok) << shot.report();
    ui().tap("SigPadCancelBtn");
    step().frames(1);

    showPassword(user);
    ui().type("PasswordInput", "road2safety");
    shot = runner.runText("screenshot settings-password.png\n");
    EXPECT_TRUE(shot.ok) << shot.report();
}

}  // namespace
