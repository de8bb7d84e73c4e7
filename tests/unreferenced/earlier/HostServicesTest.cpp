// The earlier product's host members: the account-service calls, the heartbeat, the backup
// countdown and the backup, the log GET, the packaged-file copy, the window check and the 2-D
// area's size.
#include <mutex>

#include "platform/ui/RectTransform.h"

#include "unreferenced/earlier/EarlierTestSupport.h"

using earlier_fixture::AccountService;
using earlier_fixture::EarlierHostTest;
using Fault = AccountService::Fault;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPhone = "0412555019";
constexpr const char* kCode = "493817";
constexpr const char* kToken = "tok-5f1c9a7e";

struct Replies {
    int successes = 0;
    int failures = 0;
    bool failureHadRequest = false;
};

}  // namespace

class HostServicesTest : public EarlierHostTest {
protected:
    VeskCallBack::CallBackByOneObj onSuccess() {
        return [this](std::any) { ++replies_.successes; };
    }
    VeskCallBack::CallBackByOneObj onFailure() {
        return [this](std::any request) {
            ++replies_.failures;
            replies_.failureHadRequest = request.has_value();
        };
    }
    // Every call of the service once.
    void callAll(const std::string& token) {
        host().SendMeassageCode(kPhone, onSuccess(), onFailure());
        host().Login(kPhone, kCode, onSuccess(), onFailure());
        host().CheckNewVersion(onSuccess(), onFailure());
        host().startRoutine(host().PostHeartBeat(token, onSuccess(), onFailure()));
    }
    std::string backupPath() const { return data() + "/data/Varnu-Sqlite.db"; }
    void writeDatabase(const std::string& bytes) { writeFile(backupPath(), bytes); }
    bool backupEnded() { return !host()._backupRunning; }

    Replies replies_;
};

TEST_F(HostServicesTest, AccountCallsPostTheirFormsAndNeverLogTheSecrets) {
    platform::setConsoleEcho(true);
    ::testing::internal::CaptureStderr();
    callAll(kToken);
    ASSERT_TRUE(runUntil([&] { return replies_.successes == 4; }));
    const std::string console = ::testing::internal::GetCapturedStderr();
    platform::setConsoleEcho(false);

    std::map<std::string, std::map<std::string, std::string>> byPath;
    for (const auto& r : service().requests()) byPath[r.path] = r.fields;
    const std::map<std::string, std::map<std::string, std::string>> expected{
        {"/api/public/send_code.json", {{"phone", kPhone}}},
        {"/api/public/login.json", {{"phone", kPhone}, {"code", kCode}}},
        {"/update/api/public/login.json", {}},
        {"/api/user/heartbeat.json", {{"token", kToken}}},
    };
    EXPECT_EQ(byPath, expected);
    EXPECT_EQ(replies_.failures, 0);
    const std::string log = logText();
    EXPECT_NE(log.find("Post===>" + service().accountBase() + "/public/send_code.json"), std::string::npos);
    EXPECT_NE(log.find("Post===>" + service().updateBase() + "/public/login.json"), std::string::npos);
    for (const char* secret : {kPhone, kCode, kToken}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(console.find(secret), std::string::npos) << secret;
    }
}

TEST_F(HostServicesTest, CallsSendNothingWithoutAnHttpsServiceOrAToken) {
    struct Case {
        const char* name;
        std::string account, update, token;
        int failures;  // of the four calls
    };
    const std::string httpAccount = "http://127.0.0.1:1/api";
    const Case cases[] = {
        {"service off", "", "", kToken, 4},
        {"plain http", httpAccount, "http://127.0.0.1:1/update/api", kToken, 4},
        {"heartbeat without token", service().accountBase(), "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replies_ = {};
        AppConfig::setEarlierProduct(c.account, c.update);
        const std::size_t before = service().count();
        callAll(c.token);
        if (c.failures < 4) {
            // The account calls of a configured service go out; the others fail at once.
            ASSERT_TRUE(runUntil([&] { return replies_.successes + replies_.failures == 4; }));
            EXPECT_EQ(service().count(), before + 2);
        } else {
            step().frames(2);
            runFor(std::chrono::milliseconds(50));
            EXPECT_EQ(service().count(), before);
        }
        EXPECT_EQ(replies_.failures, c.failures);
        EXPECT_FALSE(replies_.failureHadRequest);
    }
    EXPECT_NE(logText().find("the account service is not configured; nothing sent"), std::string::npos);
    EXPECT_NE(logText().find("not https://; nothing sent"), std::string::npos);
    EXPECT_NE(logText().find("PostHeartBeat: no token; nothing sent"), std::string::npos);

    // The log GET and the backup alike.
    host().LoginToken = kToken;
    writeDatabase("db");
    AppConfig::setEarlierProduct("", "");
    host().startRoutine(host()._uploadLogData(service().origin() + "/api/log"));
    host().startRoutine(host().BackUpSqliteData());
    AppConfig::setEarlierProduct(service().accountBase(), service().updateBase());
    host().startRoutine(host()._uploadLogData("http://127.0.0.1:1/api/log"));
    host().LoginToken.clear();
    host().startRoutine(host().BackUpSqliteData());
    step().frames(3);
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(service().count(), 2u);
    EXPECT_FALSE(host()._backupRunning);
}

TEST_F(HostServicesTest, HeartbeatResultIsLoggedByItsStatus) {
    struct Case {
        std::optional<Fault> fault;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "获取心跳成功"},
        {Fault::Refused, "获取心跳失败，失败原因：token expired"},
        {Fault::NoStatus, "_heartBeatCallback: the reply is no JSON object with a status"},
        {Fault::NotJson, "_heartBeatCallback: the reply is no JSON object with a status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.fault) service().fail(*c.fault);
        bool done = false;
        auto result = [&](std::any request) {
            host()._heartBeatCallback(request);
            done = true;
        };
        host().startRoutine(host().PostHeartBeat(kToken, result, onFailure()));
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_NE(logText().find(c.line), std::string::npos);
    }
    // A failed request logs nothing of a result; a value that is no request is an error.
    service().fail(Fault::HttpError);
    bool failed = false;
    const std::string before = logText();
    host().startRoutine(host().PostHeartBeat(kToken, onSuccess(), [&](std::any request) {
        host()._heartBeatCallback(request);
        failed = true;
    }));
    ASSERT_TRUE(runUntil([&] { return failed; }));
    EXPECT_EQ(count(logText(), "获取心跳"), count(before, "获取心跳"));
    host()._heartBeatCallback(std::any(42));
    EXPECT_NE(logText().find("_heartBeatCallback: no finished request"), std::string::npos);
}

TEST_F(HostServicesTest, BackupStartsAfter7200SecondsOfFixedStepsWithTheKeyAndUploadsTheCopy) {
    const std::string database = std::string("SQLite format 3\0", 16) + std::string(5000, '\x5a');
    writeDatabase(database);
    host().LoginToken = kToken;
    store_->set("LoginTokenKey", "present");

    // 7200 s are 360,000 steps of 0.02 s.
    for (int i = 0; i < 359'999; ++i) host()._update_sqilte_file();
    EXPECT_FALSE(host()._backupRunning);
    EXPECT_NEAR(host()._sqliteInterval, 0.02, 1e-6);
    host()._update_sqilte_file();
    EXPECT_TRUE(host()._backupRunning);
    EXPECT_EQ(host()._sqliteInterval, 7200);

    ASSERT_TRUE(runUntil([&] { return backupEnded(); }));
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/user/data_bak.json");
    EXPECT_EQ(requests[0].fileField, "bak_file");
    EXPECT_EQ(requests[0].fileName, "Varnu-Sqlite.db");
    EXPECT_EQ(requests[0].fileContent, database);
    const std::map<std::string, std::string> fields{{"bal_type", "0"}, {"token", kToken}};
    EXPECT_EQ(requests[0].fields, fields);
    EXPECT_FALSE(fs::exists(backupPath() + "_backup"));
    EXPECT_NE(logText().find("备份数据完成"), std::string::npos);
    EXPECT_EQ(logText().find(kToken), std::string::npos);

    // Without the key the countdown stays at its start.
    for (int i = 0; i < 100; ++i) host()._update_sqilte_file();
    EXPECT_NEAR(host()._sqliteInterval, 7198, 1e-6);
    store_->remove("LoginTokenKey");
    host()._update_sqilte_file();
    EXPECT_EQ(host()._sqliteInterval, 7200);
}

TEST_F(HostServicesTest, CountdownStartsNoBackupWithoutATokenOrAService) {
    writeDatabase("db");
    store_->set("LoginTokenKey", "present");
    for (const bool withToken : {false, true}) {
        host().LoginToken = withToken ? kToken : "";
        AppConfig::setEarlierProduct(withToken ? "" : service().accountBase(), "");
        host()._sqliteInterval = 0.02;
        host()._update_sqilte_file();
        EXPECT_FALSE(host()._backupRunning);
        EXPECT_EQ(host()._sqliteInterval, 7200);
    }
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(service().count(), 0u);
    EXPECT_NE(logText().find("_update_sqilte_file: no token; no backup"), std::string::npos);
}

TEST_F(HostServicesTest, BackupCopyIsGoneAfterEveryOutcomeAndTheLockIsFreeWhileWaiting) {
    writeDatabase("database bytes");
    host().LoginToken = kToken;
    // 60 s become 0.6 s; the slow reply comes after 2 s.
    WebRequest::setTimeoutScale(0.01);
    struct Case {
        std::optional<Fault> fault;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "备份数据完成"},
        {Fault::Refused, "备份数据失败，失败原因：token expired"},
        {Fault::NoStatus, "BackUpSqliteData: the reply is no JSON object with a status"},
        {Fault::HttpError, "备份数据失败，失败原因："},
        {Fault::Slow, "备份数据失败，失败原因："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.fault) service().fail(*c.fault);
        const std::size_t before = service().count();
        const int linesBefore = count(logText(), c.line);
        host().startRoutine(host().BackUpSqliteData());
        ASSERT_TRUE(runUntil([&] { return service().count() == before + 1; }));
        if (!backupEnded()) {
            // Waiting for the reply: the copy is there, the lock is not held, a second backup
            // does not start.
            EXPECT_TRUE(fs::exists(backupPath() + "_backup"));
            std::unique_lock lock(UnDestoryWrapper::LockSqlObj, std::try_to_lock);
            EXPECT_TRUE(lock.owns_lock());
            lock = {};
            host().startRoutine(host().BackUpSqliteData());
        }
        ASSERT_TRUE(runUntil([&] { return backupEnded(); }));
        EXPECT_FALSE(fs::exists(backupPath() + "_backup"));
        EXPECT_EQ(count(logText(), c.line), linesBefore + 1);
        EXPECT_EQ(service().count(), before + 1);
    }
    EXPECT_EQ(readFile(backupPath()), "database bytes");
}

TEST_F(HostServicesTest, BackupOfAMissingDatabaseSendsNothing) {
    host().LoginToken = kToken;
    host().startRoutine(host().BackUpSqliteData());
    step().frames(2);
    EXPECT_TRUE(backupEnded());
    EXPECT_EQ(service().count(), 0u);
    EXPECT_NE(logText().find("BackUpSqliteData: the database file cannot be copied"), std::string::npos);
}

TEST_F(HostServicesTest, LogGetReachesTheServiceOverHttps) {
    host().startRoutine(host()._uploadLogData(service().origin() + "/api/log"));
    ASSERT_TRUE(runUntil([&] { return service().count() == 1; }));
    EXPECT_EQ(service().requests()[0].method, "GET");
    EXPECT_EQ(service().requests()[0].path, "/api/log");
}

TEST_F(HostServicesTest, PackagedFilesAreCopiedWithoutMetaFilesAndWithoutOverwriting) {
    writeFile(package() + "/web/index.html", "<html/>");
    writeFile(package() + "/web/deep/er/app.js", "js");
    writeFile(package() + "/web/index.html.meta", "meta");
    writeFile(package() + "/Icon.META", "meta");
    writeFile(package() + "/web/deep/Style.Meta", "meta");
    writeFile(package() + "/kept.txt", "packaged");
    writeFile(data() + "/kept.txt", "the user's");

    auto handle = host().startRoutine(host().CopyLocalIosData());
    step().frames(3);
    EXPECT_TRUE(handle.finished());
    EXPECT_EQ(readFile(data() + "/web/index.html"), "<html/>");
    EXPECT_EQ(readFile(data() + "/web/deep/er/app.js"), "js");
    EXPECT_EQ(readFile(data() + "/kept.txt"), "the user's");
    for (const char* meta : {"/web/index.html.meta", "/Icon.META", "/web/deep/Style.Meta"})
        EXPECT_FALSE(fs::exists(data() + meta)) << meta;
}

TEST_F(HostServicesTest, WindowCheckRunsOnEveryEleventhStep) {
    platform::screen().setSize(1280, 800);
    platform::screen().setResolutions({{1024, 768, 60}, {1280, 720, 60}});
    host()._model = platform::FullScreenMode::Windowed;
    for (int i = 0; i < 10; ++i) host().ResetSolution();
    EXPECT_EQ(host().StatusText, "");
    EXPECT_EQ(host()._timesDix, 0);
    host().ResetSolution();
    EXPECT_EQ(host().StatusText, "toMin");
    EXPECT_EQ(host()._timesDix, 10);
    EXPECT_TRUE(host().IsLayouting);
    // The countdown stands while the routine runs.
    host().ResetSolution();
    EXPECT_EQ(host()._timesDix, 10);
    step().frames(3);
    EXPECT_FALSE(host().IsLayouting);

    // Nothing before the host's start-up.
    UnDestoryWrapper::_inited = false;
    host().ResetSolution();
    EXPECT_EQ(host()._timesDix, 10);
    UnDestoryWrapper::_inited = true;
}

TEST_F(HostServicesTest, WindowCheckOnA1280By800Screen) {
    using Mode = platform::FullScreenMode;
    struct Case {
        bool isFullScreen;
        Mode model;
        platform::Resolution last;
        std::string status;  // what the check started
    };
    const Case cases[] = {
        {false, Mode::Windowed, {1280, 720, 60}, "toMin"},
        {true, Mode::FullScreenWindow, {1280, 720, 60}, "toFull"},
        {true, Mode::MaximizedWindow, {1280, 720, 60}, "toFull"},
        {false, Mode::ExclusiveFullScreen, {1280, 720, 60}, ""},
        {true, Mode::ExclusiveFullScreen, {1280, 720, 60}, ""},
        {true, Mode::Windowed, {1280, 720, 60}, ""},
        {true, Mode::FullScreenWindow, {1280, 800, 60}, ""},
        {false, Mode::Windowed, {1920, 1080, 60}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.isFullScreen) + " " + std::to_string(static_cast<int>(c.model)) + " " +
                     std::to_string(c.last.width) + "x" + std::to_string(c.last.height));
        platform::screen().setSize(1280, 800);
        platform::screen().setResolutions({{800, 600, 60}, c.last});
        platform::screen().setFullScreenMode(Mode::FullScreenWindow);
        platform::screen().setFullScreen(false);
        host().StatusText.clear();
        host()._isFullScreen = c.isFullScreen;
        host()._model = c.model;
        host().ResetWindow();
        EXPECT_EQ(host().StatusText, c.status);
        EXPECT_EQ(host().IsLayouting, !c.status.empty());
        step().frames(3);
        EXPECT_FALSE(host().IsLayouting);
        // A routine sets the flag by the current mode (FullScreenWindow: on).
        EXPECT_EQ(platform::screen().fullScreen(), !c.status.empty());
    }
}

TEST_F(HostServicesTest, ResolutionsAndTheTwoDimensionalAreaSize) {
    EXPECT_EQ(host().InitResolution(), (platform::Resolution{1080, 1920, 0}));
    platform::screen().setResolutions({{640, 480, 60}, {2560, 1440, 144}});
    EXPECT_EQ(host().InitResolution(), (platform::Resolution{2560, 1440, 144}));

    EXPECT_EQ(host().Game2DWidth(), 0);
    platform::Node& area = platform::createNode("Game2D");
    area.rectTransform().setSizeDelta({799.9f, 480.99f});
    host().Game2D = &area;
    EXPECT_EQ(host().Game2DWidth(), 799);
    EXPECT_EQ(host().Game2DHeight(), 480);
}

TEST_F(HostServicesTest, StartSoftWareLogsAndSendsTheHostToTheBack) {
    host().StartSoftWare();
    EXPECT_EQ(count(logText(), "启动软件=====>"), 1);
    ASSERT_NE(host().GameUiMain, nullptr);
    EXPECT_EQ(host().GameUiMain->localScale().x, 0);
    EXPECT_EQ(host().GameUiMain->siblingIndex(), 0);
}
