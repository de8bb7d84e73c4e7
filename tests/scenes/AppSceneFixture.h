#pragma once
// The scene tests' kit: the app as it runs, on the test clock, against the stand-in fleet
// server with its demo fleet.
//
// SetUp gives a fresh data folder, the app's own resources (Scenes, Game2D, QOR of the source
// tree) and a package folder with the seed database, the device doubles (FakePlatform), the
// app's component types, the persistent host, and the stand-in server over HTTPS on loopback
// with the demo fleet (its clock at kServerTime), the app pointed at it as its local test
// server and synchronising through it. No scene is loaded: a test signs in (signIn) or opens
// the scene it is about (openScene) first. Frames are driven by the test clock; whatever waits
// on the network or a worker is waited for with frames bounded in real time (runUntil).
//
// TearDown waits for the app to come to rest and checks that the spinner counts no wait.
//
//     TEST_F(AppSceneFixture, SignsIn) {
//         signIn();
//         EXPECT_EQ(activeScene(), "SceneIndex");
//         ui().tap("SyncBtn");
//         ...
//     }
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppComponents.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "fleet-server/DemoData.h"
#include "host/FleetServerHostTest.h"
#include "host/SceneBase.h"
#include "host/SceneManagerTool.h"
#include "host/SceneOpening.h"
#include "host/SeedDatabases.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"
#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "platform/ui/UiDriver.h"
#include "sync/SyncRuns.h"
#include "sync/SyncState.h"
#include "widgets/MessageBox.h"
#include "widgets/ShownDialogs.h"

class AppSceneFixture : public host_fixture::FleetServerHostTest {
protected:
    static constexpr const char* kServerTime = "2024-03-20 10:20:30";
    // The demo drivers' password (tools/fleet-server/demo/fleet.json).
    static constexpr const char* kDemoPassword = "driver123";

    void SetUp() override {
        PersistentHostTest::SetUp();
        sync_test::resetSyncState();
        namespace fs = std::filesystem;
        // The app's own screens, over the plain stand-ins the host fixture puts in.
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "resources" / "Scenes", resources() + "/Scenes",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The package: the seed database as the build makes it, and the two schedule documents.
        writeFile(package() + "/vehicle/vehicleinspection.sqlite", seed_databases::schemaSeed());
        for (const char* schedule : {"1", "2"})
            writeFile(package() + "/pdf/Standard_13_Schedule" + std::string(schedule) + "_March_2009.pdf",
                      "%PDF-1.4\n%%EOF\n");
        RegisterAppComponents();

        // The host, as the first scene's wake makes it, then the server it talks to.
        engine();
        if (!QorVar::unDestoryWrapper) {
            QorVar::unDestoryWrapper = UnDestoryWrapper::Instance();
            ASSERT_NE(QorVar::unDestoryWrapper, nullptr) << "the host could not be made";
            QorVar::unDestoryWrapper->Init();
        }
        startServer(kServerTime, [](fleet::FleetModel& model) { fleet::seedDemoFleet(model); });
        api().InstallAsSyncStarter();
        // The host's check of the local network asks the server every 30 s of the test clock;
        // here it always reaches, so it uses up no fault a test scripts for an endpoint. A test
        // of that check sets its own.
        UnDestoryWrapper::serverProbe = [](std::string, std::shared_ptr<bool> reached) { return probeReached(reached); };
        ui_ = std::make_unique<platform::ui::UiDriver>(step());
    }

    void TearDown() override {
        // The app comes to rest first: a sync or a worker still running would write into the
        // next test, and the spinner is only meaningful once nothing waits any more.
        const bool rested = waitForIdle();
        EXPECT_TRUE(rested) << "the app did not come to rest";
        {
            std::lock_guard lock(UnDestoryWrapper::lockLoading);
            EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0) << "the spinner still counts waits at the end";
        }
        ui_.reset();
        if (QorSqliteTool::_sqliteHelper) QorSqliteTool::_sqliteHelper->CloseConnection();
        QorSqliteTool::_sqliteHelper.reset();
        sync_test::resetSyncState();
        QorVar::isFromCheckOut = false;
        QorVar::shouldCheckinitPassword = false;
        FleetServerHostTest::TearDown();
    }

    platform::ui::UiDriver& ui() { return *ui_; }

    // ---- Scenes

    std::string activeScene() { return engine().activeSceneName(); }
    // The host's current screen, or null.
    SceneBase* currentScene() {
        UnDestoryWrapper* h = QorVar::unDestoryWrapper;
        return h ? dynamic_cast<SceneBase*>(h->CurrentScene.get()) : nullptr;
    }
    template <class T>
    T* currentSceneAs() {
        return dynamic_cast<T*>(currentScene());
    }

    // Navigates to the scene as the app does, with these navigation parameters (what it
    // receives), and runs frames until it is in place, its InitEnd has run and the app is idle.
    // The same as the scenario step `open-scene`.
    bool openScene(const std::string& name, const SceneData::Params& params = {},
                   std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        std::string error;
        const bool opened = SceneOpening::OpenScene(step(), name, params, error, limit);
        EXPECT_TRUE(opened) << error;
        return opened;
    }

    // Starts the same navigation without waiting (the scene may go on elsewhere by itself).
    void navigate(const std::string& name, const SceneData::Params& params = {}) { SceneOpening::Navigate(name, params); }
    // Runs frames until `name` is the current scene, its InitEnd has run and the app has been
    // idle for two frames in a row; false (added to the test) after the limit.
    bool waitForScene(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        int resting = 0;
        const bool reached = runUntil(
            [this, &name, &resting] {
                SceneBase* scene = currentScene();
                resting = activeScene() == name && scene && scene->InitEndRan() && engine().idle() ? resting + 1 : 0;
                return resting == 2;
            },
            limit);
        EXPECT_TRUE(reached) << "not resting on " << name << "; on " << activeScene() << ", toast \"" << toast() << "\"";
        return reached;
    }

    // ---- Signing in

    // Signs in as a user does, up to the main menu with its opening synchronisation done: the
    // login scene, the account and password typed, Login. False (with the reason added to the
    // test) when the menu did not come.
    bool signIn(const std::string& account = "driver1", const std::string& password = kDemoPassword) {
        if (activeScene() != "SceneLogin" && !openScene("SceneLogin")) return false;
        ui().type("AccountInput", account);
        ui().type("PasswordInput", password);
        ui().tap("LoginBtn");
        return waitForScene("SceneIndex");
    }

    // The state a sign-in leaves, made without the login scene: the seed copy (the login
    // scene opened), the user stored as a network sign-in stores it, the first full
    // synchronisation through the server API, then the main menu opened. For tests of other
    // screens that need a signed-in user and data, and for the sign-in's own tests to compare.
    bool signedInDirectly(const std::string& account = "driver1", const std::string& password = kDemoPassword) {
        if (!openScene("SceneLogin")) return false;
        const auto row = model().findRow("t_user", "faccount", account);
        EXPECT_TRUE(row.has_value()) << "the demo fleet has no user " << account;
        if (!row) return false;
        storeSignedInUser(std::to_string((*row)["fid"].get<long long>()), account,
                          (*row)["flast_name"].get<std::string>() + "," + (*row)["ffirst_name"].get<std::string>(),
                          password);
        AppTool::SetString(std::string(ConstVar::KeyLastLoginTime), DateTime::now().format("yyyy-MM-dd HH:mm:ss"));
        const std::string result = fullSync(true);
        EXPECT_EQ(result, "0") << "the first synchronisation";
        if (result != "0") return false;
        AppTool::SetInt(std::string(ConstVar::KeyIsAsync), 1);
        return openScene("SceneIndex");
    }

    // The signed-in user as the login scene stores it (SceneBase::addGlobalAccount's keys).
    static void storeSignedInUser(const std::string& userId, const std::string& account, const std::string& userName,
                                  const std::string& password) {
        AppTool::SetString(std::string(ConstVar::KeyUserId), userId, true);
        AppTool::SetString(std::string(ConstVar::KeyAccount), account, true);
        AppTool::SetString(std::string(ConstVar::KeyPassword), password, true);
        AppTool::SetString(std::string(ConstVar::KeyUserName), userName, true);
    }

    // A synchronisation through the server API as the screens start it, awaited (bounded in
    // real time) until its one result has come and nothing runs any more; its result code.
    std::string fullSync(bool autoall = false, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto results = std::make_shared<std::vector<std::string>>();
        api().OnSynchronizeFromBack(autoall, [results](std::any r) {
            const auto* text = std::any_cast<std::string>(&r);
            results->push_back(text ? *text : "(no text)");
        });
        EXPECT_TRUE(runUntil([&] { return !results->empty() && !SyncRuns::instance()->busy(); }, limit))
            << "no result within " << limit.count() << " s";
        EXPECT_TRUE(waitForIdle());
        return results->empty() ? "" : results->front();
    }

    // ---- What the screen shows

    // The text of the toast showing now (the last one when several are), or "".
    std::string toast() {
        const auto shown = ShownDialogs::Toasts();
        return shown.empty() ? "" : shown.back();
    }
    // Runs frames until a toast with this text shows, for at most `limit` of real time; false
    // (added to the test, with what showed instead) when none did.
    bool toastShows(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto shows = [&text] {
            const auto shown = ShownDialogs::Toasts();
            return std::find(shown.begin(), shown.end(), text) != shown.end();
        };
        const bool shown = runUntil(shows, limit);
        EXPECT_TRUE(shown) << "no toast \"" << text << "\"; showing: \"" << toast() << "\"";
        return shown;
    }
    // Runs frames until no toast shows (a toast lasts a moment of the test clock).
    bool waitForNoToast(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return runUntil([this] { return toast().empty(); }, limit);
    }
    // Frames until the app has been idle for two frames in a row (what the last piece of work
    // changed, the spinner it let go, is then on screen); false after the limit.
    bool waitForIdle(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        int resting = 0;
        return runUntil(
            [this, &resting] {
                resting = engine().idle() ? resting + 1 : 0;
                return resting == 2;
            },
            limit);
    }
    // Runs frames until a toast shows, for at most `limit` of real time; its text or "".
    std::string waitForToast(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        runUntil([this] { return !toast().empty(); }, limit);
        return toast();
    }
    // The text of the message box in front (the last one opened), or "".
    std::string boxMessage() {
        std::string text;
        for (platform::Node* root : engine().roots())
            for (MessageBox* box : root->getComponentsInChildren<MessageBox>())
                if (box->IsAlert() && box->MessageText) text = box->MessageText->plainText();
        return text;
    }
    // Taps that button of the message box in front (as a user would: through the hit test);
    // false with the reason added to the test when there is no such button.
    bool answerBox(const std::string& buttonText) {
        std::string found;
        platform::Node* button = ShownDialogs::MessageBoxButton(buttonText, found);
        EXPECT_NE(button, nullptr) << found;
        if (!button) return false;
        ui().tap(*button);
        return true;
    }
    int spinnerCount() {
        std::lock_guard lock(UnDestoryWrapper::lockLoading);
        return UnDestoryWrapper::_loadingCount;
    }

    // ---- Data

    // Every row of a query on the app's database, each column as text ("NULL" for null); one
    // row {"<error: ...>"} when it cannot run. Read-only.
    std::vector<std::vector<std::string>> sql(const std::string& query) {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(QorSqliteTool::dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            rows.push_back({std::string("<error: ") + (db ? sqlite3_errmsg(db) : "no database") + ">"});
            sqlite3_close(db);
            return rows;
        }
        sqlite3_busy_timeout(db, 10000);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(text ? text : "NULL");
            }
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) rows = {{std::string("<error: ") + sqlite3_errmsg(db) + ">"}};
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
    // The first column of the first row, or "" when there is none.
    std::string sqlValue(const std::string& query) {
        const auto rows = sql(query);
        return rows.empty() || rows.front().empty() ? "" : rows.front().front();
    }

    // ---- The device

    void offline() {
        platform::setReachability(platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
    }
    void online() {
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        AppTool::RefreshNetConnectionStatus();
    }

private:
    static platform::Routine probeReached(std::shared_ptr<bool> reached) {
        *reached = true;
        co_return;
    }

    std::unique_ptr<platform::ui::UiDriver> ui_;
};
