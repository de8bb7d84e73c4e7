// The user settings over a signed-in screen: the signature and its save, the problem report
// and the local-data reset.
#include <boost/json.hpp>

#include <filesystem>

#include "data/FileTool.h"
#include "host/ZipTool.h"
#include "scenes/settings/SettingsTestSupport.h"

namespace {

using settings_testing::ScriptedUpload;
using settings_testing::SettingsFixture;
namespace fs = std::filesystem;

// The helpers used below (openProbe, showSettings, storedUser, posts, sqlValue and the like) are
// inherited from SettingsFixture; the empty subclass only gives these tests a suite name of their
// own.
class UserSettingControlTest : public SettingsFixture {};

TEST_F(UserSettingControlTest, ADrawnSignatureIsA570By120PngThatIsSavedAndUploaded) {
    ASSERT_TRUE(openProbe());
    auto user = storedUser();
    ASSERT_NE(user, nullptr);
    int saveEnds = 0;
    showSettings(user, &saveEnds);
    drawAndConfirm();
    EXPECT_FALSE(ui().visible("SignaturePad"));

    ASSERT_EQ(settings().signImageList.size(), 1u);
    // Copied by value, because the same name is compared after the save with the local database,
    // the giver's row and the server's row.
    const std::string signature = settings().signImageList.front();
    const Picture picture = pictureOf(signature);
    EXPECT_EQ(picture.width, 570);
    EXPECT_EQ(picture.height, 120);
    // What was drawn is in the picture: the capture reads the screen, strokes included.
    EXPECT_GT(darkPixels(picture), 50);
    // The upper bound is a quarter of the area, 570 * 120 / 4 = 17100 pixels. Together with the
    // lower bound it rejects a blank capture as well as one that came out mostly dark.
    EXPECT_LT(darkPixels(picture), 570 * 120 / 4);
    // The cell shows it.
    EXPECT_TRUE(ui().visible("IndexPhotoCell0"));

    ui().tap("SaveNoteBtn");
    EXPECT_EQ(waitForToast(), "Save success");
    // The rows and the panel state are read only once the app is idle, so work that is still
    // running after the toast cannot change the result.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sqlValue("select fdigitalsignature from t_user where faccount='driver1'"), signature);
    EXPECT_EQ(user->fdigitalsignature, signature) << "the giver's row is changed in place";
    const auto row = model().findRow("t_user", "faccount", "driver1");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)["fdigitalsignature"].get<std::string>(), signature);
    EXPECT_EQ(settings().state(), SubPanel::State::Hidden);
    // The callback is counted rather than flagged, so a save that reported its end twice would
    // fail here too.
    EXPECT_EQ(saveEnds, 1);
}

TEST_F(UserSettingControlTest, SavingTheShownSignatureUnchangedWritesNothing) {
    ASSERT_TRUE(openProbe());
    auto user = storedUser();
    // ifnull turns a missing edit_dt into an empty text, so a row that was never edited compares
    // equal to itself before and after the save.
    const std::string editedBefore = sqlValue("select ifnull(edit_dt,'') from t_user where faccount='driver1'");
    // Taken as a baseline, because uploads made before the panel opened must not count against
    // this save.
    const std::size_t uploadsBefore = posts("postsynchrodata");
    int saveEnds = 0;
    showSettings(user, &saveEnds);
    ui().tap("SaveNoteBtn");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(settings().state(), SubPanel::State::Hidden);
    // An unchanged signature still counts as a finished save: the panel closes and the callback
    // runs once, although neither the row nor the server is touched.
    EXPECT_EQ(saveEnds, 1);
    EXPECT_EQ(posts("postsynchrodata"), uploadsBefore);
    EXPECT_EQ(sqlValue("select ifnull(edit_dt,'') from t_user where faccount='driver1'"), editedBefore);
    // "0" is the state of a row with nothing to upload. The offline test below finds "2" in the
    // same column after a change that did not reach the server.
    EXPECT_EQ(sqlValue("select local_status from t_user where faccount='driver1'"), "0");
}

TEST_F(UserSettingControlTest, OfflineTheRowChangesAndWaitsForUploadWhileThePanelStays) {
    ASSERT_TRUE(openProbe());
    auto user = storedUser();
    int saveEnds = 0;
    showSettings(user, &saveEnds);
    ui().tap("GenerateBtn");
    step().frames(1);
    EXPECT_EQ(ui().text("SigText"), "Dana Miller");
    ui().tap("SigPadOKBtn");
    ASSERT_TRUE(waitForIdle());
    const std::string signature = settings().signImageList.front();
    // The name written over the pad is what the capture took.
    EXPECT_GT(darkPixels(pictureOf(signature)), 100);

    // Offline, the upload gets no connection.
    offline();
    server().faults().script("postsynchrodata", fleet::Fault::drop(), 5);
    ui().tap("SaveNoteBtn");
    EXPECT_EQ(waitForToast(), "Save failed");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(settings().state(), SubPanel::State::Shown);
    // The local write went through, but the callback waits for the upload as well, so the giver is
    // not told of an end while the panel stays open.
    EXPECT_EQ(saveEnds, 0);
    // The local row keeps the new signature and is marked "2", which is how a change still to be
    // uploaded is told from the "0" of an untouched row.
    EXPECT_EQ(sqlValue("select local_status from t_user where faccount='driver1'"), "2");
    EXPECT_EQ(sqlValue("select fdigitalsignature from t_user where faccount='driver1'"), signature);
    online();
}

TEST_F(UserSettingControlTest, ARefusedLocalWriteKeepsTheRowAsItWasAndUploadsNothing) {
    ASSERT_TRUE(openProbe());
    auto user = storedUser();
    // A copy of the row itself, not of the pointer: the save changes the giver's row in place, so
    // a second pointer would only compare the row with itself.
    const t_user before = *user;
    showSettings(user);
    drawAndConfirm();
    // Writes are refused only after the signature is drawn and confirmed, so the save is the step
    // that runs into the refusal.
    refuseUserWrites();
    const std::size_t uploadsBefore = posts("postsynchrodata");
    ui().tap("SaveNoteBtn");
    EXPECT_EQ(waitForToast(), "Save failed");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(user->fdigitalsignature, before.fdigitalsignature);
    EXPECT_EQ(user->local_status, before.local_status);
    EXPECT_EQ(user->edit_dt, before.edit_dt);
    // The upload depends on the local write: once that is refused, nothing may go to the server,
    // and the row in memory keeps its signature, status and edit time.
    EXPECT_EQ(posts("postsynchrodata"), uploadsBefore);
    EXPECT_EQ(settings().state(), SubPanel::State::Shown);
}

TEST_F(UserSettingControlTest, WithoutAUserRowGenerateAndSaveAskForASynchronisation) {
    ASSERT_TRUE(openProbe());
    showSettings(nullptr);
    ui().tap("GenerateBtn");
    EXPECT_EQ(toast(), std::string(ConstVar::NoUserRowTip));
    EXPECT_FALSE(ui().visible("SignaturePad"));
    // Both buttons give the same tip. The pause lets the first toast go, since otherwise it could
    // satisfy the check meant for the save.
    step().seconds(2);
    ui().tap("SaveNoteBtn");
    EXPECT_EQ(toast(), std::string(ConstVar::NoUserRowTip));
    EXPECT_EQ(settings().state(), SubPanel::State::Shown);
}

TEST_F(UserSettingControlTest, CancelOnThePadKeepsTheSignatureAndTheNextShowingIsWhite) {
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());
    // A copy of the list as it was shown, needed because the comparison after Cancel reads the
    // live list again.
    const auto shown = settings().signImageList;
    ui().tap("DrawBtn");
    step().frames(1);
    ui().drag(ui().find("SignaturePad/Surface"), {300, 40});
    ui().tap("SigPadCancelBtn");
    step().frames(1);
    EXPECT_FALSE(ui().visible("SignaturePad"));
    EXPECT_EQ(settings().signImageList, shown);
    ui().tap("DrawBtn");
    step().frames(1);
    // Confirmed without drawing, so the capture holds whatever the pad still shows. Zero dark
    // pixels then prove that the cancelled stroke was wiped and not merely hidden.
    ui().tap("SigPadOKBtn");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(darkPixels(pictureOf(settings().signImageList.front())), 0);
}

TEST_F(UserSettingControlTest, AProblemReportAsksForADescriptionAndSendsTheRecordAndTheArchive) {
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());

    ui().tap("ReportProblemBtn");
    step().frames(2);
    ASSERT_TRUE(ui().visible("TextEdit"));
    // The field is still empty at this point. The refusal has to leave the editor open, because
    // the description is typed into the same one further down.
    ui().tap("TextEdit/Panel/Buttons/SaveBtn");
    step().frames(1);
    EXPECT_EQ(toast(), "Upload diagnostic data description can not be null");
    EXPECT_TRUE(ui().visible("TextEdit"));

    // Without a log of today the archive carries the database alone. (The report itself logs,
    // so a log that cannot be written stands for a day without one.)
    const std::string log = FileTool::GetDirPath("Log") + "/" + DateTime::now().format("yyyy_MM_dd") + ".log";
    std::error_code ignored;
    fs::remove(log, ignored);
    // A directory with the log's name takes the place of the file, so the logger cannot open a
    // file there. The error_code overloads report a failure through their argument instead of
    // throwing.
    fs::create_directories(log, ignored);
    ui().type("TextInputField", "The brake lamp item is missing");
    ui().tap("TextEdit/Panel/Buttons/SaveBtn");

    EXPECT_TRUE(waitForToastOf("Upload successfully completed."));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(posts("addproblem"), 1u);
    EXPECT_EQ(posts("postproblemattachdata"), 1u);
    EXPECT_EQ(boxMessage(), "") << "no reset question follows the settings' report";

    const auto problems = model().posts("addproblem");
    ASSERT_EQ(problems.size(), 1u);
    const auto record = boost::json::parse(problems.front().body).as_object();
    EXPECT_EQ(record.at("description").as_string(), "The brake lamp item is missing");
    const std::string archive(record.at("attachment").as_string());
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the name starts with the prefix.
    EXPECT_EQ(archive.rfind("M_0011_", 0), 0u) << archive;
    const std::string unpacked = FileTool::GetDirPath("unpacked");
    // The record names the archive without a folder. Joining that name with the upload folder
    // shows that the name sent to the server is the name of the file on the phone.
    ASSERT_TRUE(ZipTool::UnZip(FileTool::GetDirPath("upload") + "/" + archive, unpacked, "", ""));
    EXPECT_TRUE(fs::exists(unpacked + "/vehicleinspection.sqlite"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(unpacked)) ++entries;
    // Exactly one entry, the database checked above, so the directory standing in for the log was
    // not packed either.
    EXPECT_EQ(entries, 1u);
}

TEST_F(UserSettingControlTest, ARefusedArchiveUploadSaysSo) {
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());
    // Only the archive's endpoint fails. The record itself still gets through, which the count of
    // one addproblem post below confirms.
    server().faults().script("postproblemattachdata", fleet::Fault::httpStatus(500));
    // Called directly with a description, so the editor and its check for an empty text play no
    // part here.
    settings().sendProblem("The lamp");
    EXPECT_TRUE(waitForToastOf("Upload diagnostic data failed."));
    EXPECT_EQ(posts("addproblem"), 1u);
}

// The reset's first step: the pending rows go up; what follows depends on its answer.
TEST_F(UserSettingControlTest, ClearingLocalDataGoesOnOnlyAfterAnUploadThatLeftNothingBehind) {
    // upload is the answer the scripted upload gives, toast the text that must follow, and
    // replaced tells whether the local database must have been exchanged.
    struct Case {
        const char* upload;
        const char* toast;
        bool replaced;
    };
    // Of these answers only "0" and "5" let the reset go on. Each of the others stops it with its
    // own message, and "7" stands for an answer without a specific text.
    const Case cases[] = {
        {"0", "Clear local data success", true},
        {"5", "Clear local data success", true},
        {"1", "Synchronization failed due to network issues.", false},
        {"2", "Synchronization failed due to permission issues.", false},
        {"3", "Synchronization failed due to program error.", false},
        {"4", "Data synchronization will not run due to network unreachable.", false},
        {"7", "Synchronization failed due to unknown error.", false},
    };
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());
    // The rounds share one session. After a round that keeps the database, row 9999 is still
    // there, so the statement below deletes it before inserting it; the count is then 1 at the
    // start of each round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upload);
        // A row only the phone has: it survives exactly when the database is kept.
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
            "delete from inspection_local where id=9999; "
            "insert into inspection_local(id, address, description) values (9999, 'kept', 'kept')",
            "test"));
        setSyncStarter(std::make_shared<ScriptedUpload>(api(), c.upload));
        ui().tap("ClearLocalDataBtn");
        step().frames(2);
        EXPECT_EQ(boxMessage(),
                  "All local data on the phone will be removed and all data will be re-downloaded from the web "
                  "server.  Are you sure that you want to continue?");
        ASSERT_TRUE(answerBox("Yes"));
        EXPECT_TRUE(runUntil([&] { return toast() == c.toast; })) << toast();
        ASSERT_TRUE(waitForIdle());
        // The marker row exists only locally, so a new download cannot bring it back: "0" means
        // the database was exchanged, "1" that it was left alone.
        EXPECT_EQ(sqlValue("select count(*) from inspection_local where id=9999"), c.replaced ? "0" : "1");
        if (c.replaced) {
            EXPECT_NE(sqlValue("select count(*) from t_user"), "0") << "synchronised anew";
        }
        // Lets the toast go before the next round. "0" and "5" expect the same text, so a leftover
        // from the first could pass for the second.
        step().seconds(3);
    }
}

TEST_F(UserSettingControlTest, AResetWhoseNewSynchronisationFailsOrWithoutASeedSaysWhatToDo) {
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());
    // The first answer is for the upload and lets the reset go on; the second is for the
    // synchronisation that follows and makes it fail.
    setSyncStarter(std::make_shared<ScriptedUpload>(api(), "0", "1"));
    ui().tap("ClearLocalDataBtn");
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    EXPECT_TRUE(runUntil([&] { return toast() == std::string(ConstVar::ClearLocalDataResyncFailedTip); })) << toast();
    ASSERT_TRUE(waitForIdle());
    step().seconds(3);

    std::error_code ignored;
    // The package's database is the seed a reset starts from. With it gone, the reset has to end
    // with the missing-file tip and stay in the same scene.
    fs::remove(package() + "/vehicle/vehicleinspection.sqlite", ignored);
    ui().tap("ClearLocalDataBtn");
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    EXPECT_TRUE(runUntil([&] { return toast() == std::string(ConstVar::SystemFileMissingTip); })) << toast();
    EXPECT_EQ(activeScene(), "SettingsProbe");
}

TEST_F(UserSettingControlTest, TheProblemReportAndTheResetRefuseToStartOffline) {
    ASSERT_TRUE(openProbe());
    showSettings(storedUser());
    offline();
    ui().tap("ReportProblemBtn");
    step().frames(1);
    EXPECT_EQ(toast(), "The current operation requires Internet.");
    // An editor that does not exist and one that exists but is hidden both count as not opened,
    // hence the null check before the visibility.
    platform::Node* editor = currentScene()->node().findChild("TextEdit");
    EXPECT_TRUE(!editor || !platform::ui::isVisible(*editor));
    // The reset gives the same offline text as the report, so the first toast needs time to go
    // before the second is checked.
    step().seconds(2);
    ui().tap("ClearLocalDataBtn");
    step().frames(1);
    EXPECT_EQ(toast(), "The current operation requires Internet.");
    // The connection is checked before the question, so no confirmation box may have appeared.
    EXPECT_EQ(boxMessage(), "");
    online();
}

}  // namespace
