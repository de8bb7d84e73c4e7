// The troubleshooting upload (problem report, then an archive of today's log and a copy of the
// database) and the local-data reset that follows it or that the engine asks for.
#include <sqlite3.h>

#include <any>
#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/t_problemEx.h"
#include "host/DialogViews.h"
#include "host/SceneBase.h"
#include "host/SyncStarter.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "host/ZipTool.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/PackagedFiles.h"

namespace fs = std::filesystem;

namespace {

// Sends a problem report with its data to the server, and replaces the local database with the
// packaged seed. For a report, the connection and free space are checked, a description is asked
// for and the record is posted; only when that is accepted is the archive named in it built and
// uploaded. A reset uploads first, stops if that fails or rows remain, then deletes the database,
// copies the seed and synchronises. The steps are chained by callbacks that hold the host weakly
// and stop when it is gone, while _resetResync and _resetNoDatabase carry a screen's own follow-up
// through the reset.
constexpr const char* kDatabaseName = "vehicleinspection.sqlite";
// Shown when the troubleshooting path fails at the record or at the upload. A failure while
// packing has its own text, UploadDiagnosticFailedTip.
constexpr const char* kUploadFailed =
    "Upload diagnostic data failed.  Please move to a place with strong Internet connection and re-try the "
    "troubleshooting steps.";

// Tries both string forms, since any_cast needs the exact type. Anything else gives an empty text,
// which the dialog's check takes as a missing description and a reset as an unknown error.
std::string resultText(const std::any& value) {
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* text = std::any_cast<const char*>(&value)) return *text ? *text : "";
    return "";
}

// Empties the folder, keeping it; false when something could not be removed.
bool emptyFolder(const std::string& folder) {
    // A folder that cannot be opened sets this and gives an empty range: the loop is skipped and
    // the last line returns false.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        fs::remove_all(entry.path(), error);
        if (error) return false;
    }
    return !error;
}

// A consistent copy of the database through SQLite's online backup, also while another
// connection writes; throws with SQLite's message on failure.
void backupDatabase(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // Used on every way out. Both handles start as null, and sqlite3_close does nothing with null,
    // so it fits a half-finished setup too.
    auto close = [&] {
        sqlite3_close(source);
        sqlite3_close(target);
    };
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed. The text is copied into a string first, because closing frees it.
        const std::string why = source ? sqlite3_errmsg(source) : "out of memory";
        close();
        throw std::runtime_error("cannot open the database for the copy: " + why);
    }
    // SQLite would make the file readable by everyone: it opens this private empty one instead.
    if (!platform::writeFileReplacing(to, "")) {
        close();
        throw std::runtime_error("cannot create the database copy " + to);
    }
    // SQLite takes a zero-length file for an empty database, so the file just written opens as a
    // blank target.
    if (sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string why = target ? sqlite3_errmsg(target) : "out of memory";
        close();
        throw std::runtime_error("cannot create the database copy: " + why);
    }
    // The target comes first in this call. SQLite stores the backup's errors on the target
    // connection, which is why the messages below are read from there.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        const std::string why = sqlite3_errmsg(target);
        close();
        throw std::runtime_error("cannot start the database copy: " + why);
    }
    int rc = SQLITE_OK;
    do {
        // -1 asks for all remaining pages in one step. Busy and locked are passing states, tried
        // again after 20 ms; SQLITE_DONE means success, and any other code ends the loop and is
        // thrown below.
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    // Read after the finish, which leaves the backup's error on the target, and before the close,
    // which frees the text.
    const std::string why = sqlite3_errmsg(target);
    close();
    if (rc != SQLITE_DONE) throw std::runtime_error("the database copy failed: " + why);
}

// Gives null when there is no current scene or it is not a SceneBase, so callers test the result.
SceneBase* currentSceneBase(UnDestoryWrapper& host) { return dynamic_cast<SceneBase*>(host.CurrentScene.get()); }

}  // namespace

// Builds the name from the user id, padded to four digits, and the time to the second: "42" gives
// M_0042_ and then the time, while "12345" keeps its five digits. A missing, negative or
// overflowing id, or one such as "12a", becomes 0000.
std::string UnDestoryWrapper::ProblemArchiveName(const std::optional<std::string>& userId, const DateTime& at) {
    long long id = 0;
    if (userId) {
        const auto [end, error] = std::from_chars(userId->data(), userId->data() + userId->size(), id);
        // from_chars stops at the first character that is not part of the number, so reaching the
        // end proves the whole id was read. The name is then made from the parsed number, never
        // from the raw text.
        if (error != std::errc() || end != userId->data() + userId->size() || id < 0) id = 0;
    }
    std::string digits = std::to_string(id);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "M_" + digits + "_" + at.format("yyyy_MM_dd_HH_mm_ss") + ".zip";
}

// The connection is tested first because both the record and the archive have to be sent.
// `proceed` runs at once, or through the starter's cancel while a synchronisation is under way.
void UnDestoryWrapper::TroubleShoot() {
    VI_ASSERT_MAIN_THREAD();
    if (!AppTool::LocalNetConnectionStatus()) {
        alert("The current operation requires Internet.", true, 80);
        return;
    }
    const platform::Weak<UnDestoryWrapper> self(this);
    auto proceed = [self] {
        UnDestoryWrapper* host = self.get();
        if (!host) return;
        if (host->checkDiskSpace()) host->Upload_diagnostic_data();
        FileTool::FileLog("---------checkDiskSpace1", VarnuEnum::LogLevel::Info);
    };
    SyncStarter* starter = syncStarter();
    if (QorVar::isAsyncing && starter) {
        // The description is asked for once the cancel has let go of the database, so that
        // the archive's copy never meets a half-written merge.
        QorVar::_isResetingAsyncing = true;
        starter->cancel(proceed);
        return;
    }
    proceed();
}

// At least 100 is needed: 99 is refused. The report later puts copies of the log and the database
// in temp and an archive of them in upload, all beside the originals.
bool UnDestoryWrapper::checkDiskSpace() {
    const int64_t free = QorApi::GetFreeDiskSpace();
    FileTool::FileLog("free space " + std::to_string(free) + "M", VarnuEnum::LogLevel::Info);
    if (free > 99) return true;
    alert("Phone storage is full, please free up space in the phone.", true, 80);
    return false;
}

// Only opens the dialog; sending goes on from `check`, which finds the description in its second
// argument.
void UnDestoryWrapper::Upload_diagnostic_data() {
    VI_ASSERT_MAIN_THREAD();
    const platform::Weak<UnDestoryWrapper> self(this);
    auto check = [self](std::any, std::any text) {
        UnDestoryWrapper* host = self.get();
        if (!host) return;
        const std::string description = resultText(text);
        if (description.empty()) {
            // The host's UI root, the editor and its component may each be absent, so each is
            // tested. Whichever is found, an empty description ends here and nothing is sent.
            platform::Node* editor =
                host->GameUiMain ? host->GameUiMain->findChild(std::string(ConstVar::ViewNameTextEdit)) : nullptr;
            if (auto* view = editor ? editor->getComponent<ITextEditView>() : nullptr) view->PreventSave();
            host->alert("Upload diagnostic data description can not be null", true, 80);
            return;
        }
        host->sendProblem(description);
    };
    VeskViewApi::EditText("Upload diagnostic data: please write a description of the problem.", "",
                          [](const std::string&) {}, GameUiMain, 200, nullptr, "Send", "Cancel", check, false);
}

// The troubleshooting form: it presets both failure toasts and leaves the other options of the
// ending at their defaults.
void UnDestoryWrapper::sendProblem(const std::string& str) {
    ProblemReportEnding troubleshooting;
    troubleshooting.recordFailedToast = kUploadFailed;
    troubleshooting.archiveFailedToast = kUploadFailed;
    sendProblem(str, troubleshooting);
}

// Posts the record and, once it is accepted, goes on to the archive. The archive's name is settled
// here, before the file exists, so that the record's attachment and the later upload agree.
void UnDestoryWrapper::sendProblem(const std::string& str, const ProblemReportEnding& ending) {
    VI_ASSERT_MAIN_THREAD();
    if (str.empty()) {
        alert("the Upload diagnostic data description can not be null", true, 80);
        return;
    }
    SceneBase* scene = currentSceneBase(*this);
    // Without a SceneBase the stored values stand in. A missing account is sent as an empty text,
    // and a missing user id becomes 0000 in the archive name.
    const std::optional<std::string> account = scene ? scene->Account() : SceneBase::StoredAccount();
    const std::optional<std::string> userId = scene ? scene->UserId() : SceneBase::StoredUserId();
    // Taken once, so the record's two dates and the archive name carry the same time.
    const DateTime now = DateTime::now();
    t_problemEx problem;
    problem.description = str;
    problem.create_by = account.value_or("");
    problem.edit_by = account.value_or("");
    problem.create_dt = now;
    problem.edit_dt = now;
    problem.status = 0;
    problem.local_status = 1;
    const std::string archiveName = ProblemArchiveName(userId, now);
    problem.attachment = archiveName;
    platform::consoleEcho(archiveName);

    // Given back in `answered`, or in the routine below when the host is gone before the request
    // starts. packAndUpload shows and hides its own.
    ShowLoading();
    const platform::Weak<UnDestoryWrapper> self(this);
    UiTool::RunMethodAsync(this, [self, problem, archiveName, ending] {
        UnDestoryWrapper* host = self.get();
        if (!host) {
            HideLoading(false);
            return;
        }
        auto answered = [self, archiveName, ending](std::any ok, std::any message) {
            HideLoading(false);
            UnDestoryWrapper* host = self.get();
            if (!host) return;
            // The pointer form of any_cast gives null for anything but a bool, so an answer of
            // another type counts as a refusal instead of throwing.
            const auto* accepted = std::any_cast<bool>(&ok);
            if (!accepted || !*accepted) {
                // The ending's own text wins, then the message that came with the answer, then the
                // general failure text.
                std::string toast = ending.recordFailedToast;
                if (toast.empty()) toast = resultText(message);
                if (toast.empty()) toast = std::string(ConstVar::OperationFailedStr);
                host->alert(toast, true, 80);
                return;
            }
            host->packAndUpload(archiveName, ending);
        };
        if (!host->CallApi) {
            // A missing API goes through the same handler as a refusal, so the loading view and
            // the toast are dealt with in one place.
            answered(std::any(false), std::any(std::string()));
            return;
        }
        host->CallApi->addProblemReport(problem, answered);
    });
}

void UnDestoryWrapper::packAndUpload(const std::string& archiveName) {
    ProblemReportEnding troubleshooting;
    troubleshooting.recordFailedToast = kUploadFailed;
    troubleshooting.archiveFailedToast = kUploadFailed;
    packAndUpload(archiveName, troubleshooting);
}

// Packs and sends what belongs to an accepted record. The try block covers the local work, whose
// failures are thrown to the catch below; the outcome of the upload arrives in the two callbacks.
void UnDestoryWrapper::packAndUpload(const std::string& archiveName, const ProblemReportEnding& ending) {
    VI_ASSERT_MAIN_THREAD();
    FileTool::FileLog("send problem success.", VarnuEnum::LogLevel::Info);
    const std::string temp = FileTool::GetDirPath("temp");
    const std::string upload = FileTool::GetDirPath("upload");
    const std::string archive = upload + "/" + archiveName;
    const std::string logName = DateTime::now().format("yyyy_MM_dd") + ".log";
    FileTool::FileLog("upload log file:" + logName, VarnuEnum::LogLevel::Info);
    // Matched by one HideLoading in the success callback, the failure callback or the catch.
    ShowLoading();
    try {
        // The whole temp folder is zipped, so anything left from an earlier run would end up in
        // this archive.
        if (!emptyFolder(temp) || !emptyFolder(upload)) throw std::runtime_error("cannot empty temp and upload");
        const std::string log = FileTool::GetDirPath("Log") + "/" + logName;
        std::error_code noLog;
        // Without databaseWithoutLog the copy is tried even when there is no log today, and its
        // exception then ends the whole report. With it, a missing log is only noted.
        if (!ending.databaseWithoutLog || fs::is_regular_file(log, noLog))
            fs::copy_file(log, temp + "/" + logName, fs::copy_options::overwrite_existing);
        else
            FileTool::FileLog("no log today: the archive holds the database alone", VarnuEnum::LogLevel::Info);
        // A plain file copy could miss rows that still stand in a -wal beside the database; the
        // backup reads through SQLite and includes them.
        backupDatabase(QorSqliteTool::dbPath(), temp + "/" + kDatabaseName);
        // The archive holds the copy: made private before libzip writes it, which keeps the mode
        // of the file it replaces.
        if (!platform::writeFileReplacing(archive, "") || !ZipTool::Zip(temp + "/", archive, "", std::string()))
            throw std::runtime_error("cannot pack " + temp);
        const platform::Weak<UnDestoryWrapper> self(this);
        HttpUtil::uploadAttachmentDataAsync1(
            QorApi::uploadProblemAttachmentDataUrl, upload + "/", archiveName,
            [self, ending](const std::string& name) {
                HideLoading(false);
                FileTool::FileLog("Upload diagnostic data success:" + name, VarnuEnum::LogLevel::Info);
                UnDestoryWrapper* host = self.get();
                if (!host) return;
                // The reset is offered only after the upload has succeeded, since it destroys the
                // data the archive documents. resetLocalData still asks the user first.
                if (ending.resetAfterUpload)
                    UiTool::RunMethodAsync(host, [self] {
                        if (UnDestoryWrapper* h = self.get()) h->resetLocalData();
                    });
                host->alert("Upload successfully completed.", true, 80);
            },
            [self, ending](const std::string& name) {
                HideLoading(false);
                FileTool::FileLog("Upload diagnostic data failed:" + name, VarnuEnum::LogLevel::Info);
                if (UnDestoryWrapper* host = self.get()) host->alert(ending.archiveFailedToast, true, 80);
            });
    } catch (const std::exception& e) {
        HideLoading(false);
        // The error_code forms keep a failed clean-up from throwing out of this handler. Removing
        // temp also takes away the copy of the database.
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        fs::remove(archive, ignored);
        FileTool::FileLog(std::string("Upload diagnostic data: the archive was not sent: ") + e.what(),
                          VarnuEnum::LogLevel::Error);
        alert(std::string(ConstVar::UploadDiagnosticFailedTip), true, 80);
    }
}

// The reset on behalf of a screen, without a question. `resync` takes the place of the host's Sync
// once the seed is in, and `noDatabase` that of the alert and the move to the login scene. Both
// are stored before the start, and dropped if the reset is given up.
void UnDestoryWrapper::resetLocalDataThen(std::function<void(CallBackFunction)> resync, CallBackFunction noDatabase) {
    VI_ASSERT_MAIN_THREAD();
    _resetResync = std::move(resync);
    _resetNoDatabase = std::move(noDatabase);
    startReset(false);
}

// Asks before anything happens; Cancel changes nothing. The reset begins only from the OK
// callback.
void UnDestoryWrapper::resetLocalData() {
    VI_ASSERT_MAIN_THREAD();
    const platform::Weak<UnDestoryWrapper> self(this);
    VeskViewApi::MessageBox(
        "App storage will be reset.  Any data stored locally that has not been sent to the server may be lost.  "
        "Please click on “OK” to continue.",
        [self] {
            if (UnDestoryWrapper* host = self.get()) host->startReset(false);
        },
        GameUiMain, [] {}, "OK", "Cancel", "", true, 0);
}

// Besides skipping the question, true suppresses the success message and has _isResetingAsyncing
// cleared when the reset stops or ends.
void UnDestoryWrapper::resetLocalDataNoTips() {
    VI_ASSERT_MAIN_THREAD();
    startReset(true);
}

// Uploads before anything is deleted and passes the result text to afterResetUpload. Without a
// starter the answer is "3", which ends the reset with an error and leaves the database alone.
void UnDestoryWrapper::startReset(bool noTips) {
    ShowLoading();
    const DateTime start = DateTime::now();
    const platform::Weak<UnDestoryWrapper> self(this);
    auto uploaded = [self, noTips, start](std::any result) {
        HideLoading(false);
        UnDestoryWrapper* host = self.get();
        if (!host) return;
        const std::string text = resultText(result);
        UiTool::RunMethodAsync(host, [self, noTips, start, text] {
            // Looked up again, because the host may go away between the answer and this later run.
            UnDestoryWrapper* h = self.get();
            if (!h) return;
            const DateTime end = DateTime::now();
            const int64_t elapsedSeconds = (end - start) / 1000;
            FileTool::FileLog("==>method OnUploadFromBack from " + start.format("HH:mm:ss") + " to " +
                                  end.format("HH:mm:ss") + " used " + std::to_string(elapsedSeconds / 60 % 60) +
                                  "min and " + std::to_string(elapsedSeconds % 60) + "s at scene " +
                                  h->currentSceneName(),
                              VarnuEnum::LogLevel::Info);
            platform::consoleEcho("OnUploadFromBack ============ended=====>" + text);
            h->afterResetUpload(text, noTips);
        });
    };
    if (SyncStarter* starter = syncStarter()) starter->OnUploadFromBack(uploaded);
    else uploaded(std::any(std::string("3")));
}

// Stands between the upload and the deletion. "0" and "5" go on to the check for waiting rows;
// every other result stops with the database untouched.
void UnDestoryWrapper::afterResetUpload(const std::string& result, bool noTips) {
    if (result == "0") {
        // Putting the seed in place deletes this key again, so the time written here matters
        // mainly when the reset stops at the check below.
        AppTool::SetString("LastAsyncTime", CallApi ? CallApi->getCurrentDateTime()
                                                    : DateTime::now().format("yyyy-MM-dd HH:mm:ss"),
                           false);
    } else if (result != "5") {
        if (result == "1") alertError("Synchronization failed due to network issues.");
        else if (result == "2") alertError("Synchronization failed due to permission issues.");
        else if (result == "3") alertError("Synchronization failed due to program error.");
        else if (result == "4") alertError("Data synchronization will not run due to network unreachable.");
        else alertError("Synchronization failed due to unknown error.");
        if (noTips) QorVar::_isResetingAsyncing = false;
        // A reset that stops must drop the follow-ups, or the next one, perhaps started by the
        // host itself, would run them.
        _resetResync = nullptr;
        _resetNoDatabase = nullptr;
        return;
    }
    SyncStarter* starter = syncStarter();
    // "0" says every table was offered, not that every row was stored: the database goes only
    // when nothing is left to send.
    if (!starter || starter->hasNewDataUpload()) {
        FileTool::FileLog("the local data was not reset: rows are still waiting for upload", VarnuEnum::LogLevel::Warn);
        alert(std::string(ConstVar::ResetKeptDataTip), true, 80);
        if (noTips) QorVar::_isResetingAsyncing = false;
        _resetResync = nullptr;
        _resetNoDatabase = nullptr;
        return;
    }
    const platform::Weak<UnDestoryWrapper> self(this);
    // `done` has to be called on every path: here when the host is gone, otherwise by
    // replaceDatabase on each of its ways out.
    starter->exclusive([self, noTips](CallBackFunction done) {
        if (UnDestoryWrapper* host = self.get()) host->replaceDatabase(noTips, done);
        else done();
    });
}

// Deletes the database, has the seed copied and goes on in the copy's callback, since the copy may
// involve downloads that end later. `done` is called before any follow-up synchronisation starts.
void UnDestoryWrapper::replaceDatabase(bool noTips, CallBackFunction done) {
    const std::string path = QorSqliteTool::dbPath();
    std::error_code ignored;
    // The seed copy fills only a missing or empty database, so the old file has to go first. Its
    // side files go too, as SQLite could apply a leftover journal to the new one.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ignored);
    FileTool::FileLog("the local database was deleted for the reset", VarnuEnum::LogLevel::Info);
    const platform::Weak<UnDestoryWrapper> self(this);
    // A screen's own follow-up, taken now so a later reset cannot run it a second time.
    auto resync = std::move(_resetResync);
    auto noDatabase = std::move(_resetNoDatabase);
    // A moved-from std::function may still hold something, so both are emptied explicitly.
    _resetResync = nullptr;
    _resetNoDatabase = nullptr;
    CopyLocalData([self, noTips, done, resync, noDatabase] {
        UnDestoryWrapper* host = self.get();
        // A reset the engine asked for stays marked until its own synchronisation has ended, so
        // that run's merge asks no question of its own.
        auto resetEnded = [noTips] {
            if (noTips) QorVar::_isResetingAsyncing = false;
        };
        if (!host) {
            resetEnded();
            done();
            return;
        }
        // The copy's callback does not say whether it worked, so the file itself is looked for.
        // Without it nothing is synchronised: the screen's noDatabase takes over, or the user is
        // told and sent to the login scene.
        if (!(host->CallApi ? host->CallApi->hasDatabaseFile() : QorSqliteTool::hasDatabaseFile())) {
            resetEnded();
            done();
            FileTool::FileLog("the reset's seed copy left no database", VarnuEnum::LogLevel::Error);
            if (noDatabase) {
                noDatabase();
                return;
            }
            host->alert(std::string(ConstVar::ClearLocalDataFailedTip), true, 80);
            if (SceneBase* scene = currentSceneBase(*host)) scene->NavigationTo("SceneLogin");
            return;
        }
        // The scene is told of the new database before `done` and before any synchronisation uses
        // it.
        if (SceneBase* scene = currentSceneBase(*host)) scene->FixedDataBase();
        done();
        if (resync) {
            // The screen's follow-up receives resetEnded and is expected to call it when its own
            // run is over.
            resync(resetEnded);
            return;
        }
        // Sync runs its callback after every result, so resetEnded is reached after a failed
        // synchronisation as well.
        host->Sync(true, [self, noTips, resetEnded] {
            resetEnded();
            UnDestoryWrapper* h = self.get();
            if (!h) return;
            if (noTips) {
                // A reset without tips that ends on the login scene moves on to SceneIndex; on
                // other scenes the user stays where they are.
                if (h->onLoginScene())
                    if (SceneBase* scene = currentSceneBase(*h)) scene->NavigationTo("SceneIndex");
                return;
            }
            h->alert("Clear local data success", true, 80);
            h->BatteryCheck(nullptr);
        });
    });
}
