#pragma once
#include <string>
#include <string_view>

// Named constants of the whole app: HTTP result markers, fixed user messages, preference key
// names, configuration values, a date-time pattern and the view templates' names and paths.
namespace ConstVar {

// ---- Result markers: the text an HTTP helper returns in place of a reply body ----------
inline constexpr std::string_view NetWorkErrorStr = "3";  // no reply: no network
inline constexpr std::string_view HttpErrorStr = "2";     // the server answered with an HTTP error

// ---- Fixed user messages (two blanks after each inner full stop, as shown) --------------
inline constexpr std::string_view NeedNetWorkStr = "The current operation requires Internet.";
inline constexpr std::string_view OffLine5Tips =
    "Your device has been offline for over five minutes, please use the  \"Sync data\" button to sync with "
    "the server.";
inline constexpr std::string_view OutServiceRepairTips =
    "This unit is out of service.  Are you sure you have repaired all the problems?";
// {0}: the sub-code, drawn in red by the text widget's markup.
inline constexpr std::string_view UnRepairedDisableMsg =
    "The repair status for code <color='red'>{0}</color> cannot be reversed.  Please add a notes to "
    "indicate why it should not have a repaired status.";
inline constexpr std::string_view UpdateAppTips =
    "There\u2019s a new version available, please go to the app store to update it.  Do you want to "
    "update now?";
// It does begin with a lower-case "here’s".
inline constexpr std::string_view CompulsoryUpdateAppTips =
    "here\u2019s a new version available.  Update is required to continue.  Please go to the app store to "
    "update it.  Do you want to update now?";
inline constexpr std::string_view login_error_tip = "Please check the account or password!";
// The start-up check found the local database damaged and put a fresh seed in its place.
inline constexpr std::string_view DatabaseResetTips = "The local data was damaged and has been reset.  Please sync.";
// The hidden switch to the test server was refused: rows made here would go to the other server.
inline constexpr std::string_view ServerSwitchRefusedTips = "Server not switched: local changes are waiting for upload.";
// A booking or problem-report request that got no usable answer (or a refusal without a reason).
inline constexpr std::string_view OperationFailedStr = "Operation failed!";
// The camera panel's notices (no camera at all; cameras, but none facing away from the user).
inline constexpr std::string_view NoCameraTips = "Your device has no camera!!!";
inline constexpr std::string_view NoBackCameraTips = "Your device has no back camera!!!";
// A taken or picked photo whose file could not be written: nothing is handed back.
inline constexpr std::string_view PhotoNotSavedTips = "The photo could not be saved.";
// The gallery picker's title and media filter.
inline constexpr std::string_view GalleryPickTitle = "Select Images";
inline constexpr std::string_view GalleryPickMediaType = "image/png";
// Stored photos: a new 32-digit GUID followed by this; the thumbnail has "_small" before ".jpg".
inline constexpr std::string_view PhotoFileSuffix = "photo.jpg";
inline constexpr std::string_view PngDataUriPrefix = "data:image/png;base64,";

// Offline seconds from which the host asks the user to synchronise.
inline constexpr double MaxOfflineInterval = 300.0;

// A whole local date-time "yyyy-MM-dd HH:mm:ss", years 2000 to 2039. Day limits follow the
// month's group only (31 or 30), so February is not checked against 28 or 29.
inline constexpr std::string_view DatetimeFormatStr0 =
    "^(((20[0-3][0-9]-(0[13578]|1[02])-(0[1-9]|[12][0-9]|3[01]))|(20[0-3][0-9]-(0[2469]|11)-(0[1-9]|[12][0-9]|30))) "
    "(20|21|22|23|[0-1][0-9]):[0-5][0-9]:[0-5][0-9])$";

// ---- Names of the stored preferences ("LastAsyncTime" has no constant) -----------------
inline constexpr std::string_view KeyIsAsyncAllSuccess = "IsAsyncAllDataSuccess";
inline constexpr std::string_view KeyIsAsync = "IsAsync";
inline constexpr std::string_view KeyGlobalStartingSync = "GlobalStartingSync";
inline constexpr std::string_view KeyAutoLogin = "IsAutoLogin";  // nothing reads or writes it
inline constexpr std::string_view KeyUserId = "UserId";
inline constexpr std::string_view KeyPassword = "Password";
inline constexpr std::string_view KeyAccount = "Account";
inline constexpr std::string_view KeyUserName = "UserName";
inline constexpr std::string_view KeyGlobalAttachPath = "GlobalAttachPath";
inline constexpr std::string_view KeySafetyIncidentUrl = "SafetyIncidentUrl";
inline constexpr std::string_view KeyLaserficheUrl = "LaserficheUrl";
inline constexpr std::string_view KeyOdometerHugeHeight = "OdometerHugeHeight";
inline constexpr std::string_view KeyHourHugeHeight = "HourHugeHeight";
inline constexpr std::string_view KeyUserDataCacheDays = "UserDataCacheDays";
inline constexpr std::string_view KeyLastLoginTime = "LastLoginTime";
inline constexpr std::string_view KeyLastGetUploadTablesTime = "LastGetUploadTablesTime";
inline constexpr std::string_view KeyLastGetDownloadTablesTime = "LastGetDownloadTablesTime";
inline constexpr std::string_view KeyGlobalNewItems = "NewInspectionItem";
inline constexpr std::string_view KeyGlobalOldSel = "NewInspectionOldSel";
inline constexpr std::string_view KeyGlobalTempChangeForReport = "TempChange";
inline constexpr std::string_view KeyGlobalTempNotesItems = "TempNotes";
inline constexpr std::string_view KeyGlobalDownloadFailedAttachPaths = "GlobalDownloadFailedAttachPaths";
inline constexpr std::string_view KeyGlobalUploadFailedAttachPaths = "GlobalUploadFailedAttachPaths";

// ---- Configuration ------------------------------------------------------------------------
// The preference cipher's RSA pair in the XML key-value form (1024 bits). A setting, not a
// constant: the deployment's configuration chooses it, a development pair otherwise.
const std::string& PublicKey();
const std::string& PrivateKey();
// Push-notification application id (a 36-character GUID text) and the store pages opened by
// an accepted update. Placeholders: a release build replaces them with its own.
inline constexpr std::string_view PushAppId = "00000000-0000-0000-0000-000000000000";
inline constexpr std::string_view AppStoreUrl = "itms-apps://itunes.apple.com/app/id0000000000?action=write-review";
inline constexpr std::string_view GoogleStoreUrl = "market://details?id=com.example.vehicleinspection";

// ---- View templates ----------------------------------------------------------------------
// The name is the object name an instance gets (the dialog API finds an open one by it); the
// path is the resource the template is loaded from. Apart from the host's, every template is
// under "Game2D/": shared dialogs in "Common/<folder>/", list rows in "Controls/<screen>/".

inline constexpr std::string_view ViewNameUnDestoryWrapper = "UnDestoryWrapper";
inline constexpr std::string_view ViewPathUnDestoryWrapper = "QOR/Instances/UnDestoryWrapper";

// One template per box type: its name and file are "MessageBox" followed by the type number,
// and this path is the folder that holds them.
inline constexpr std::string_view ViewNameMessageBox = "MessageBox";
inline constexpr std::string_view ViewPathMessageBox = "Game2D/Common/MessageBox/";

inline constexpr std::string_view ViewNameLoading = "Loading";
inline constexpr std::string_view ViewPathLoading = "Game2D/Common/Loading/Loading";

// The dialog pairs are defined in ConstVar.cpp rather than here, so that a change of a
// dialog's template rebuilds the dialog API alone and not every caller.
extern const std::string_view ViewNameMessageView;
extern const std::string_view ViewPathMessageView;
extern const std::string_view ViewNameLoadingBox;
extern const std::string_view ViewPathLoadingBox;
extern const std::string_view ViewNameTextEdit;
extern const std::string_view ViewPathTextEdit;
extern const std::string_view ViewNameTitleEdit;
extern const std::string_view ViewPathTitleEdit;
extern const std::string_view ViewNameTitleEdit1;
extern const std::string_view ViewPathTitleEdit1;
extern const std::string_view ViewNameDateEdit;
extern const std::string_view ViewPathDateEdit;
extern const std::string_view ViewNameDateEdit1;
extern const std::string_view ViewPathDateEdit1;

inline constexpr std::string_view ViewNameDateItem = "DateItem";
inline constexpr std::string_view ViewPathDateItem = "Game2D/Common/Date/DateItem";

inline constexpr std::string_view ViewNameAccidentItem = "AccidentItem";
inline constexpr std::string_view ViewPathAccidentItem = "Game2D/Controls/Accident/AccidentItem";
inline constexpr std::string_view ViewNameHelpItem = "HelpItem";
inline constexpr std::string_view ViewPathHelpItem = "Game2D/Controls/Help/HelpItem";
inline constexpr std::string_view ViewNameReportItem = "ReportItem";
inline constexpr std::string_view ViewPathReportItem = "Game2D/Controls/Report/ReportItem";
inline constexpr std::string_view ViewNameHistoryNoteItem = "HistoryNoteItem";
inline constexpr std::string_view ViewPathHistoryNoteItem = "Game2D/Controls/Report/HistoryNoteItem";
inline constexpr std::string_view ViewNameNoteItem = "NoteItem";
inline constexpr std::string_view ViewPathNoteItem = "Game2D/Controls/Notes/NoteItem";
inline constexpr std::string_view ViewNamePhotoCell = "PhotoCell";
inline constexpr std::string_view ViewPathPhotoCell = "Game2D/Controls/Photos/PhotoCell";
inline constexpr std::string_view ViewNameIndexPhotoCell = "IndexPhotoCell";
inline constexpr std::string_view ViewPathIndexPhotoCell = "Game2D/Controls/Index/IndexPhotoCell";
inline constexpr std::string_view ViewNameVehicleItem = "VehicleItem";
inline constexpr std::string_view ViewPathVehicleItem = "Game2D/Controls/Vehicle/VehicleItem";
inline constexpr std::string_view ViewNameBookingCell = "BookingCell";
inline constexpr std::string_view ViewPathBookingCell = "Game2D/Controls/Vehicle/BookingCell";
inline constexpr std::string_view ViewNameMessageItem = "MessageItem";
inline constexpr std::string_view ViewPathMessageItem = "Game2D/Controls/Trip/MessageItem";
inline constexpr std::string_view ViewNameCheckInVehicleItem = "CheckInVehicleItem";
inline constexpr std::string_view ViewPathCheckInVehicleItem = "Game2D/Controls/Trip/CheckInVehicleItem";
inline constexpr std::string_view ViewNameDriverItem = "DriverItem";
inline constexpr std::string_view ViewPathDriverItem = "Game2D/Controls/MyReport/DriverItem";
inline constexpr std::string_view ViewNameTractorItem = "TractorItem";
inline constexpr std::string_view ViewPathTractorItem = "Game2D/Controls/MyReport/TractorItem";
inline constexpr std::string_view ViewNameTrailerItem = "TrailerItem";
inline constexpr std::string_view ViewPathTrailerItem = "Game2D/Controls/MyReport/TrailerItem";
inline constexpr std::string_view ViewNameRepaireItem = "RepaireItem";
inline constexpr std::string_view ViewPathRepaireItem = "Game2D/Controls/MyReport/RepaireItem";
inline constexpr std::string_view ViewNameMaintenanceItem = "MaintenanceItem";
inline constexpr std::string_view ViewPathMaintenanceItem = "Game2D/Controls/MaintenanceItem/MaintenanceItem";
inline constexpr std::string_view ViewNameHelpNoteItem = "HelpNoteItem";
inline constexpr std::string_view ViewPathHelpNoteItem = "Game2D/Controls/EditReport/HelpNoteItem";
inline constexpr std::string_view ViewNameInspectionItem = "InspectionItem";
inline constexpr std::string_view ViewPathInspectionItem = "Game2D/Controls/EditReport/InspectionItem";
inline constexpr std::string_view ViewNameSubCodeDataItem = "SubCodeDataItem";
inline constexpr std::string_view ViewPathSubCodeDataItem = "Game2D/Controls/EditReport/SubCodeDataItem";
// The superseded sub-code picker's rows.
inline constexpr std::string_view ViewNameSubCodeItem = "SubCodeItem";
inline constexpr std::string_view ViewPathSubCodeItem = "Game2D/Controls/EditReport/SubCodeItem";
// Declared for the editor's unit rows; no screen loads them.
inline constexpr std::string_view ViewNameEditTractorItem = "EditTractorItem";
inline constexpr std::string_view ViewPathEditTractorItem = "Game2D/Controls/EditReport/EditTractorItem";
inline constexpr std::string_view ViewNameEditTrailerItem = "EditTrailerItem";
inline constexpr std::string_view ViewPathEditTrailerItem = "Game2D/Controls/EditReport/EditTrailerItem";

// The troubleshooting upload and the local-data reset: a reset that keeps the database since
// rows are still unsent, an archive that could not be made or its upload not started, a reset
// whose seed copy left no database.
inline constexpr std::string_view ResetKeptDataTip = "Local data was not reset: some changes have not reached the server.";
inline constexpr std::string_view UploadDiagnosticFailedTip = "Upload diagnostic data failed.";
inline constexpr std::string_view ClearLocalDataFailedTip = "Clear local data failed";
// The user settings: a panel shown without the user's row (Generate and Save need it); the
// reset's new synchronisation did not end well; the reset's seed copy left no database.
inline constexpr std::string_view NoUserRowTip = "Please synchronize to load your user data.";
inline constexpr std::string_view ClearLocalDataResyncFailedTip = "Clear local data failed, please synchronize again.";
inline constexpr std::string_view SystemFileMissingTip = "The system file does not exist and needs to be synchronized first";

}  // namespace ConstVar
