// The troubleshooting upload against the stand-in fleet server and the local-data reset, with
// an engine double that answers the upload-only run as the test says.
#include <sqlite3.h>

#include <boost/json.hpp>

#include "FleetServerHostTest.h"
#include "SeedDatabases.h"
#include "data/ConstVar.h"
#include "support/FileModes.h"
#include "host/ZipTool.h"
#include "widgets/TextEdit.h"

using host_fixture::FleetServerHostTest;
using seed_databases::markerDatabase;
namespace fs = std::filesystem;

namespace {

// The engine double: full runs and upload-only runs are answered by the test (the first ones
// at once when given), cancels and exclusive work are recorded and run.
class ResetEngine : public host_fixture::FakeSyncStarter {
public:
    // Answers inside the call itself, with the result code as a std::string in the std::any, so an
    // upload step never has to wait for a later frame.
    void OnUploadFromBack(VeskCallBack::CallBackByOneObj callback) override {
        ++uploads;
        callback(std::any(uploadResult));
    }
    // The clean-up callback is only stored. A test runs it by hand and so decides when the cancel
    // is over.
    void cancel(VeskCallBack::CallBackFunction cleanedUp) override {
        ++cancels;
        cancelled = std::move(cleanedUp);
    }
    bool hasNewDataUpload() override { return pending; }
    // Runs the work at once and hands it a completion callback that counts. Equal values of
    // `exclusives` and `exclusiveDone` mean that each piece of work reported its end.
    void exclusive(std::function<void(VeskCallBack::CallBackFunction)> work) override {
        ++exclusives;
        work([this] { ++exclusiveDone; });
    }
    std::string uploadResult = "0";
    bool pending = false;
    int uploads = 0, cancels = 0, exclusives = 0, exclusiveDone = 0;
    VeskCallBack::CallBackFunction cancelled;
};

// SQLite answers a sound file with the single row "ok". A file that cannot be opened or queried
// gives "<error>", so it cannot pass for a sound one.
std::string integrity(const std::string& path) {
    const auto rows = seed_databases::column(path, "PRAGMA integrity_check");
    return rows.empty() ? "" : rows.front();
}

}  // namespace

TEST(ProblemArchiveName, FourDigitUserIdAndTheMomentOfTheReport) {
    const DateTime at = DateTime::parseExact("2024-05-01 13:45:10", "yyyy-MM-dd HH:mm:ss").value();
    struct Case {
        std::optional<std::string> userId;
        const char* name;
    };
    // The id is padded to four digits but never cut: "12" becomes 0012 and "123456" stays whole.
    // Text that is not a plain number, a negative number, an empty id and an absent one all become
    // 0000.
    for (const Case& c : {Case{"12", "M_0012_2024_05_01_13_45_10.zip"}, Case{"x12", "M_0000_2024_05_01_13_45_10.zip"},
                          Case{std::nullopt, "M_0000_2024_05_01_13_45_10.zip"}, Case{"", "M_0000_2024_05_01_13_45_10.zip"},
                          Case{"-5", "M_0000_2024_05_01_13_45_10.zip"}, Case{"123456", "M_123456_2024_05_01_13_45_10.zip"}})
        EXPECT_EQ(UnDestoryWrapper::ProblemArchiveName(c.userId, at), c.name) << c.userId.value_or("(absent)");
    EXPECT_EQ(UnDestoryWrapper::ProblemArchiveName(
                  "7", DateTime::parseExact("2024-03-05 14:02:09", "yyyy-MM-dd HH:mm:ss").value()),
              "M_0007_2024_03_05_14_02_09.zip");
}

class TroubleShootTest : public FleetServerHostTest {
protected:
    void SetUp() override {
        FleetServerHostTest::SetUp();
        engine_ = std::make_shared<ResetEngine>();
        setSyncStarter(engine_);
        load("SceneLogin");
        startServer("2024-03-20 10:20:30");
        // A fatal failure in SetUp makes googletest skip the test body, so no test starts on a
        // scene that is still busy.
        ASSERT_TRUE(waitForIdle());
        // These two values come back in the report: id 12 as the "M_0012_" start of the archive
        // name, the account as "create_by".
        AppTool::SetString(std::string(ConstVar::KeyUserId), std::string("12"), true);
        AppTool::SetString(std::string(ConstVar::KeyAccount), std::string("driver1"), true);
        // The local database with one row, and the seed the reset copies in its place.
        dbPath = QorSqliteTool::dbPath();
        fs::create_directories(fs::path(dbPath).parent_path());
        seed_databases::exec(dbPath, "CREATE TABLE marker (name TEXT); INSERT INTO marker VALUES ('local');");
        // cfg.txt names the seed by its path relative to the package folder, so the file written
        // on the next line must lie under the same path.
        writeFile(resources() + "/cfg.txt", "vehicle/vehicleinspection.sqlite");
        writeFile(package() + "/vehicle/vehicleinspection.sqlite", markerDatabase("seed"));
    }
    void TearDown() override {
        // The engine double and both flags are shared beyond the fixture. Left set, they would
        // make the next test start in the middle of a synchronisation or a reset.
        setSyncStarter(nullptr);
        QorVar::isAsyncing = false;
        QorVar::_isResetingAsyncing = false;
        FleetServerHostTest::TearDown();
    }

    // Null while the dialog is not open, which the tests use to check that it has closed or never
    // appeared.
    TextEdit* editor() {
        platform::Node* node = openDialog(std::string(ConstVar::ViewNameTextEdit));
        return node ? node->getComponent<TextEdit>() : nullptr;
    }
    MessageBox* confirmBox() {
        platform::Node* node = openDialog(MessageBox::GetViewName(0));
        return node ? node->getComponent<MessageBox>() : nullptr;
    }
    // Fills in the text and calls the save handler directly. A missing editor fails the test but
    // leaves only this helper.
    void send(const std::string& text) {
        TextEdit* edit = editor();
        ASSERT_NE(edit, nullptr);
        edit->TextInputField->setText(text);
        edit->__eve_save();
    }
    // Besides "local" and "seed" this can give "" for an empty table and "<error>" when the file
    // or the table is missing. The query opens without creating, so looking never makes a
    // database.
    std::string marker() {
        const auto rows = seed_databases::column(dbPath, "SELECT name FROM marker");
        return rows.empty() ? "" : rows.front();
    }
    // Runs until the spinner is gone and nothing is left running.
    bool settle() {
        // Workers, queued main-thread actions and the spinner count must all be done. The frame
        // engine need not be idle while the confirm box is open, so a wait that ends at the box
        // does not time out. engine() here is not the double in engine_.
        return runUntil([this] {
            return UnDestoryWrapper::_loadingCount == 0 && platform::workers().idle() &&
                   platform::pendingMainThreadActions() == 0 && (engine().idle() || confirmBox() != nullptr);
        });
    }

    std::shared_ptr<ResetEngine> engine_;
    std::string dbPath;
};

TEST_F(TroubleShootTest, SendsTheReportAndAnArchiveOfTodaysLogAndASoundDatabaseCopy) {
    // The usual umask: the copies must ask for their own mode.
    const test_support::ScopedUmask umask(022);
    host().TroubleShoot();
    step().frames(1);
    TextEdit* edit = editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Title->text(), "Upload diagnostic data: please write a description of the problem.");
    EXPECT_EQ(edit->SaveTitle->text(), "Send");

    // An empty description keeps the editor open and sends nothing.
    send("");
    EXPECT_NE(editor(), nullptr);
    EXPECT_EQ(toastText(), "Upload diagnostic data description can not be null");

    send("The trailer list stays empty");
    EXPECT_EQ(editor(), nullptr);
    // The box asking for the reset appears only after the upload has gone through; the test leaves
    // it unanswered, so the local database stays in place.
    ASSERT_TRUE(runUntil([this] { return confirmBox() != nullptr; }));
    EXPECT_EQ(toastText(), "Upload successfully completed.");
    EXPECT_EQ(confirmBox()->MessageText->text(),
              "App storage will be reset.  Any data stored locally that has not been sent to the server may be lost.  "
              "Please click on “OK” to continue.");
    ASSERT_TRUE(settle());
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);

    const auto posts = model().posts("addproblem");
    ASSERT_EQ(posts.size(), 1u);
    const auto problem = boost::json::parse(posts.front().body).as_object();
    EXPECT_EQ(problem.at("description").as_string(), "The trailer list stays empty");
    EXPECT_EQ(problem.at("create_by").as_string(), "driver1");
    EXPECT_EQ(problem.at("status").to_number<int>(), 0);
    EXPECT_EQ(problem.at("local_status").to_number<int>(), 1);
    const std::string name(problem.at("attachment").as_string());
    EXPECT_EQ(name.rfind("M_0012_", 0), 0u) << name;

    // The archive on the server: exactly today's log and a database that passes its check.
    const auto archives = model().fileNames(fleet::FileKind::ProblemArchive);
    ASSERT_EQ(archives.size(), 1u);
    // Read back from the server's store, so the checks below cover what arrived and not what was
    // packed locally.
    const std::optional<std::string> bytes = model().file(fleet::FileKind::ProblemArchive, archives.front());
    ASSERT_TRUE(bytes);
    const std::string unpacked = data() + "/unpacked";
    writeFile(data() + "/received.zip", *bytes);
    ASSERT_TRUE(ZipTool::UnZip(data() + "/received.zip", unpacked, "", std::string()));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(unpacked)) entries.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order. Sorted, the log comes first because its name
    // starts with a digit.
    std::sort(entries.begin(), entries.end());
    const std::string logName = DateTime::now().format("yyyy_MM_dd") + ".log";
    EXPECT_EQ(entries, (std::vector<std::string>{logName, "vehicleinspection.sqlite"}));
    EXPECT_EQ(integrity(unpacked + "/vehicleinspection.sqlite"), "ok");
    // The row shows that the copy carries the local data; the integrity check alone would also
    // pass for an empty database.
    EXPECT_EQ(seed_databases::column(unpacked + "/vehicleinspection.sqlite", "SELECT name FROM marker"),
              std::vector<std::string>{"local"});
    // The copy of the database and its archive hold what the user did: theirs alone.
    EXPECT_EQ(test_support::modeOf(data() + "/temp/vehicleinspection.sqlite"), "0600");
    EXPECT_EQ(test_support::modeOf(data() + "/upload/" + name), "0600");
}

TEST_F(TroubleShootTest, StopsBeforeTheDescriptionWhenOfflineOrShortOfSpace) {
    struct Case {
        bool online;
        int64_t freeMb;
        const char* toast;  // "" none: the editor opens
    };
    // The first case has plenty of space, so only the missing network stops it. 99 against 100
    // pins the limit: 100 MB is enough. A value of -1 does not block the report either.
    for (const Case& c : {Case{false, 500, "The current operation requires Internet."},
                          Case{true, 99, "Phone storage is full, please free up space in the phone."},
                          Case{true, 100, ""}, Case{true, -1, ""}}) {
        SCOPED_TRACE(std::to_string(c.freeMb) + (c.online ? " online" : " offline"));
        platform::setReachability(c.online ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                                           : platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
        fakes_.native->freeMb = c.freeMb;
        host().TroubleShoot();
        step().frames(1);
        // An empty toast text marks the cases that get through, so the editor must be open in
        // exactly those.
        EXPECT_EQ(editor() != nullptr, !*c.toast);
        if (*c.toast) {
            EXPECT_EQ(toastText(), c.toast);
        }
        // Closes the editor and blanks the toast, so that the next case cannot pass on what this
        // one left behind.
        if (TextEdit* edit = editor()) edit->node().setActive(false);
        host().alert("");
        step().frames(1);
    }
    EXPECT_TRUE(model().posts("addproblem").empty());
}

TEST_F(TroubleShootTest, CancelsARunningSynchronisationBeforeAskingForTheDescription) {
    // With this flag set the tool has to cancel first: the cancel is requested once, the resetting
    // flag goes up, and no editor opens until the clean-up callback has run.
    QorVar::isAsyncing = true;
    host().TroubleShoot();
    step().frames(1);
    EXPECT_EQ(engine_->cancels, 1);
    EXPECT_TRUE(QorVar::_isResetingAsyncing);
    EXPECT_EQ(editor(), nullptr);
    // The order matters: the running flag is lowered before the callback, as the flow that
    // continues there must find the synchronisation ended.
    QorVar::isAsyncing = false;
    engine_->cancelled();  // the cancel's clean-up has reached the main thread
    step().frames(1);
    EXPECT_NE(editor(), nullptr);
}

TEST_F(TroubleShootTest, ARefusedReportOrAnArchiveThatCannotBeMadeSendsNoArchive) {
    struct Case {
        const char* what;
        std::function<void(fleet::FleetServer&, const std::string& db)> arrange;
        const char* toast;
    };
    // One failure per stage: the report itself, the local copy, and the archive upload after an
    // accepted report. The two server failures share a toast that advises a better connection; the
    // local one has a shorter text without that advice.
    const Case cases[] = {
        {"report refused",
         [](fleet::FleetServer& s, const std::string&) { s.faults().script("addproblem", fleet::Fault::httpStatus(500)); },
         "Upload diagnostic data failed.  Please move to a place with strong Internet connection and re-try the "
         "troubleshooting steps."},
        {"no database", [](fleet::FleetServer&, const std::string& db) { fs::remove(db); }, "Upload diagnostic data failed."},
        {"archive upload refused",
         [](fleet::FleetServer& s, const std::string&) { s.faults().script("postproblemattachdata", fleet::Fault::httpStatus(500)); },
         "Upload diagnostic data failed.  Please move to a place with strong Internet connection and re-try the "
         "troubleshooting steps."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the upload starts, as the scripted fault or the removed file is met
        // during it.
        c.arrange(server(), dbPath);
        host().TroubleShoot();
        step().frames(1);
        send("Photos do not upload");
        ASSERT_TRUE(runUntil([this, &c] { return toastText() == c.toast; }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
        // No offer to reset after a failed upload: the local data has not reached the server.
        EXPECT_EQ(confirmBox(), nullptr);
        EXPECT_TRUE(model().fileNames(fleet::FileKind::ProblemArchive).empty());
        // A copy or pack failure leaves neither the copies nor an archive behind.
        if (std::string(c.what) == "no database") {
            EXPECT_FALSE(fs::exists(data() + "/temp"));
            EXPECT_TRUE(fs::is_empty(data() + "/upload"));
        }
        // The first and last cases expect the same text, so a toast left standing would end the
        // wait above too early.
        host().alert("");
        // Creates the file again after the case that removed it, for the archive case that
        // follows. IF NOT EXISTS makes it harmless after the others.
        seed_databases::exec(dbPath, "CREATE TABLE IF NOT EXISTS marker (name TEXT);");
    }
}

TEST_F(TroubleShootTest, TheResetReplacesTheDatabaseOnlyWhenNothingIsLeftToSend) {
    struct Case {
        std::string uploadResult;
        bool pending;
        std::string toast;  // right after the upload step; "" when the reset goes on
    };
    // Result code, rows still pending, expected toast. Only "0" and "5" let the reset go on, and
    // then only with nothing pending; with pending rows both stop at the kept-data tip. Each other
    // code, "9" among them, stops with its own message.
    const Case cases[] = {
        {"1", false, "Synchronization failed due to network issues."},
        {"2", false, "Synchronization failed due to permission issues."},
        {"3", false, "Synchronization failed due to program error."},
        {"4", false, "Data synchronization will not run due to network unreachable."},
        {"9", false, "Synchronization failed due to unknown error."},
        {"0", true, std::string(ConstVar::ResetKeptDataTip)},
        {"5", true, std::string(ConstVar::ResetKeptDataTip)},
        {"0", false, ""},
        {"5", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uploadResult + (c.pending ? " with rows pending" : ""));
        // Puts the "local" row back, since a completed reset leaves the seed in place: the last
        // case follows one that ended with "seed". It works on either file because both have the
        // marker table.
        seed_databases::exec(dbPath, "DELETE FROM marker; INSERT INTO marker VALUES ('local');");
        store_->remove("LastAsyncTime");
        engine_->uploadResult = c.uploadResult;
        engine_->pending = c.pending;
        engine_->runs.clear();
        host().resetLocalData();
        step().frames(1);
        ASSERT_NE(confirmBox(), nullptr);
        // Presses the confirm button through its handler; the upload step starts only after this.
        confirmBox()->_saveBtnCkick(confirmBox()->SaveBtn);
        // The spinner count is also 0 before anything has started, so the upload counter is needed
        // to show that the step really ran.
        ASSERT_TRUE(runUntil([&] { return UnDestoryWrapper::_loadingCount == 0 && engine_->uploads > 0; }));
        step().frames(3);
        if (!c.toast.empty()) {
            EXPECT_EQ(toastText(), c.toast);
            EXPECT_EQ(marker(), "local");  // every row kept
            EXPECT_TRUE(engine_->runs.empty());
            // Result "0" records a synchronisation time even when pending rows then stop the
            // reset. "5" and the failures record none.
            EXPECT_EQ(store_->has("LastAsyncTime"), c.uploadResult == "0");
        } else {
            // The full run starts after the seed has been copied, so by now the marker already
            // reads "seed".
            ASSERT_TRUE(runUntil([&] { return !engine_->runs.empty(); }));
            EXPECT_EQ(marker(), "seed");
            // Exactly one full run, started with true. A second run would add another element and
            // fail the comparison.
            EXPECT_EQ(engine_->runs, std::vector<bool>{true});
            EXPECT_EQ(engine_->exclusiveDone, engine_->exclusives);
            EXPECT_FALSE(store_->has("LastAsyncTime"));  // the seed's copy clears the synchronised state
            // The success message waits for the full run: it appears once the double has answered
            // that run with "0".
            engine_->answer("0");
            step().frames(1);
            EXPECT_EQ(toastText(), "Clear local data success");
        }
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
        host().alert("");
        // Reset for the wait above; a count kept from this case would let the next one pass it
        // before its own upload.
        engine_->uploads = 0;
    }
}

TEST_F(TroubleShootTest, AResetWhoseSeedCopyLeavesNoDatabaseSaysSo) {
    // With the packaged seed gone the copy has no source. Result "5" with nothing pending still
    // lets the reset go on to that step, and this entry point shows no confirm box.
    fs::remove(package() + "/vehicle/vehicleinspection.sqlite");
    engine_->uploadResult = "5";
    host().resetLocalDataNoTips();
    ASSERT_TRUE(runUntil([this] { return toastText() == ConstVar::ClearLocalDataFailedTip; }));
    // The old database is gone by the time the copy fails, so the failure tip is shown and no full
    // run starts.
    EXPECT_FALSE(fs::exists(dbPath));
    EXPECT_TRUE(engine_->runs.empty());
    // The exclusive work reports its end on the failure path too, and the spinner count returns to
    // 0.
    EXPECT_EQ(engine_->exclusiveDone, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}
