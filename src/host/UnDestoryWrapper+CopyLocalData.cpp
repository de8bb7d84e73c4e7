// The seed-file copy: what is packaged with the app (above all the prepared database) is put
// into the data folder before a scene sets itself up.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DatabaseCheck.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/StringUtil.h"
#include "host/UnDestoryWrapper.h"
#include "net/WwwTool.h"
#include "platform/MainThread.h"
#include "platform/PackagedFiles.h"
#include "platform/Resources.h"

namespace {

namespace fs = std::filesystem;

bool isDatabase(const std::string& source) {
    const std::string lower = StringUtil::ToLower(source);
    constexpr std::string_view suffix = ".sqlite";
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An empty database file is what SQLite leaves behind when something opened a missing one; it
// must not count as a seed that is in place.
bool targetMissing(const std::string& target, bool database) {
    std::error_code ec;
    if (!fs::exists(target, ec)) return true;
    return database && fs::is_regular_file(target, ec) && fs::file_size(target, ec) == 0;
}

// The app's folders are the user's alone (FileTool makes them 0700). A folder that cannot be
// made shows as the copy's own failure.
void createParentFolder(const std::string& target) {
    const fs::path parent = fs::path(target).parent_path();
    if (parent.empty()) return;
    try {
        FileTool::CreateDir(parent.string());
    } catch (const std::exception&) {
    }
}

std::string escapeBlanks(std::string address) {
    std::string out;
    for (char c : address) {
        if (c == ' ') out += "%20";
        else out += c;
    }
    return out;
}

void markCopied(bool database) {
    AppTool::SetInt(std::string(ConstVar::KeyIsAsync), -1);
    if (database) AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 0);
}

// What says the local data is in step with the server, or when it last was: none of it is
// true of a fresh seed, whose pick dates are all NULL. Written before the seed is renamed into
// place, so that a kill at any moment leaves either the old file (or none) or the seed with
// nothing that calls it synchronised.
void forgetSynchronisation() {
    markCopied(true);
    AppTool::DeleteKey("LastAsyncTime");
    AppTool::DeleteKey(std::string(ConstVar::KeyLastGetUploadTablesTime));
    AppTool::DeleteKey(std::string(ConstVar::KeyLastGetDownloadTablesTime));
}

// Readies the place of a database that a seed is about to take. SQLite would read a -wal or
// -shm left there as part of the new file and bring back rows of the one that was lost.
bool prepareDatabasePlace(const std::string& target) {
    forgetSynchronisation();
    if (DatabaseCheck::removeJournals(target)) return true;
    FileTool::FileLog("the seed " + target + " is not put in place beside an old journal", VarnuEnum::LogLevel::Error);
    return false;
}

// The transport's GET: the body goes to `path` only when the whole answer arrived.
platform::Routine transportDownload(std::string url, std::string path, std::shared_ptr<bool> ok) {
    auto request = WwwTool::Get(url);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (request->result() != WebRequest::Result::Success) {
        FileTool::FileLog("File " + url + " download fail," + request->error(), VarnuEnum::LogLevel::Error);
        co_return;
    }
    const auto& body = request->data();
    *ok = platform::writeFileReplacing(path, std::string_view(body.data(), body.size()));
}

}  // namespace

void UnDestoryWrapper::CopyLocalData(CallBackFunction copyFileEnded) {
    VI_ASSERT_MAIN_THREAD();
    if (!_databaseChecked) {
        // Once per run, on the first scene's start-up: the seed copy has put a missing file in
        // place by then, and nothing has used the database yet.
        _databaseChecked = true;
        const platform::Weak<UnDestoryWrapper> self(this);
        CallBackFunction ended = std::move(copyFileEnded);
        copyFileEnded = [self, ended] {
            if (UnDestoryWrapper* host = self.get()) host->checkDatabase(ended);
            else if (ended) ended();
        };
    }
    copySeedFiles(std::move(copyFileEnded));
}

void UnDestoryWrapper::checkDatabase(CallBackFunction checked) {
    VI_ASSERT_MAIN_THREAD();
    const std::string path = QorSqliteTool::dbPath();
    const std::optional<std::string> problem = DatabaseCheck::problem(path);
    if (!problem) {
        if (checked) checked();
        return;
    }
    FileTool::FileLog("the local database " + path + " is damaged (" + *problem + ")", VarnuEnum::LogLevel::Error);
    const std::optional<std::string> moved = DatabaseCheck::moveAside(path);
    if (!moved) {
        // Logged; without the file out of the way no seed can take its place.
        if (checked) checked();
        return;
    }
    FileTool::FileLog("the damaged database was moved to " + *moved + " and is replaced by the seed",
                      VarnuEnum::LogLevel::Error);
    // Whatever the copy below manages, the data that was synchronised is gone.
    forgetSynchronisation();
    const platform::Weak<UnDestoryWrapper> self(this);
    copySeedFiles([self, checked] {
        if (UnDestoryWrapper* host = self.get()) host->alertError(std::string(ConstVar::DatabaseResetTips));
        if (checked) checked();
    });
}

void UnDestoryWrapper::copySeedFiles(CallBackFunction copyFileEnded) {
    const std::optional<std::string> seedList = platform::textResource("cfg");
    // Without the list nothing is copied, and a missing database only shows much later.
    if (!seedList) FileTool::FileLog("the packaged seed list \"cfg\" is missing", VarnuEnum::LogLevel::Error);
    const std::string list = seedList.value_or("");
    const std::string targetRoot = FileTool::GetDirPath("");
    // This run's downloads still running. Kept per run (copyCount counts those of every run),
    // so that downloads of an earlier run that are still under way cannot end this run early
    // or run its continuation twice.
    auto pending = std::make_shared<int>(0);
    std::vector<std::pair<std::string, std::string>> downloads;

    for (const std::string& path : StringUtil::Split(list, ',')) {
        if (path.empty()) continue;
        const std::string source = platform::packagedFile(path);
        const std::string target = targetRoot + path;
        const bool database = isDatabase(source);

        bool needed = targetMissing(target, database);
        if (!needed && !database) {
            const auto sourceTime = platform::fileLastWriteUtcMs(source);
            const auto targetTime = platform::fileLastWriteUtcMs(target);
            needed = sourceTime && targetTime && *sourceTime > *targetTime;
        }
        if (!needed) continue;

        if (source.find("://") != std::string::npos) {
            {
                std::lock_guard lock(lockobj);
                ++copyCount;
            }
            ++*pending;
            FileTool::FileLog("copyfor Android==> " + source, VarnuEnum::LogLevel::Info);
            downloads.emplace_back(source, target);
            continue;
        }

        FileTool::FileLog("copy for Ios==> " + source + "\r\n" + target, VarnuEnum::LogLevel::Info);
        if (!exists(source)) continue;
        createParentFolder(target);
        if (database && !prepareDatabasePlace(target)) continue;
        if (!platform::copyFileReplacing(source, target)) {
            // The target is as it was; flags are only for a file that is really in place (a
            // database is copied only over a missing or empty one, which nothing synchronised).
            FileTool::FileLog("copy of " + source + " to " + target + " failed", VarnuEnum::LogLevel::Error);
            continue;
        }
        markCopied(database);
    }

    if (downloads.empty()) {
        if (copyFileEnded) copyFileEnded();
        return;
    }
    // Started only once every download is counted, so a download that ends at once cannot
    // take the count to zero while others are still to come.
    for (auto& [source, target] : downloads) {
        auto handle = startRoutine(_downLoadFile(source, target, copyFileEnded, pending));
        if (handle.refused()) {
            // The host cannot run routines (it is being taken down): count it as ended.
            std::lock_guard lock(lockobj);
            --copyCount;
            if (--*pending <= 0 && copyFileEnded) copyFileEnded();
        }
    }
}

platform::Routine UnDestoryWrapper::_downLoadFile(std::string sourcePath, std::string dst,
                                                  CallBackFunction copyFileEnded, std::shared_ptr<int> pending) {
    // The answer goes to a file beside the target and is renamed into place only when it is
    // complete: a failed or cut-off download must not leave a database that counts as present.
    static int serial = 0;
    const std::string temp = dst + "." + std::to_string(++serial) + ".download";
    createParentFolder(dst);
    auto ok = std::make_shared<bool>(false);
    const FileDownload download = fileDownload ? fileDownload : FileDownload(transportDownload);
    co_await download(escapeBlanks(sourcePath), temp, ok);

    bool placed = false;
    if (*ok && (!isDatabase(sourcePath) || prepareDatabasePlace(dst))) {
        std::error_code ec;
        fs::rename(temp, dst, ec);
        placed = !ec;
        if (ec) FileTool::FileLog("seed file " + dst + " could not be put in place: " + ec.message(),
                                  VarnuEnum::LogLevel::Error);
    } else if (!*ok) {
        FileTool::FileLog("seed file " + sourcePath + " was not downloaded", VarnuEnum::LogLevel::Error);
    }
    if (!placed) {
        std::error_code ec;
        fs::remove(temp, ec);
    }

    bool last = false;
    {
        std::lock_guard lock(lockobj);
        --copyCount;
        last = --*pending <= 0;
    }
    if (placed) markCopied(isDatabase(sourcePath));
    if (last && copyFileEnded) copyFileEnded();
}
