/*
 * Exercises the log file and the folder and file helpers on real files in a temporary data folder.
 * Time comes from the fixture's clock, which moves only when a test moves it, so entry times and
 * file names are exact. Log tests write through FileLog or the engine's log hook and then read the
 * day's file back through parseLog, which also checks the layout. When the data folder is unknown
 * to a worker thread, its entry waits in the main-thread queue until a test drains it. The
 * remaining tests build small trees with writeFile and look at what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TempDataFolder.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"

namespace fs = std::filesystem;
using VarnuEnum::LogLevel;

namespace {

// One log entry cut into its parts, without the line breaks, labels and hyphens around them.
struct Entry {
    std::string time, level, message, stack;
};

const std::string kBom = "\xEF\xBB\xBF";
// An entry ends with its hyphens and no line break; the break that follows belongs to the start of
// the next entry.
const std::string kEntryEnd = "\r\n" + std::string(51, '-');

// Splits a log file into its entries, failing the test where the layout is off.
std::vector<Entry> parseLog(const std::string& text) {
    // On a layout error the entries read so far are returned along with the recorded failure.
    // Callers therefore assert the number of entries before they index the list. ADD_FAILURE is
    // used because the ASSERT macros cannot return from a function that has a result.
    std::vector<Entry> entries;
    // A text shorter than three bytes, such as that of an empty file, simply compares unequal
    // here.
    if (text.compare(0, 3, kBom) != 0) {
        ADD_FAILURE() << "log file does not start with the UTF-8 byte-order mark";
        return entries;
    }
    std::string rest = text.substr(3);
    while (!rest.empty()) {
        if (rest.compare(0, 2, "\r\n") != 0) {
            ADD_FAILURE() << "entry not preceded by a line break: " << rest.substr(0, 40);
            break;
        }
        // The first row of hyphens ends the entry, so a test message must not contain such a row
        // after a line break.
        const size_t stop = rest.find(kEntryEnd);
        if (stop == std::string::npos) {
            ADD_FAILURE() << "entry without its row of 51 hyphens";
            break;
        }
        const std::string body = rest.substr(2, stop - 2);
        rest = rest.substr(stop + kEntryEnd.size());
        const size_t message = body.find("\r\n      message => ");
        // If the first label was not found, the search starts at npos and finds nothing either, so
        // the check below catches both.
        const size_t stack = body.find("\r\n      stacktrace => ", message);
        // The time takes 8 characters, then come a colon and at least one character of level name,
        // so the message label cannot start before index 10. This is tested before body[8] is
        // read, which ensures that the body is long enough.
        if (message == std::string::npos || stack == std::string::npos || message < 10 || body[8] != ':') {
            ADD_FAILURE() << "malformed entry: " << body.substr(0, 80);
            break;
        }
        // The offsets are the label lengths with line break and indent: 19 for the message and 22
        // for the stack. In "10:20:30:Info" the message label starts at 13, so the level is the 4
        // characters from index 9.
        entries.push_back({body.substr(0, 8), body.substr(9, message - 9), body.substr(message + 19, stack - message - 19),
                           body.substr(stack + 22)});
    }
    return entries;
}

// Counts matches that do not overlap. The searched text must not be empty, or the position would
// not move on and the loop would not end.
size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

}  // namespace

class FileToolTest : public TempDataFolderTest {};

TEST_F(FileToolTest, EntriesBelowInfoStayOutAndOthersCarryTheirLevelName) {
    FileTool::FileLog("debug line", LogLevel::Debug);
    FileTool::FileLog("info line", LogLevel::Info);
    FileTool::FileLog("warn line", LogLevel::Warn);
    FileTool::FileLog("error line", LogLevel::Error);
    FileTool::FileLog("fatal line", LogLevel::Fatal);

    const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
    // A fatal check, because the loop below indexes arrays of four elements.
    ASSERT_EQ(entries.size(), 4u);
    const char* levels[] = {"Info", "Warn", "Error", "Fatal"};
    const char* messages[] = {"info line", "warn line", "error line", "fatal line"};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].time, "10:20:30");
        EXPECT_EQ(entries[i].level, levels[i]);
        EXPECT_EQ(entries[i].message, messages[i]);
        EXPECT_FALSE(entries[i].stack.empty()) << "an app entry carries the logging thread's stack";
    }
}

TEST_F(FileToolTest, DayFileIsNamedByTheLocalDateAndStartsWithOneByteOrderMark) {
    // 23:30 UTC is already the next day at UTC+1.
    setLocalTime(DateTime::fromParts(2024, 12, 31, 0, 30, 0), 3600);
    FileTool::FileLog("first", LogLevel::Info);
    FileTool::FileLog("second", LogLevel::Info);

    const std::string text = logText("2024_12_31");
    // The mark belongs to the start of the file and must not be repeated by the second append.
    EXPECT_EQ(countOf(text, kBom), 1u);
    const std::vector<Entry> entries = parseLog(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].time, "00:30:00");
    // No file may appear under the UTC date, which is still the 30th.
    EXPECT_FALSE(fs::exists(logPath("2024_12_30")));

    // One day in milliseconds brings the clock to 00:30 on the first of January, so the next entry
    // needs a new file.
    clock_.advanceMs(24 * 3600 * 1000);
    FileTool::FileLog("next day", LogLevel::Info);
    const std::vector<Entry> next = parseLog(logText("2025_01_01"));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].message, "next day");
}

TEST_F(FileToolTest, EngineProblemsReachTheFileUnderTheEngineTypeNameAndPlainMessagesDoNot) {
    FileTool::RegisterOnLog();
    FileTool::RegisterOnLog();  // registering again must not write entries twice
    platform::engineLog(platform::LogType::Log, "plain message", "ignored\n");
    platform::engineLog(platform::LogType::Warning, "disk nearly full", "Scene.Update()\nHost.Tick()\n");
    platform::engineLog(platform::LogType::Exception, "null reference", "X.Y()\n");
    // An empty stack has no last character to lose; the entry must still be written, with an empty
    // stack.
    platform::engineLog(platform::LogType::Assert, "assertion", "");

    const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
    // Four messages went in; the plain one is left out, and the others were written once despite
    // the double registration.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, "Warning");
    EXPECT_EQ(entries[0].message, "disk nearly full");
    // The engine's stack loses its last character and its lines are indented under the first.
    EXPECT_EQ(entries[0].stack, "Scene.Update()\n                 => Host.Tick()");
    EXPECT_EQ(entries[1].level, "Exception");
    EXPECT_EQ(entries[1].stack, "X.Y()");
    EXPECT_EQ(entries[2].level, "Assert");
    EXPECT_EQ(entries[2].stack, "");
}

TEST_F(FileToolTest, WorkerEntryWithoutDataFolderIsWrittenOnTheMainThreadInTheFileOfThatDay) {
    // Makes the platform's folder answer available to the main thread alone, so the worker below
    // cannot find out where to write.
    platform::setPersistentDataPathMainThreadOnly(true);
    // Joined at once, so the entry is already waiting in the queue when the checks start.
    std::thread([] { FileTool::FileLog("from a worker", LogLevel::Error); }).join();
    EXPECT_FALSE(fs::exists(root() + "Log"));

    // The clock moves before the queue is drained, which shows that the file is chosen when the
    // entry is written and not when it was logged.
    clock_.advanceMs(24 * 3600 * 1000);
    EXPECT_EQ(platform::drainMainThreadQueue(), 1);
    EXPECT_FALSE(fs::exists(logPath("2024_03_20")));
    const std::vector<Entry> entries = parseLog(logText("2024_03_21"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "from a worker");
    EXPECT_EQ(entries[0].level, "Error");
}

TEST_F(FileToolTest, RootResolvedOnceOnTheMainThreadServesWorkersDirectly) {
    platform::setPersistentDataPathMainThreadOnly(true);
    // This call on the main thread stores the data root, and from then on a worker needs no answer
    // from the platform.
    const std::string resolved = FileTool::GetDirPath();
    std::thread([] { FileTool::FileLog("direct", LogLevel::Info); }).join();
    // Zero means nothing was queued: the worker wrote its entry itself.
    EXPECT_EQ(platform::drainMainThreadQueue(), 0);
    ASSERT_EQ(parseLog(logText("2024_03_20")).size(), 1u);

    // Later changes of the platform's answer do not move the data root of a running app.
    platform::setPersistentDataPath(root() + "elsewhere");
    EXPECT_EQ(FileTool::GetDirPath(), resolved);
}

TEST_F(FileToolTest, ConcurrentAppendsKeepEveryEntryWhole) {
    // Together 400 entries, all going into the same day file.
    constexpr int kThreads = 8, kEntries = 50;
    std::vector<std::thread> threads;
    // Each thread gets its own copy of t, since the loop variable changes while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEntries; ++i)
                FileTool::FileLog("thread " + std::to_string(t) + " entry " + std::to_string(i), LogLevel::Info);
        });
    // The file is read after all writers have ended, so a missing entry is really lost and not
    // just late.
    for (auto& thread : threads) thread.join();

    const std::string text = logText("2024_03_20");
    EXPECT_EQ(countOf(text, kBom), 1u);
    const std::vector<Entry> entries = parseLog(text);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kEntries));
    // The line break at the end of the searched text keeps "entry 1" from also matching "entry 10"
    // to "entry 19".
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEntries; ++i)
            EXPECT_EQ(countOf(text, "message => thread " + std::to_string(t) + " entry " + std::to_string(i) + "\r\n"),
                      1u);
}

// The minutes are the minute part of the span, not its total: 3725000 ms is 1 h 2 min 5 s and is
// logged as 2min and 5s. Fractions of a second are dropped, so 65500 ms gives 1min and 5s.
TEST_F(FileToolTest, TimedStepLogsMinuteAndSecondComponentsOfTheElapsedTime) {
    struct Case {
        int64_t elapsedMs;
        const char* expected;
    } cases[] = {
        {0, "==>method Patch from 10:20:30 to 10:20:30 used 0min and 0s at scene SceneLogin"},
        {65500, "==>method Patch from 10:20:30 to 10:21:35 used 1min and 5s at scene SceneLogin"},
        {3725000, "==>method Patch from 10:20:30 to 11:22:35 used 2min and 5s at scene SceneLogin"},
    };
    for (const Case& c : cases) {
        // The previous case moved the clock on, so each case sets it back to the start time named
        // in its expected text.
        setLocalTime(DateTime::fromParts(2024, 3, 20, 10, 20, 30));
        // Each case starts with no log, so the file read below holds its entry alone.
        fs::remove_all(root() + "Log");
        bool ran = false;
        // The callback moves the clock itself, so the measured time is exact and the test does not
        // wait.
        FileTool::FileLog([&] { ran = true; clock_.advanceMs(c.elapsedMs); }, "Patch", "SceneLogin");
        EXPECT_TRUE(ran);
        const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, "Info");
        EXPECT_EQ(entries[0].message, c.expected);
    }
}

TEST_F(FileToolTest, TimedStepCatchesTheCallbacksErrorAndNamesTheCurrentSceneWhenNoneIsGiven) {
    // The scene-name hook is shared by the process; it is put back before the fatal check below,
    // which could leave the test early.
    const auto previous = QorVar::currentSceneName;
    QorVar::currentSceneName = [] { return std::string("SceneMainMenu"); };
    // The empty scene name makes the logger ask the hook. The error must not reach the caller, but
    // be logged with its type and text.
    EXPECT_NO_THROW(FileTool::FileLog([] { throw std::runtime_error("patch failed"); }, "InitEnd", ""));
    QorVar::currentSceneName = previous;

    const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
    // The caught error is written first, and the timing entry still follows it.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, "Error");
    EXPECT_EQ(entries[0].message, "std::runtime_error: patch failed");
    EXPECT_EQ(entries[1].message, "==>method InitEnd from 10:20:30 to 10:20:30 used 0min and 0s at scene SceneMainMenu");
}

// Age is counted in whole days from the date at the start of the file name, and a file goes once
// it is more than the given number of days old.
TEST_F(FileToolTest, RetentionDeletesWhatIsOlderThanTheDaysAndSkipsNamesThatAreNoDate) {
    const std::string log = root() + "Log/";
    const std::vector<std::string> kept = {log + "2024_03_20.log", log + "2024_03_06.log", log + "2024_03_06del.sql",
                                           log + "notes.log"};
    // Files in sub-folders are covered whatever the folder is called, and text after the date, as
    // in "del.sql", does not protect a file.
    const std::vector<std::string> deleted = {log + "2024_03_05.log", log + "archive/2023_12_31.log",
                                              log + "zz/2024_01_01.log", log + "2024_03_05del.sql"};
    for (const auto& path : kept) writeFile(path, "x");
    for (const auto& path : deleted) writeFile(path, "x");
    // The last second of the day: the file of the 6th is nearly 15 days old but counts as 14 and
    // stays, while that of the 5th counts as 15 and goes.
    setLocalTime(DateTime::fromParts(2024, 3, 20, 23, 59, 59));

    // notes.log makes the pass report a failure, but no longer stops it.
    EXPECT_FALSE(FileTool::DeleteLogs(14));
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& path : deleted) EXPECT_FALSE(fs::exists(path)) << path;

    fs::remove(log + "notes.log");
    // One second later the date changes, and the file of the 6th passes the limit.
    setLocalTime(DateTime::fromParts(2024, 3, 21, 0, 0, 0));
    // With notes.log gone, no name is left that cannot be read as a date, so the pass reports
    // success.
    EXPECT_TRUE(FileTool::DeleteLogs(14));
    EXPECT_FALSE(fs::exists(log + "2024_03_06.log")) << "15 whole days old on the 21st";
    EXPECT_TRUE(fs::exists(log + "2024_03_20.log"));
}

// Having nothing to clean is a success, and the pass must not create the folder while looking for
// it.
TEST_F(FileToolTest, RetentionWithoutLogFolderSucceeds) {
    EXPECT_TRUE(FileTool::DeleteLogs(14));
    EXPECT_FALSE(fs::exists(root() + "Log"));
}

TEST_F(FileToolTest, FolderPathsAppendTheNameUnchangedAndCreateTheFolder) {
    EXPECT_EQ(FileTool::GetDirPath(), root());
    // A trailing slash is kept if given and not added if absent, so a caller that appends a file
    // name must pass the slash itself.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"Log", "Log"}, {"vehicle/", "vehicle/"}, {"attachments/", "attachments/"}, {"temp", "temp"}};
    for (const auto& c : cases) {
        const std::string path = FileTool::GetDirPath(c.name);
        EXPECT_EQ(path, root() + c.expected);
        EXPECT_TRUE(fs::is_directory(path)) << path;
    }
    EXPECT_EQ(FileTool::getAttachmentsPath(), root() + "attachments/");
}

TEST_F(FileToolTest, CheckFileNotNull) {
    const std::string empty = root() + "empty.sqlite", full = root() + "full.sqlite";
    // With deleteNull set, an empty file is deleted and reported as false; with it clear, the same
    // file is kept and reported as true. A folder gives false and is left alone even when
    // deleteNull is set.
    const struct {
        const char* what;
        std::string path;
        bool deleteNull, expected, existsAfter;
    } cases[] = {
        {"missing", root() + "missing", true, false, false},
        {"a folder", root(), true, false, true},
        {"non-empty", full, true, true, true},
        {"empty, deleteNull set", empty, true, false, false},
        {"empty, deleteNull clear", empty, false, true, true},
    };
    for (const auto& c : cases) {
        // Both files are written again for each case, since one of the cases deletes the empty
        // one.
        writeFile(full, "data");
        writeFile(empty, "");
        EXPECT_EQ(FileTool::CheckFileNotNull(c.path, c.deleteNull), c.expected) << c.what;
        EXPECT_EQ(fs::exists(c.path), c.existsAfter) << c.what;
    }
}

TEST_F(FileToolTest, DeleteFilesRemovesTheTreeAndDeleteFolderCanKeepTheFolder) {
    const std::string top = root() + "upload/";
    // Rebuilds the same nested tree before each of the deletions below, which all start from a
    // full folder.
    const auto fill = [&] {
        writeFile(top + "a.zip", "a");
        writeFile(top + "sub/b.txt", "b");
        writeFile(top + "sub/deeper/c.txt", "c");
        writeFile(top + "other/d.txt", "d");
    };
    fill();
    // The second argument tells whether the folder itself goes too; with false it stays, but
    // empty.
    EXPECT_TRUE(FileTool::DeleteFolder(top, false));
    EXPECT_TRUE(fs::is_directory(top));
    EXPECT_TRUE(fs::is_empty(top));

    fill();
    EXPECT_TRUE(FileTool::DeleteFolder(top, true));
    EXPECT_FALSE(fs::exists(top));

    fill();
    EXPECT_TRUE(FileTool::DeleteFiles(top));
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(FileTool::DeleteFiles(top)) << "a missing path is no error";

    writeFile(root() + "single.sqlite", "x");
    // DeleteFiles takes the path of a single file as well as that of a folder.
    EXPECT_TRUE(FileTool::DeleteFiles(root() + "single.sqlite"));
    EXPECT_FALSE(fs::exists(root() + "single.sqlite"));
}

TEST_F(FileToolTest, DeletingATreeNeverFollowsALinkOutOfIt) {
    const std::string outside = root() + "outside/";
    writeFile(outside + "keep.jpg", "photo");
    writeFile(root() + "temp/x.txt", "x");
    // A link inside the tree that points to a folder beside it, which a deletion following links
    // would empty.
    fs::create_directory_symlink(outside, root() + "temp/link");

    EXPECT_TRUE(FileTool::DeleteFiles(root() + "temp"));
    EXPECT_FALSE(fs::exists(root() + "temp"));
    // Removing the tree takes away the link itself and leaves the folder it points to as it was.
    EXPECT_TRUE(fs::exists(outside + "keep.jpg"));
}

TEST_F(FileToolTest, FailedImageWriteReachesTheLogThroughTheEngineHookAndSaveFileReplaces) {
    FileTool::RegisterOnLog();
    // The parent folder does not exist, so the write fails. The problem is reported to the
    // engine's log and gets into the file through the hook registered above.
    FileTool::FileWriteImagePhone(root() + "no-such-folder/photo.jpg", "jpeg bytes");
    const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, "Error");
    EXPECT_NE(entries[0].message.find("FileWriteImagePhone"), std::string::npos);

    const std::string pdf = root() + "report.pdf";
    FileTool::SaveFile(pdf, "old content, longer");
    // Shorter than the first content, so leftovers would show if the file were not cut. The length
    // is given because the zero byte would otherwise end the text.
    FileTool::SaveFile(pdf, std::string("new\0pdf", 7));
    EXPECT_EQ(readFile(pdf), std::string("new\0pdf", 7));
    // Writing an image also replaces what was there, and puts down the bytes as given.
    FileTool::FileWriteImagePhone(pdf, "jpeg");
    EXPECT_EQ(readFile(pdf), "jpeg");
}

TEST_F(FileToolTest, CopyDirectoryCopiesTheTreeButNotIntoItself) {
    const std::string source = root() + "src/";
    writeFile(source + "top.txt", "top");
    writeFile(source + "sub/inner.txt", "inner");

    EXPECT_TRUE(FileTool::CopyDirectory(source, root() + "copy"));
    EXPECT_EQ(readFile(root() + "copy/top.txt"), "top");
    EXPECT_EQ(readFile(root() + "copy/sub/inner.txt"), "inner");

    // The target lies inside the source, so copying the sub-folders would meet the folder just
    // created. The call reports false after copying the files at the top.
    EXPECT_FALSE(FileTool::CopyDirectory(source, source + "sub/nested"));
    EXPECT_EQ(readFile(source + "sub/nested/top.txt"), "top") << "top-level files are still copied";
    // No sub-folder was carried over, which is what keeps the copy from nesting in itself.
    EXPECT_FALSE(fs::exists(source + "sub/nested/sub"));
    const std::vector<Entry> entries = parseLog(logText("2024_03_20"));
    // One entry in total, so the successful copy before it logged nothing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "父目录不能拷贝到子目录！");
}

TEST_F(FileToolTest, TextHelpersReadLinesAndConvertEncodings) {
    const std::string path = root() + "text.txt";
    writeFile(path, kBom + "one\r\ntwo\nthree");
    // The byte-order mark is dropped, and each line ends in CR LF whatever it had before,
    // including the last one, which had no line break.
    EXPECT_EQ(FileTool::FileRead(path), "one\r\ntwo\r\nthree\r\n");
    // A missing file reads as empty text and does not throw.
    EXPECT_EQ(FileTool::FileRead(root() + "missing.txt"), "");

    writeFile(path, "caf\xC3\xA9");
    FileTool::ConvertFileEncoding(path, root() + "utf16.txt", "UTF-16LE");
    // Four characters become 8 bytes, low byte first and without a byte-order mark; the two UTF-8
    // bytes C3 A9 turn into E9 00. The length is explicit because of the zero bytes.
    EXPECT_EQ(readFile(root() + "utf16.txt"), std::string("c\0a\0f\0\xE9\0", 8));
    // An encoding name that the converter does not know must raise an error.
    EXPECT_THROW(FileTool::ConvertFileEncoding(path, "", "NO-SUCH-ENCODING"), std::runtime_error);
}
