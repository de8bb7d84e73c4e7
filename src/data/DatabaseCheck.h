#pragma once
#include <optional>
#include <string>

// The start-up look at the local database file and what is done with a file that fails it.
// A file that is merely missing tables is not damaged: the schema patch makes them again.
namespace DatabaseCheck {

// Why the file at `path` cannot be used ("file is not a database", the first line of
// `PRAGMA quick_check`, ...), or nothing when it opens and passes the check. A missing or empty
// file has nothing to check (the seed copy puts one in place) and passes.
std::optional<std::string> problem(const std::string& path);

// Renames the file and its -wal and -shm to "<path>.damaged-<yyyyMMddHHmmss>" (the journals
// keep their suffixes, so the moved copy still opens with them for a problem report). Returns
// the new path of the file, or nothing when it could not be moved (nothing was then renamed
// except journals that were already out of the way).
std::optional<std::string> moveAside(const std::string& path);

// Removes the -wal and -shm files beside a database path, so a file put at that path does not
// take on the pages of the one that was there. false when one is there and could not be
// removed.
bool removeJournals(const std::string& path);

}  // namespace DatabaseCheck
