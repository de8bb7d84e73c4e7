#include "host/ZipTool.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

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

void UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const std::string& zipFilter) {
    UnZip(fileToUnZip, toDirectoryPath, zipPassword, oneFilter(zipFilter));
}

void UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const Filters& zipFilters) {
    std::error_code ec;
    if (!fs::exists(fileToUnZip, ec)) return;
    fs::create_directories(toDirectoryPath, ec);
    int error = 0;
    zip_t* archive = zip_open(fileToUnZip.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        console("cannot open " + fileToUnZip);
        return;
    }
    if (!zipPassword.empty()) zip_set_default_password(archive, zipPassword.c_str());
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<char> block(kExtractBlock);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!rawName) {
            console(zip_strerror(archive));
            break;
        }
        const std::string name = rawName;
        if (name.empty()) continue;
        if (!isRelativeEntryName(name)) {
            console("skipped entry outside the folder: " + name);
            continue;
        }
        const fs::path target = fs::path(toDirectoryPath + name);
        if (name.back() == '/') {
            fs::create_directories(target, ec);
            continue;
        }
        if (filteredOut(target.filename().string(), zipFilters)) continue;
        zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!entry) {
            console(zip_strerror(archive));
            break;
        }
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        bool failed = !out;
        zip_int64_t n = 0;
        while (!failed && (n = zip_fread(entry, block.data(), block.size())) > 0)
            if (!out.write(block.data(), static_cast<std::streamsize>(n))) failed = true;
        if (n < 0) failed = true;
        zip_fclose(entry);
        if (failed) {
            console("cannot extract " + name);
            break;
        }
    }
    zip_discard(archive);
}

}  // namespace ZipTool
