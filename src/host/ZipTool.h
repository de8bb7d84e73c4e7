#pragma once
#include <optional>
#include <string>
#include <vector>

// Zip archives of a folder tree or of one file (the problem report packs its temp folder), and
// their extraction. Entries are deflated at level 6 with a CRC-32 each; a non-empty password
// protects them with the format's AES-256 encryption. Synchronous, on the caller's thread.
//
// Entry names when a folder is packed, with "name" the folder's last path component (empty
// when the path given ends with "/"): the folder's own files are "name/file" ("file" when the
// name is empty); a sub-folder gets a directory entry "name/sub/" and its files "name/sub/file".
// The folder a call packs never gets a directory entry of its own; which folder that is, is
// decided by each call, so an earlier archive never changes the layout of a later one. Every
// entry name is relative: none begins with "/" or holds a ".." step.
namespace ZipTool {

// File extensions, each with its leading dot (".log"), that are left out. A file's extension is
// its name from the last dot on ("" without a dot), compared exactly. No list leaves nothing out.
using Filters = std::optional<std::vector<std::string>>;

// Packs the folder or file zipFilesPath into the archive toFilePath (created or replaced).
// False when the source is neither an existing folder nor an existing file, or packing failed.
bool Zip(const std::string& zipFilesPath, const std::string& toFilePath, const std::string& zipPassword,
         const std::string& zipFilter);
bool Zip(const std::string& zipFilesPath, const std::string& toFilePath, const std::string& zipPassword,
         const Filters& zipFilters);

// Packs a folder tree. False, and no archive, when the folder does not exist; false when a file
// or sub-folder failed, in which case the archive still holds what was added before.
bool ZipFileDictory(const std::string& FolderToZip, const std::string& ZipedFile, const std::string& Password,
                    const Filters& filterExtensions);

// Packs one file as an entry named by its bare name. A file whose extension is filtered out
// gives true and no archive.
bool ZipFile(const std::string& fileToZip, const std::string& zipedFile, const std::string& zipPassword,
             const Filters& zipFilters);

// Extracts the archive into toDirectoryPath (a folder, with or without a final "/", created
// when missing): each entry goes to that folder followed by its name. Entries whose extension
// is filtered out are skipped. Refused, with the other entries still extracted: names that
// would lead outside the folder (absolute names, ".." steps), a path through a link that is
// already below the folder (nothing below it is followed), and an entry larger than
// AppConfig::maxUnzipEntryBytes(). The extraction stops when its entries together would pass
// AppConfig::maxUnzipBytes(). A file that fails is removed, not left cut off. True when every
// entry that was not filtered out was extracted; false when the archive does not exist (then
// nothing happens) or cannot be read, or when an entry failed. Failures go to the console.
bool UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const std::string& zipFilter);
bool UnZip(const std::string& fileToUnZip, const std::string& toDirectoryPath, const std::string& zipPassword,
           const Filters& zipFilters);

}  // namespace ZipTool
