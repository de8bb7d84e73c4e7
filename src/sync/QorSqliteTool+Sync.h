#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/SqliteParameter.h"
#include "data/VeskCallBack.h"
#include "data/t_download_table.h"
#include "data/t_upload_table.h"
#include "net/AppGetConfig.h"
#include "net/App_VehicleOdometerAndHourWithTime.h"
#include "platform/Component.h"
#include "platform/Routine.h"

// The synchronisation's share of the data layer's static state.
namespace QorSqliteTool {

// Odometer and hour readings collected per vehicle id, reported by the next synchronisation.
// Main thread only.
inline std::map<int, App_VehicleOdometerAndHourWithTime> _odometerDic;

// ---- Table bookkeeping ------------------------------------------------------------------
// t_upload_table and t_download_table hold one row per table name with the server time of
// the table's last completed pass (its pick date). Table names come from the server's lists;
// they reach SQL as bound values only, so any text is just a name that matches no row.

// The server time of this run as a pick date: "yyyy-MM-dd HH:mm:ss" when SQLite reads the
// text as a date-time (double quotes dropped, a zone suffix brought to UTC as SQLite does),
// else none. A bare number is refused too: julianday would take it for a day count. The
// routines that read the server time store only an accepted value in current_syncdate and
// count anything else as a failed read.
std::optional<std::string> ServerTimeToPickDate(const std::string& serverTime);

// current_syncdate, or "" while it holds a transport failure text ("2" or "3").
std::string current_syncdateStr();

int getLocalUploadTableCount(const std::string& tablename);
int getLocalDownloadTableCount(const std::string& tablename);

// The table's upload pick date as "yyyy-MM-dd HH:mm:ss", "null" when its row has no date,
// none when the row cannot be read. A table without a row gets one first, stamped with
// current_syncdateStr().
std::optional<std::string> getLocalUploadTablePickDate(const std::string& tablename);
// The table's download pick date as "yyyy-MM-dd HH:mm:ss" (the form the download request
// sends), "" when its row has no date, none when the table has no row or it cannot be read.
std::optional<std::string> getLocalDownloadTablePickDate(const std::string& tablename);

// Stamp the table's pick date with current_syncdateStr(), creating its row when missing.
void UdpateLocalUploadTableInfo(const std::string& tablename);
void UdpateLocalDownloadTableInfo(const std::string& tablename);
// The same download stamp as one statement (ending in ";") for a batch; its values are
// appended to parameters, which go beside the statement in the batch's parameter list.
std::string GetUdpateLocalDownloadTableInfoPickDateSql(const std::string& tablename, SqliteParameters& parameters);
// Sets the download pick date to "", so that the next download fetches the whole table.
void UdpateLocalDownloadTableInfoToNull(const std::string& tablename);
// Sets the download pick date to pickdate; none stores NULL.
void UdpateLocalDownloadTableInfoPickDate(const std::string& tablename, const std::optional<DateTime>& pickdate);

std::vector<t_upload_table> getLocalUploadTables();
std::vector<t_download_table> getLocalDownloadTables();

// ---- Due tests --------------------------------------------------------------------------
// Ages are measured against the phone's local clock; pick dates are server times, so the two
// clocks are assumed to agree.

// Whether the upload-table list is fetched from the server again.
bool isGetUploadTable();
// Whether the download-table list and the configuration are fetched again.
bool isGetDownloadloadTable();
// Whether a download is due.
bool isSynDownloadloadData();

// Record a successful list fetch now, in the form the due tests read back.
void SetLastGetUploadTablesTime();
void SetLastGetDownloadTablesTime();

// ---- Configuration ----------------------------------------------------------------------

// Stores the server's links and limits in the config row (updated, or inserted when the
// table is empty); a missing value is stored as NULL.
void updateConfigToSqliteDB(const AppGetConfig& config);

// ---- Progress, cancel and time-outs -----------------------------------------------------
// The synchronisation shows itself on the host's shared progress bar; without a host (or its
// bar) these do nothing. Main thread only. _cancelSync, _TaskingTimeout and the test-wait
// flags are declared with the data layer's state (data/QorSqliteTool.h).

// The failure notice that alertTip shows.
inline constexpr const char* kSyncFailedNotice = "Please check the network and re-synchronize data.";

// The component on the host's node that every routine of the synchronisation (and the requests
// they await) runs on, made on first use; null without a host. A cancel stops exactly these,
// so a booking, problem report or login request started on the host itself still calls back.
platform::Component* syncOwner();

// The waiting form: "Requesting network data...", moving by itself, bar shown.
void AutoUpdateProgress();
// Stops the self-movement; the bar stays as it is.
void AutoInVisbleProgress();
// Hides the bar and clears every display form, so the next waiting form shows plain text.
void InvisbleProgress();
// The failure notice: into the login scene's status line when it is registered, else a toast.
void alertTip();

// Installs the cancel function as the bar's cancel function. The function is one shared
// object (CancelFunction), which the troubleshooting entry and the reset answer run too.
void ResetProgressCancel();
const VeskCallBack::CallBackFunction& CancelFunction();

// The merge watchdog: raises isAsyncingInspectionObjTimeOut1 at _TaskingTimeout + 30 s and
// isAsyncingInspectionObjTimeOut2 at 2 x _TaskingTimeout s of game time, each only while the
// watched inspection_object merge still runs.
platform::Routine TimeOutCheck();
// Releases the merge's test-mode wait after 20 s.
platform::Routine WaitTimeOut20();

}  // namespace QorSqliteTool
