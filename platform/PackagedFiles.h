#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Files packaged with the app (the seed database, schedule PDFs) under packagedFilesPath()
// (Paths.h). On the desktop and the iPhone that is a plain folder; on Android the package is
// reachable only by an address ("jar:file://...!/assets"), whose files are fetched through the
// HTTP layer instead of read.

// Where a packaged file is: the packaged folder (or address) joined with `relative`, which is
// used unchanged.
std::string packagedFile(const std::string& relative);
// Whether the packaged files are reachable only by address (the location contains "://").
bool packagedFilesAreAddressed();

// Every plain file under the folder, in all its sub-folders, as full paths in path order;
// none when the folder cannot be read.
std::vector<std::string> listFilesUnder(const std::string& folder);

// Last write time of a plain file in ms since 1970 UTC; nothing when it does not exist.
std::optional<int64_t> fileLastWriteUtcMs(const std::string& path);
// Copies a file over another through a temporary file beside the target and a rename, so the
// target is never left half-written. The copy is made 0600 (readable by the user alone),
// whatever the source's mode. The target's folder must exist. false on any failure, in which
// case the target is as it was.
bool copyFileReplacing(const std::string& from, const std::string& to);
// Writes the bytes over a file the same way (a temporary beside it, 0600, synced, renamed):
// the file is either the old one or all of the new one. false on any failure.
bool writeFileReplacing(const std::string& to, std::string_view bytes);

}  // namespace platform
