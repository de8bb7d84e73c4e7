/*
 * Whole-file and folder helpers: they read a file, change its line ends or encoding, copy or
 * delete trees, open a folder on the desktop and name the calling functions. Reading goes through
 * readAll, which throws, and each public function decides what becomes of that:
 * ConvertFileEncoding and the FileRead with an encoding let it through, while the other readers
 * turn it into an empty string. The copying and deleting functions report failure as false and
 * leave in place whatever they had done by then.
 */
#include <dlfcn.h>
#include <execinfo.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "data/FileTool.h"
#include "data/FileTool+Internal.h"
#include "data/StringUtil.h"
#include "platform/EngineLog.h"
#include "platform/Paths.h"

// posix_spawnp takes the child's environment as an argument; OpenFolder hands over this process's
// own.
extern char** environ;

namespace fs = std::filesystem;

namespace FileTool {
namespace {

using namespace internal;
using VarnuEnum::LogLevel;

std::string readAll(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::string out;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    // Asked before fclose, since the stream must not be touched afterwards. fread returns 0 both
    // at the end of the file and on an error, so only ferror tells a short read from a complete
    // one.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error("cannot read " + path);
    return out;
}

// The text's lines (ended by "\r\n", "\n" or "\r"), each followed by "\r\n".
std::string linesWithCrLf(std::string text) {
    if (text.compare(0, 3, kUtf8Bom) == 0) text.erase(0, 3);
    std::string out;
    size_t start = 0;
    // "a\n\nb" becomes "a\r\n\r\nb\r\n": the empty line is kept and the last line gains an ending.
    // "a\n" gives just "a\r\n", because start then equals the size and no empty line follows.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.append(text, start, end - start);
        out += "\r\n";
        // Steps over the "\n" of a "\r\n" pair, which would otherwise count as a second, empty
        // line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return out;
}

// Compares the paths as text, in lower case and with "." and ".." folded away; symbolic links are
// not resolved. A folder counts as lying inside itself.
bool liesInside(const fs::path& target, const fs::path& source) {
    std::string t = StringUtil::ToLower(fs::absolute(target).lexically_normal().string());
    std::string s = StringUtil::ToLower(fs::absolute(source).lexically_normal().string());
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    // The character after the shared prefix must be a slash: "/a/b/c" lies inside "/a/b", but
    // "/a/bc" does not.
    return t == s || (t.size() > s.size() && t.compare(0, s.size(), s) == 0 && t[s.size()] == '/');
}

}  // namespace

std::string GetPlanDataDirPath() { return ""; }

std::string getAttachmentsPathByContext() { return getAttachmentsPath(); }

std::string GetSchedulePdfDirPath() {
    const std::string installed = platform::resourcePath();
    platform::consoleEcho(installed + "----------------------------------------installation data folder");
    platform::consoleEcho(platform::packagedFilesPath() + "----------------------------------------packaged files folder");
    return installed;
}

std::string GetPdfDirPath() { return GetDirPath("data/"); }

// The source is read completely before anything is written, so dest may be the source itself, and
// a failed conversion leaves the file as it was.
void ConvertFileEncoding(const std::string& source, const std::string& dest, const std::string& encoding) {
    const std::string input = readAll(source);
    iconv_t converter = ::iconv_open(encoding.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("unknown encoding " + encoding);
    std::string output;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[4096];
    bool failed = false;
    while (true) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // iconv moves in and inLeft forward itself, so the next round goes on where this one
        // stopped. For an empty source the null input only resets the converter.
        const size_t result = ::iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        // Appended before the result is looked at, because a call that stops on a full buffer has
        // still produced output.
        output.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush any shift state, then stop.
                out = buffer;
                outLeft = sizeof buffer;
                ::iconv(converter, nullptr, nullptr, &out, &outLeft);
                output.append(buffer, sizeof buffer - outLeft);
                break;
            }
        } else if (errno != E2BIG) {
            failed = true;
            break;
        }
    }
    ::iconv_close(converter);
    if (failed) throw std::runtime_error("cannot convert " + source + " to " + encoding);
    const std::string error = writeAll(dest.empty() ? source : dest, output);
    if (!error.empty()) throw std::runtime_error(error);
}

bool FileWrite(const std::string& path, const std::string& text, bool append) {
    FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    // The line break goes before the text, so an appended entry starts on a new line and a newly
    // written file begins with an empty one.
    const std::string data = "\r\n" + text;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may fail to reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

// A missing file, a folder, a read error and an empty file all give "", so the caller cannot tell
// them apart.
std::string FileRead(const std::string& path) {
    try {
        if (!fs::is_regular_file(path)) return "";
        return linesWithCrLf(readAll(path));
    } catch (...) {
        return "";
    }
}

std::string FileRead(const std::string& path, const std::string& /*encoding*/) {
    if (!fs::exists(path)) return "";
    return linesWithCrLf(readAll(path));
}

// Returns the bytes unchanged, with no line-end conversion and any byte order mark still in place.
std::string FileReadPhone(const std::string& path) {
    try {
        if (!fs::exists(path)) return "";
        return readAll(path);
    } catch (const std::exception& e) {
        platform::engineLog(platform::LogType::Error, std::string("FileRead: ") + e.what());
        return "";
    }
}

void FileWritePhone(const std::string& path, const std::string& bytes) {
    const std::string error = writeAll(path, bytes);
    if (!error.empty()) platform::engineLog(platform::LogType::Error, "FileWritePhone: " + error);
}

bool CopyDirectory(const std::string& source, const std::string& target) {
    try {
        // The target has to exist before copy_file can put anything into it. Files of the same
        // name are overwritten, and others already there stay.
        createPrivateFolders(target);
        for (const auto& entry : fs::directory_iterator(source))
            if (!isRealDirectory(entry.path()))
                fs::copy_file(entry.path(), fs::path(target) / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        // Copying a folder into its own sub-folder would never end.
        if (liesInside(target, source)) {
            FileLog("父目录不能拷贝到子目录！", LogLevel::Error);
            return false;
        }
        // Each level repeats the whole procedure for its own pair of folders, and the first
        // failure ends the copy at every level above.
        for (const auto& sub : directSubFolders(source))
            if (!CopyDirectory(sub.string(), (fs::path(target) / sub.filename()).string())) return false;
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

bool DeleteFiles(const std::string& folder, const std::string& suffix) {
    try {
        // Matches are collected first and removed afterwards, because it is unspecified whether a
        // running directory iterator notices changes to the tree. Folders stay, even when emptied;
        // the suffix is compared case-sensitively, and an empty one matches every file.
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            if (!isRealDirectory(entry.path()) && path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(entry.path());
        }
        for (const auto& file : files) fs::remove(file);
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

// Stops at the first path that fails; the paths before it are already deleted.
bool DeleteMultipleFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        if (!DeleteFiles(path)) return false;
    return true;
}

void OpenFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    // Given as one argument, not through a shell, so the path needs no quoting.
    const std::string fullPath = fs::absolute(path, ec).string();
    char program[] = "xdg-open";
    // The argument array wants writable, NUL-terminated characters, hence the copy with its own
    // terminator.
    std::vector<char> argument(fullPath.begin(), fullPath.end());
    argument.push_back('\0');
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return;
    // Waiting collects the child's exit status, so it does not linger as a zombie, and the
    // detached thread keeps the caller from blocking. The pid is captured by value because this
    // function returns first.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

std::string GetStackTraceModelName() {
    static const std::string left_out = "ResponseWrite,ResponseWriteError,";
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::vector<std::string> names;
    // Frame 0 is this function itself. The walk ends at the first frame without a symbol name, so
    // callers further out are then missing from the result.
    for (int i = 1; i < count; ++i) {  // from the caller outward
        Dl_info info{};
        if (::dladdr(frames[i], &info) == 0 || !info.dli_sname) break;
        std::string name = demangle(info.dli_sname);
        // The argument list goes first, since its types may contain "::" too:
        // "A::run(std::string)" becomes "A::run" and then "run".
        if (const size_t paren = name.find('('); paren != std::string::npos) name.erase(paren);
        if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
        if (name.empty() || left_out.find(name) != std::string::npos) continue;
        names.push_back(name);
    }
    std::string out;
    // Reversed so that the outermost caller comes first, as in "main()->load()->parse()"; the
    // arrow after the last name is trimmed below.
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += *it + "()->";
    while (!out.empty() && (out.back() == '-' || out.back() == '>')) out.pop_back();
    return out;
}

void DebugLog(const std::string& text, LogLevel level) {
    if (rank(level) >= rank(CurrentLogLevel)) platform::consoleEcho(text);
}

}  // namespace FileTool
