#pragma once
#include <string_view>

// The sign-in's and the main menu's own texts.
namespace LoginTexts {

inline constexpr std::string_view AccountEmpty = "account can not be null";
inline constexpr std::string_view PasswordEmpty = "password can not be null";
inline constexpr std::string_view DatabaseMissing = "The system file does not exist and needs to be synchronized first";
inline constexpr std::string_view OfflineRefused = "Login failed due to network issues.";
inline constexpr std::string_view LoginHttpError = "Login error,Please retry a later";
inline constexpr std::string_view AccountInvalid = "Account is invalid, please check and try again.";
inline constexpr std::string_view AccountLocked = "Account has been locked or inactivated, please contact the system administrator.";
inline constexpr std::string_view PasswordWrong = "Password is wrong, please check and try again.";
inline constexpr std::string_view LocalWrong = "Please check the account or password!";
inline constexpr std::string_view LocalLocked =
    "Your account is locked due to too many failed attempt.  Please contact the administrator. ";
inline constexpr std::string_view LocalNoUsers = "no such user in local file";
inline constexpr std::string_view OptimizingLocalData = "Optimizing local data";
inline constexpr std::string_view SyncSuccess = "sync success";
inline constexpr std::string_view SyncNetwork = "Synchronization failed due to network issues.";
inline constexpr std::string_view SyncPermission = "Synchronization failed due to permission issues.";
inline constexpr std::string_view SyncProgram = "Synchronization failed due to program error.";
inline constexpr std::string_view SyncUnreachable = "Data synchronization will not run due to network unreachable.";
inline constexpr std::string_view SyncUnknown = "Synchronization failed due to unknown error.";
inline constexpr std::string_view LogOutQuestion = "Do you want to log out the current account?";
// The menu's hint while local changes wait for upload.
inline constexpr std::string_view UploadWaiting = "Some changes on this phone are not uploaded yet. Tap Sync data to send them.";
// Settings and the initial-password check need the signed-in user's local row.
inline constexpr std::string_view NoLocalUser = "Please synchronize to load your user data.";

// The plain preferences of the sign-in and the synchronisations.
inline constexpr std::string_view KeyLastAsyncTime = "LastAsyncTime";
// The form "LastLoginTime" and "LastAsyncTime" are written and read in.
inline constexpr std::string_view TimeFormat = "yyyy-MM-dd HH:mm:ss";

}  // namespace LoginTexts
