#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "data/VarnuEnum.h"

// What the FileTool files share among themselves; not part of the namespace's interface.
namespace FileTool::internal {

inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// FileTool.cpp
// Creates the folders of path that are missing, each 0700: the data folder holds a password
// hash and the encrypted sign-in, so what the app makes is the user's alone. Folders that are
// there already (a --data-dir the user gave, ~/.local/share) keep their mode. Throws
// std::filesystem::filesystem_error when one cannot be made.
void createPrivateFolders(const std::filesystem::path& path);

// FileTool+Log.cpp
int rank(VarnuEnum::LogLevel level);
std::string demangle(const char* name);

// FileTool+Files.cpp
std::string writeAll(const std::string& path, const std::string& bytes);
bool isRealDirectory(const std::filesystem::path& path);
std::vector<std::filesystem::path> directSubFolders(const std::filesystem::path& folder);

}  // namespace FileTool::internal
