// Reading and replacing packaged and user files: write times, files for the user alone, copies
// that never leave half a file.
#include "platform/PackagedFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

std::string packagedFile(const std::string& relative) { return packagedFilesPath() + "/" + relative; }

bool packagedFilesAreAddressed() { return packagedFilesPath().find("://") != std::string::npos; }

std::vector<std::string> listFilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error)) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<int64_t> fileLastWriteUtcMs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

namespace {

FILE* createUserFile(const std::string& path) {
    // The file is the user's alone from its first byte: the seed database becomes the app's
    // database (SQLite gives its -wal and -shm files the database file's mode), the preferences
    // hold a password hash and the encrypted sign-in. A leftover of an earlier failed write may
    // have any mode, so the file is made anew.
    std::remove(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        std::remove(path.c_str());
    }
    return out;
}

// Flushes the temporary to the disk, closes it and renames it over the target; whatever fails
// (written tells how the writing went) takes the temporary away and leaves the target as it was.
bool finishReplacing(FILE* out, bool written, const std::string& temp, const std::string& to) {
    bool ok = std::fflush(out) == 0 && written;
    ok = ::fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), to.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeFileReplacing(const std::string& to, std::string_view bytes) {
    const std::string temp = to + ".part";
    FILE* out = createUserFile(temp);
    if (!out) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return finishReplacing(out, written, temp, to);
}

bool copyFileReplacing(const std::string& from, const std::string& to) {
    const std::string temp = to + ".part";
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = createUserFile(temp);
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0 && std::fwrite(buffer, 1, n, out) != n) ok = false;
        if (n < sizeof buffer) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    return finishReplacing(out, ok, temp, to);
}

}  // namespace platform
