#include "host/ZipTool.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/AppConfig.h"
#include "platform/EngineLog.h"

namespace fs = std::filesystem;

namespace ZipTool {
namespace {

constexpr int kDeflateLevel = 6;
constexpr std::size_t kExtractBlock = 2048;

std::string extensionOf(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

bool filteredOut(const std::string& fileName, const Filters& filters) {
    if (!filters) return false;
    const std::string ext = extensionOf(fileName);
    return std::find(filters->begin(), filters->end(), ext) != filters->end();
}

std::string joinEntry(const std::string& prefix, const std::string& name) {
    if (prefix.empty()) return name;
    if (name.empty()) return prefix;
    return prefix + "/" + name;
}

// An entry name that stays inside whatever folder it is extracted to. Backslashes count as
// separators too, because archive readers on other systems treat them so.
bool isRelativeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// The folder's name as an entry prefix: empty when the path ends with "/", else its last
// component after "." and ".." steps are resolved, so "temp/.." is named after the real folder
// and never yields a ".." entry.
std::string folderNameOf(const std::string& folderPath) {
    if (!folderPath.empty() && folderPath.back() == '/') return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(folderPath), ec).lexically_normal();
    if (ec) p = fs::path(folderPath).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().string();
}

void console(const std::string& text) { platform::consoleEcho("ZipTool: " + text); }

bool readWholeFile(const fs::path& path, void*& data, std::size_t& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0) return false;
    in.seekg(0, std::ios::beg);
    size = static_cast<std::size_t>(length);
    // libzip takes the buffer over and frees it with free() once the archive is written.
    data = std::malloc(size ? size : 1);
    if (!data) return false;
    if (size && !in.read(static_cast<char*>(data), static_cast<std::streamsize>(size))) {
        std::free(data);
        data = nullptr;
        return false;
    }
    return true;
}

// Adds one file's bytes as an entry: deflate level 6, the present local time, and the
// password's encryption when there is one. libzip computes the CRC-32 from the bytes.
bool addFileEntry(zip_t* archive, const fs::path& file, const std::string& entryName, const std::string& password) {
    if (!isRelativeEntryName(entryName)) {
        console("refused entry name " + entryName);
        return false;
    }
    void* data = nullptr;
    std::size_t size = 0;
    if (!readWholeFile(file, data, size)) {
        console("cannot read " + file.string());
        return false;
    }
    zip_source_t* source = zip_source_buffer(archive, data, size, 1);
    if (!source) {
        std::free(data);
        console(zip_strerror(archive));
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        console(zip_strerror(archive));
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
        zip_file_set_mtime(archive, i, std::time(nullptr), 0) != 0 ||
        (!password.empty() && zip_file_set_encryption(archive, i, ZIP_EM_AES_256, password.c_str()) != 0)) {
        console(zip_strerror(archive));
        return false;
    }
    return true;
}

// A folder and, recursively, its sub-folders. isMain marks the folder the call packs, which
// gets no directory entry.
bool addFolder(zip_t* archive, const fs::path& folder, const std::string& folderName, bool isMain,
               const std::string& parentPrefix, const Filters& filters, const std::string& password) {
    bool ok = true;
    if (!isMain) {
        const std::string dirEntry = joinEntry(parentPrefix, folderName) + "/";
        if (!isRelativeEntryName(dirEntry) || zip_dir_add(archive, dirEntry.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
            console("cannot add directory entry " + dirEntry);
            ok = false;
        }
    }
    std::vector<fs::path> subFolders;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        console("cannot list " + folder.string() + ": " + ec.message());
        return false;
    }
    for (; ok && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A linked folder is left out: following links could loop back up the tree.
        if (it->is_symlink(typeError) && it->is_directory(typeError)) continue;
        if (it->is_directory(typeError)) {
            subFolders.push_back(it->path());
            continue;
        }
        const std::string fileName = it->path().filename().string();
        if (filteredOut(fileName, filters)) continue;
        const std::string entryName = joinEntry(parentPrefix, folderName.empty() ? fileName : folderName + "/" + fileName);
        if (!addFileEntry(archive, it->path(), entryName, password)) ok = false;
    }
    if (ec) {
        console("cannot list " + folder.string() + ": " + ec.message());
        ok = false;
    }
    if (!ok) return false;
    // Sub-folders come after all files of the folder, as the file loop ends before them.
    const std::string childPrefix = joinEntry(parentPrefix, folderName);
    for (const auto& sub : subFolders)
        if (!addFolder(archive, sub, sub.filename().string(), false, childPrefix, filters, password)) return false;
    return true;
}

zip_t* createArchive(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        console("cannot create " + path + ": " + zip_error_strerror(&e));
        zip_error_fini(&e);
    }
    return archive;
}

// libzip writes nothing for an archive without entries (and removes the file it replaces);
// the caller asked for an archive, so an empty one is written: the end record alone.
bool writeEmptyArchive(const std::string& path) {
    static const char endRecord[22] = {'P', 'K', 5, 6};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(endRecord, sizeof endRecord);
    return static_cast<bool>(out);
}

bool finishArchive(zip_t* archive, const std::string& path) {
    const bool empty = zip_get_num_entries(archive, 0) == 0;
    if (zip_close(archive) != 0) {
        console("cannot write " + path + ": " + zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    if (empty) return writeEmptyArchive(path);
    return true;
}

Filters oneFilter(const std::string& filter) { return std::vector<std::string>{filter}; }

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The name's path components, "." and empty steps left out (the name is relative and has no
// ".." step: isRelativeEntryName).
std::vector<std::string> componentsOf(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// The folder of the first count components below base, each made when missing. Every step is
// opened without following a link: a link already in the target folder (made by an earlier
// archive or by anybody else) must not carry an entry out of it. Invalid on any failure.
Fd openFolderBelow(int base, const std::vector<std::string>& parts, std::size_t count) {
    Fd folder(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; folder.valid() && i < count; ++i) {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(folder.get(), parts[i].c_str(), flags);
        if (next < 0 && errno == ENOENT && ::mkdirat(folder.get(), parts[i].c_str(), 0777) == 0)
            next = ::openat(folder.get(), parts[i].c_str(), flags);
        folder = Fd(next);
    }
    return folder;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class Extracted { Done, Failed, OverTotal };

// Writes one file entry to leaf in folder, at most entryLimit bytes and at most what is left
// of the extraction's total (written counts the bytes of all entries). The size in the
// archive is checked first, then the bytes as they inflate, since the recorded size may lie.
// A file that fails is removed, so no cut-off file is left looking like a whole one.
Extracted extractFile(zip_t* archive, zip_uint64_t index, int folder, const std::string& leaf,
                      std::uint64_t entryLimit, std::uint64_t totalLimit, std::uint64_t& written,
                      std::vector<char>& block, std::string& why) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (st.size > entryLimit) {
            why = "larger than an entry may be";
            return Extracted::Failed;
        }
        if (st.size > totalLimit - written) {
            why = "past the size limit of the extraction";
            return Extracted::OverTotal;
        }
    }
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        why = zip_strerror(archive);
        return Extracted::Failed;
    }
    Extracted result = Extracted::Done;
    Fd out(::openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out.valid()) {
        why = std::string("cannot write: ") + std::strerror(errno);
        result = Extracted::Failed;
    }
    std::uint64_t size = 0;
    while (result == Extracted::Done) {
        const zip_int64_t n = zip_fread(entry, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) {
            why = zip_file_strerror(entry);
            result = Extracted::Failed;
        } else if ((size += static_cast<std::uint64_t>(n)) > entryLimit) {
            why = "larger than an entry may be";
            result = Extracted::Failed;
        } else if (size > totalLimit - written) {
            why = "past the size limit of the extraction";
            result = Extracted::OverTotal;
        } else if (!writeAll(out.get(), block.data(), static_cast<std::size_t>(n))) {
            why = std::string("cannot write: ") + std::strerror(errno);
            result = Extracted::Failed;
        }
    }
    zip_fclose(entry);
    if (result == Extracted::Done) {
        written += size;
    } else if (out.valid()) {
        ::unlinkat(folder, leaf.c_str(), 0);
    }
    return result;
}

}  // namespace

bool Zip(const std::string& zipFilesPath, const std::string& toFilePath, const std::string& zipPassword,
         const std::string& zipFilter) {
    return Zip(zipFilesPath, toFilePath, zipPassword, oneFilter(zipFilter));
}

bool Zip(const std::string& zipFilesPath, const std::string& toFilePath, const std::string& zipPassword,
         const Filters& zipFilters) {
    std::error_code ec;
    if (fs::is_directory(zipFilesPath, ec)) return ZipFileDictory(zipFilesPath, toFilePath, zipPassword, zipFilters);
    if (fs::is_regular_file(zipFilesPath, ec)) return ZipFile(zipFilesPath, toFilePath, zipPassword, zipFilters);
    return false;
}

bool ZipFileDictory(const std::string& FolderToZip, const std::string& ZipedFile, const std::string& Password,
                    const Filters& filterExtensions) {
    std::error_code ec;
    if (!fs::is_directory(FolderToZip, ec)) return false;
    zip_t* archive = createArchive(ZipedFile);
    if (!archive) return false;
    const bool added =
        addFolder(archive, fs::path(FolderToZip), folderNameOf(FolderToZip), true, "", filterExtensions, Password);
    const bool written = finishArchive(archive, ZipedFile);
    return added && written;
}

bool ZipFile(const std::string& fileToZip, const std::string& zipedFile, const std::string& zipPassword,
             const Filters& zipFilters) {
    std::error_code ec;
    if (!fs::is_regular_file(fileToZip, ec)) {
        console("no file " + fileToZip);
        return false;
    }
    const std::string name = fs::path(fileToZip).filename().string();
    if (filteredOut(name, zipFilters)) return true;
    zip_t* archive = createArchive(zipedFile);
    if (!archive) return false;
    const bool added = addFileEntry(archive, fs::path(fileToZip), name, zipPassword);
    const bool written = finishArchive(archive, zipedFile);
    return added && written;
}

bool UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const std::string& zipFilter) {
    return UnZip(fileToUnZip, toDirectoryPath, zipPassword, oneFilter(zipFilter));
}

bool UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const Filters& zipFilters) {
    std::error_code ec;
    if (!fs::exists(fileToUnZip, ec)) return false;
    fs::create_directories(toDirectoryPath, ec);
    int error = 0;
    zip_t* archive = zip_open(fileToUnZip.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        console("cannot open " + fileToUnZip);
        return false;
    }
    // The target folder itself is the caller's and may be reached through a link; below it
    // nothing is followed. Entry names are taken below it whether or not the path ends in "/".
    const Fd target(::open(toDirectoryPath.empty() ? "." : toDirectoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.valid()) {
        console("cannot open the folder " + toDirectoryPath);
        zip_discard(archive);
        return false;
    }
    if (!zipPassword.empty()) zip_set_default_password(archive, zipPassword.c_str());
    const std::uint64_t entryLimit = AppConfig::maxUnzipEntryBytes();
    const std::uint64_t totalLimit = AppConfig::maxUnzipBytes();
    std::uint64_t written = 0;
    bool allExtracted = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<char> block(kExtractBlock);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, 0);
        if (!rawName) {
            console(zip_strerror(archive));
            allExtracted = false;
            continue;
        }
        const std::string name = rawName;
        if (name.empty()) continue;
        if (!isRelativeEntryName(name)) {
            console("skipped entry outside the folder: " + name);
            allExtracted = false;
            continue;
        }
        const std::vector<std::string> parts = componentsOf(name);
        if (name.back() == '/' || parts.empty()) {
            if (!openFolderBelow(target.get(), parts, parts.size()).valid()) {
                console("cannot make the folder " + name);
                allExtracted = false;
            }
            continue;
        }
        if (filteredOut(parts.back(), zipFilters)) continue;
        const Fd folder = openFolderBelow(target.get(), parts, parts.size() - 1);
        std::string why = "cannot make its folder";
        const Extracted result =
            folder.valid()
                ? extractFile(archive, index, folder.get(), parts.back(), entryLimit, totalLimit, written, block, why)
                : Extracted::Failed;
        if (result == Extracted::Done) continue;
        console("cannot extract " + name + ": " + why);
        allExtracted = false;
        if (result == Extracted::OverTotal) break;
    }
    zip_discard(archive);
    return allExtracted;
}

}  // namespace ZipTool
