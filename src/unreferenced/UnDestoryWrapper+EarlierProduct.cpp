// The host's members from the earlier product: its account service, the database backup to it,
// the log address GET, the packaged-file copy, the window modes and the 2-D area's size.
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/FileTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/WwwTool.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/PackagedFiles.h"
#include "platform/Paths.h"
#include "platform/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;

// In seconds, two hours: 360000 fixed steps of 0.02 s.
constexpr double kBackupInterval = 7200;
constexpr const char* kTokenKey = "LoginTokenKey";
// Both the database's name in the data folder and the file name given to the upload.
constexpr const char* kBackupFile = "Varnu-Sqlite.db";

void log(const std::string& text, VarnuEnum::LogLevel level) { FileTool::FileLog(text, level); }

// A configured base of the service, https:// only; "" (with a warning naming the call) when the
// service is off or the base is not https.
std::string serviceBase(const std::string& base, const std::string& call) {
    if (base.empty()) {
        log(call + ": the account service is not configured; nothing sent", VarnuEnum::LogLevel::Warn);
        return "";
    }
    if (base.rfind("https://", 0) != 0) {
        log(call + ": the account service's address is not https://; nothing sent", VarnuEnum::LogLevel::Warn);
        return "";
    }
    return base;
}

// Adds the slash itself, so the base should come without a final one and the relative part without
// a leading one.
std::string join(const std::string& base, const std::string& relative) { return base + "/" + relative; }

// Reports a call that was not sent: the callback gets an empty std::any instead of a request, so
// it has to test the content before using it.
void fail(const VeskCallBack::CallBackByOneObj& failure) {
    if (failure) failure(std::any());
}

// The reply's "status" as text and its "msg"; false when the body is no JSON object with a
// "status" key.
bool readStatus(const std::string& body, std::string& status, std::string& msg) {
    // The overload with an error code reports malformed JSON without throwing.
    boost::system::error_code error;
    const boost::json::value reply = boost::json::parse(body, error);
    if (error || !reply.is_object()) return false;
    const boost::json::object& object = reply.as_object();
    const boost::json::value* value = object.if_contains("status");
    if (!value) return false;
    // Strings are taken without quotes and other values as their JSON text, so a status of 0 and
    // one of "0" both compare equal to "0". A null becomes "".
    auto textOf = [](const boost::json::value& v) {
        return v.is_string() ? std::string(v.as_string()) : v.is_null() ? std::string() : boost::json::serialize(v);
    };
    status = textOf(*value);
    const boost::json::value* reason = object.if_contains("msg");
    msg = reason ? textOf(*reason) : "";
    return true;
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    // An empty file counts as read: it sets no bad bit on the input, and out is "".
    return !in.bad();
}

// Removes the backup's copy of the database when the backup ends, however it ends (also when
// its routine is stopped), and lets the next backup start.
struct BackupEnd {
    // Weak, because the routine's frame can be destroyed after the host is gone; the flag is then
    // left alone.
    platform::Weak<UnDestoryWrapper> host;
    std::string copyPath;
    ~BackupEnd() {
        std::error_code error;
        // With an error code, remove does not throw out of the destructor, and a copy that was
        // never made is no error.
        fs::remove(copyPath, error);
        if (UnDestoryWrapper* h = host.get()) h->_backupRunning = false;
    }
};

}  // namespace

void UnDestoryWrapper::SendMeassageCode(const std::string& phoneNumber, VeskCallBack::CallBackByOneObj success,
                                        VeskCallBack::CallBackByOneObj failure) {
    const std::string base = serviceBase(AppConfig::earlierAccountBase(), "SendMeassageCode");
    // Without a usable base the failure callback runs at once, before this call returns.
    if (base.empty()) return fail(failure);
    WWWForm form;
    form.AddField("phone", phoneNumber);
    WwwTool::PostUrl(this, join(base, "public/send_code.json"), form, std::move(success), std::move(failure));
}

// Only posts the phone number and code; taking the token from the reply and keeping it in
// LoginToken is up to the success callback.
void UnDestoryWrapper::Login(const std::string& phoneNumber, const std::string& phoneCode,
                             VeskCallBack::CallBackByOneObj success, VeskCallBack::CallBackByOneObj failure) {
    const std::string base = serviceBase(AppConfig::earlierAccountBase(), "Login");
    if (base.empty()) return fail(failure);
    WWWForm form;
    form.AddField("phone", phoneNumber);
    form.AddField("code", phoneCode);
    WwwTool::PostUrl(this, join(base, "public/login.json"), form, std::move(success), std::move(failure));
}

void UnDestoryWrapper::CheckNewVersion(VeskCallBack::CallBackByOneObj success, VeskCallBack::CallBackByOneObj failure) {
    const std::string base = serviceBase(AppConfig::earlierUpdateBase(), "CheckNewVersion");
    if (base.empty()) return fail(failure);
    WwwTool::PostUrl(this, join(base, "public/login.json"), WWWForm(), std::move(success), std::move(failure));
}

// Takes its arguments by value, because the routine still uses them after its first suspension,
// when references could be dangling.
platform::Routine UnDestoryWrapper::PostHeartBeat(std::string token, VeskCallBack::CallBackByOneObj success,
                                                  VeskCallBack::CallBackByOneObj failure) {
    co_await platform::nextFrame();
    if (token.empty()) {
        log("PostHeartBeat: no token; nothing sent", VarnuEnum::LogLevel::Warn);
        co_return fail(failure);
    }
    const std::string base = serviceBase(AppConfig::earlierAccountBase(), "PostHeartBeat");
    if (base.empty()) co_return fail(failure);
    WWWForm form;
    form.AddField("token", token);
    // The routine ends once the request is handed over; the outcome arrives through the callbacks.
    WwwTool::PostUrl(this, join(base, "user/heartbeat.json"), form, std::move(success), std::move(failure));
}

void UnDestoryWrapper::_heartBeatCallback(std::any obj) {
    // The pointer form of any_cast gives null for a wrong or empty content instead of throwing,
    // which covers the empty std::any that fail passes.
    const auto* held = std::any_cast<std::shared_ptr<WebRequest>>(&obj);
    if (!held || !*held) {
        log("_heartBeatCallback: no finished request", VarnuEnum::LogLevel::Error);
        return;
    }
    const WebRequest& request = **held;
    // A request that failed in transport ends here without a log entry.
    if (!request.error().empty()) return;
    log(request.text(), VarnuEnum::LogLevel::Debug);
    std::string status, msg;
    if (!readStatus(request.text(), status, msg)) {
        log("_heartBeatCallback: the reply is no JSON object with a status", VarnuEnum::LogLevel::Error);
        return;
    }
    if (status == "0")
        log("获取心跳成功", VarnuEnum::LogLevel::Info);
    else
        log("获取心跳失败，失败原因：" + msg, VarnuEnum::LogLevel::Info);
}

// Counts down by one fixed step per call and starts a backup when the interval is used up. While
// no login token is stored the countdown is held at its full length, so the first backup comes a
// whole interval after the login.
void UnDestoryWrapper::_update_sqilte_file() {
    if (!AppTool::HasKey(kTokenKey)) {
        _sqliteInterval = kBackupInterval;
        return;
    }
    _sqliteInterval -= platform::Time::fixedStep;
    // Steps of 0.02 s do not add up exactly in binary: what is left of a step counts as none.
    if (_sqliteInterval > platform::Time::fixedStep / 2) return;
    // Restarted before the checks below, so an attempt that they turn down waits a full interval
    // and does not log a warning at every step.
    _sqliteInterval = kBackupInterval;
    if (LoginToken.empty()) {
        log("_update_sqilte_file: no token; no backup", VarnuEnum::LogLevel::Warn);
        return;
    }
    if (serviceBase(AppConfig::earlierAccountBase(), "_update_sqilte_file").empty()) return;
    startRoutine(BackUpSqliteData());
}

// Copies the database, uploads the copy and logs the outcome. The checks stand here as well as in
// _update_sqilte_file, so that the routine can also be started directly.
platform::Routine UnDestoryWrapper::BackUpSqliteData() {
    if (_backupRunning) {
        log("BackUpSqliteData: a backup runs already", VarnuEnum::LogLevel::Debug);
        co_return;
    }
    if (LoginToken.empty()) {
        log("BackUpSqliteData: no token; nothing sent", VarnuEnum::LogLevel::Warn);
        co_return;
    }
    const std::string base = serviceBase(AppConfig::earlierAccountBase(), "BackUpSqliteData");
    if (base.empty()) co_return;
    // Set only after the last early exit, since from here on BackupEnd clears it. No suspension
    // lies between the test above and this line, so a second routine on the same thread cannot
    // slip in.
    _backupRunning = true;
    const std::string dbPath = FileTool::GetDirPath("data") + "/" + kBackupFile;
    BackupEnd end{platform::Weak<UnDestoryWrapper>(this), dbPath + "_backup"};

    // Declared outside the locked block, which closes before the first co_await; LockSqlObj is
    // therefore not held while the routine is suspended.
    std::string bytes;
    bool copied = false;
    {
        // Only the copy needs the database file to stand still; the upload works on the copy.
        std::lock_guard lock(LockSqlObj);
        std::error_code error;
        // Called without an overwrite option, copy_file fails when the target exists, so a copy
        // left by an interrupted run has to go first.
        fs::remove(end.copyPath, error);
        copied = fs::copy_file(dbPath, end.copyPath, error) && readWhole(end.copyPath, bytes);
    }
    if (!copied) {
        log("BackUpSqliteData: the database file cannot be copied", VarnuEnum::LogLevel::Warn);
        // Leaving here or further down destroys end, which removes the copy and clears
        // _backupRunning.
        co_return;
    }

    WWWForm form;
    form.AddBinaryData("bak_file", bytes, kBackupFile);
    form.AddField("bal_type", "0");
    form.AddField("token", LoginToken);
    bytes.clear();
    // This form of PostUrl only prepares the request; the routine sends it and then looks once per
    // frame whether it is done.
    auto request = WwwTool::PostUrl(join(base, "user/data_bak.json"), form);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();

    char progress[32];
    // Written after the request has ended, so it is either 0.00 or 1.00 and not a running
    // progress.
    std::snprintf(progress, sizeof progress, "%.2f", WwwTool::Failed(*request) ? 0.0 : 1.0);
    log(std::string("BackUpSqliteData upload ") + progress, VarnuEnum::LogLevel::Debug);
    if (WwwTool::Failed(*request)) {
        log("备份数据失败，失败原因：" + request->error(), VarnuEnum::LogLevel::Warn);
        co_return;
    }
    log(request->text(), VarnuEnum::LogLevel::Debug);
    std::string status, msg;
    // The transfer succeeded at this point, but the service can still refuse the backup: only
    // status "0" counts as done, and msg gives the reason otherwise.
    if (!readStatus(request->text(), status, msg))
        log("BackUpSqliteData: the reply is no JSON object with a status", VarnuEnum::LogLevel::Error);
    else if (status == "0")
        log("备份数据完成", VarnuEnum::LogLevel::Info);
    else
        log("备份数据失败，失败原因：" + msg, VarnuEnum::LogLevel::Warn);
}

platform::Routine UnDestoryWrapper::_uploadLogData(std::string url) {
    // The base serves only as a switch here: with the service off nothing is sent, but the request
    // itself goes to url, which has to pass the https test on its own.
    if (serviceBase(AppConfig::earlierAccountBase(), "_uploadLogData").empty()) co_return;
    if (url.rfind("https://", 0) != 0) {
        log("_uploadLogData: the address is not https://; nothing sent", VarnuEnum::LogLevel::Warn);
        co_return;
    }
    auto request = WwwTool::Get(url);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    // The reply is not used; a success leaves no trace in the log.
    if (WwwTool::Failed(*request)) log(request->error(), VarnuEnum::LogLevel::Debug);
}

void UnDestoryWrapper::StartSoftWare() {
    log("启动软件=====>", VarnuEnum::LogLevel::Info);
    ToBackGround();
}

platform::Routine UnDestoryWrapper::CopyLocalIosData() {
    if (platform::packagedFilesAreAddressed()) {
        log("CopyLocalIosData: the packaged files are reachable only by address; nothing copied",
            VarnuEnum::LogLevel::Warn);
        co_return;
    }
    const fs::path packaged = platform::packagedFilesPath();
    const fs::path dataRoot = FileTool::GetDirPath();
    for (const std::string& source : platform::listFilesUnder(packaged.string())) {
        // The name is lowered only for this test, so ".META" is skipped too while the target keeps
        // its spelling.
        if (lower(source).ends_with(".meta")) continue;
        const fs::path target = dataRoot / fs::path(source).lexically_relative(packaged);
        std::error_code error;
        // What is there already stays as it is.
        if (fs::exists(target, error)) continue;
        // A failure here is not looked at; it shows in the next step, when the copy fails and is
        // logged.
        fs::create_directories(target.parent_path(), error);
        if (!platform::copyFileReplacing(source, target.string()))
            log("CopyLocalIosData: cannot copy " + source, VarnuEnum::LogLevel::Warn);
    }
    co_await platform::nextFrame();
}

// The last entry of the resolution list is the reference size for ResetWindow; the list must not
// be empty.
platform::Resolution UnDestoryWrapper::InitResolution() const { return platform::screen().resolutions().back(); }

void UnDestoryWrapper::ResetSolution() {
    if (!_inited || IsLayouting) return;
    // Lets one call in eleven through: from 10, ten calls count down to 0 and the eleventh reaches
    // -1. Calls made during a running layout are not counted.
    if (--_timesDix < 0) {
        ResetWindow();
        _timesDix = 10;
    }
}

// Starts a layout routine only when the mode in _model agrees with _isFullScreen and the size is
// off. IsLayouting is set before the routine starts, which keeps ResetSolution from starting
// another; the routine clears it as its last step.
void UnDestoryWrapper::ResetWindow() {
    using Mode = platform::FullScreenMode;
    const platform::Resolution r = InitResolution();
    const platform::Screen& screen = platform::screen();
    if (_isFullScreen) {
        if (_model != Mode::FullScreenWindow && _model != Mode::MaximizedWindow) return;
        if (screen.width() == r.width && screen.height() == r.height) return;
        IsLayouting = true;
        startRoutine(ToFullWindow());
    } else {
        if (_model != Mode::Windowed) return;
        // One oversized dimension is enough to go on: with a reference of 1920 by 1080, a window
        // of 1920 by 1200 passes this line.
        if (r.width >= screen.width() && r.height >= screen.height()) return;
        IsLayouting = true;
        startRoutine(ToMixWindow());
    }
}

platform::Routine UnDestoryWrapper::ToFullWindow() {
    StatusText += "toFull";
    co_await platform::endOfFrame();
    // Passes on the current state, false for Windowed and true for the other modes, so the mode is
    // applied again and not toggled.
    platform::screen().setFullScreen(platform::screen().fullScreenMode() != platform::FullScreenMode::Windowed);
    IsLayouting = false;
}

platform::Routine UnDestoryWrapper::ToMixWindow() {
    StatusText += "toMin";
    // Waits one frame more than ToFullWindow before the mode is applied again.
    co_await platform::nextFrame();
    co_await platform::endOfFrame();
    platform::screen().setFullScreen(platform::screen().fullScreenMode() != platform::FullScreenMode::Windowed);
    IsLayouting = false;
}

int UnDestoryWrapper::Game2DWidth() const {
    // The cast drops the fraction, so 1079.9 gives 1079; without a 2-D area the size is 0.
    return Game2D ? static_cast<int>(Game2D->rectTransform().rect().width) : 0;
}

int UnDestoryWrapper::Game2DHeight() const {
    return Game2D ? static_cast<int>(Game2D->rectTransform().rect().height) : 0;
}
