#pragma once
#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/RowMerge.h"
#include "data/SqliteParameter.h"
#include "data/VeskCallBack.h"
#include "data/t_download_table.h"
#include "data/t_upload_table.h"
#include "net/AppGetConfig.h"
#include "net/AppGetData2.h"
#include "net/App_VehicleOdometerAndHourWithTime.h"
#include "platform/Component.h"
#include "platform/Routine.h"

class ProcessBar;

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

// The host's shared progress bar, or null.
ProcessBar* progressBar();
// Its help text; nothing without a bar.
void SetProgressHelpText(const std::string& text);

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

// ---- Merge of downloaded rows ------------------------------------------------------------
// One downloaded table into the local database (RowMerge: keys replaced, unsent local rows
// kept). While a synchronisation runs the merge goes to a worker thread, on a connection of its
// own, under _lockAsync, and shows its estimates on the progress bar; otherwise it runs on the
// calling thread and has ended when the call returns. Table rules by callMethod, the table's
// name: "t_user" keeps a password hash only in the signed-in account's row; "vehicle_category"
// and "vehicle_department" are replaced whole outside a synchronisation (inside the merge's
// transaction); merged "inspection_report" rows have their attachments fetched.

// How one merge ended. done turns true once, after ok holds the outcome; a worker merge sets
// _isTasking and _isTaskingSuccess as well, for the code that watches a running merge.
struct MergeOutcome {
    explicit MergeOutcome(bool worker) : onWorker(worker) {}
    const bool onWorker;
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
};

namespace merge_detail {
using JsonMerge = RowMergeResult (*)(SqliteHelper&, std::string_view, const RowMergeOptions&);
std::shared_ptr<const MergeOutcome> beginMerge(JsonMerge merge, std::string text, std::string callMethod,
                                               std::vector<std::string> ignores);
// The merge on the calling thread also while a synchronisation runs (then on its connection):
// its outcome is known on return.
bool mergeNow(JsonMerge merge, const std::string& text, const std::string& callMethod,
              const std::vector<std::string>& ignores);
using RowsMerge = std::function<RowMergeResult(SqliteHelper&, const RowMergeOptions&)>;
bool mergeRows(bool empty, const std::string& callMethod, const std::vector<std::string>& ignores,
               const VeskCallBack::CallBackByOneObj& preRefreshProgress,
               const VeskCallBack::CallBackByTwoObj& refreshProgress, const RowsMerge& merge);
}  // namespace merge_detail

// Starts the merge of checkoutStr, a JSON array text of T's rows; ignores names properties left
// out of the statements. Main thread only.
template <class T>
std::shared_ptr<const MergeOutcome> beginDataMerge(std::string checkoutStr, std::string callMethod,
                                                   std::vector<std::string> ignores = {}) {
    return merge_detail::beginMerge(&RowMerge::mergeJson<T>, std::move(checkoutStr), std::move(callMethod),
                                    std::move(ignores));
}

// The same as a bool: true at once for a merge handed to a worker, else the merge's outcome.
template <class T>
bool updateDataToSqliteDB(std::string checkoutStr, const std::string& callMethod,
                          const std::vector<std::string>& ignores = {}) {
    const auto outcome = beginDataMerge<T>(std::move(checkoutStr), callMethod, ignores);
    return outcome->onWorker || outcome->ok;
}

// Rows the caller holds, merged on the calling thread in one transaction; the login's write of
// the signed-in user's row. Like the download, it never replaces a local row whose change waits
// for upload (local_status above 0).
// preRefreshProgress gets each row's index (boxed int) once it is read, refreshProgress each
// statement's index and text while a synchronisation runs; both may be empty. True when the
// rows were written or there were none.
template <class T>
bool updateDataToSqliteDB(const std::vector<T>& checkouts, const std::string& callMethod,
                          const std::vector<std::string>& ignores = {},
                          const VeskCallBack::CallBackByOneObj& preRefreshProgress = {},
                          const VeskCallBack::CallBackByTwoObj& refreshProgress = {}) {
    return merge_detail::mergeRows(checkouts.empty(), callMethod, ignores, preRefreshProgress, refreshProgress,
                                   [&checkouts](SqliteHelper& db, const RowMergeOptions& options) {
                                       return RowMerge::mergeRows(db, checkouts, options);
                                   });
}

// ---- Table download ------------------------------------------------------------------------
// Every routine here is started on syncOwner() (or the host) and calls back on the main thread.

// The request to a download endpoint (its progress "{0} bytes downloaded" while a
// synchronisation runs): tablenames is the JSON array text of the table list
// ({"name": ...} records); each table goes with its pick date ("" asks for the whole table)
// and the signed-in account. callBackList(ok as bool, the reply's records as
// std::vector<AppGetData2>): false with no records for a failed request or a reply that is
// empty, "[]", a transport failure code or not a list of records.
platform::Routine goDownloadTableData3(std::string downloadDataUrl, std::string tablenames,
                                       VeskCallBack::CallBackByTwoObj callBackList);
// The full synchronisation's request (getsynchrodata5).
platform::Routine syncDownloadTableDataHttp3(std::string downloadData, VeskCallBack::CallBackByTwoObj callbackList);
// Applies the reply's records one table after another; callback("0") once every table has
// answered and none failed (the pick dates of the merged tables then advanced in one batch),
// callback("1") when a table failed (sync notice, bar hidden, no pick date written).
// syncIndex and num are the tables finished and started so far in this run.
platform::Routine syncDownloadTableData3(std::vector<AppGetData2> downloadDatas, int syncIndex, int num,
                                         VeskCallBack::CallBackByOneObj callback);
// Whether the per-table step keeps the table's pick date: a download that is no pass of the
// synchronisation (the check-out rows refresh) leaves it where it stood.
enum class PickDate { Written, Kept };

// One table: callBackInt(answer as int) with 0 merged, 1 nothing to apply or a table this app
// does not keep, 2 failed (its pick date cleared). refreshProcess(tablename), when set, just
// before the merge. Outside a synchronisation a merged table's pick date is stamped at once;
// with PickDate::Kept neither that stamp nor the clearing happens.
platform::Routine goDownloadData3(std::string tablename, std::string tabledata, VeskCallBack::CallBackByOneObj callBackInt,
                                  VeskCallBack::CallBackByOneString refreshProcess,
                                  PickDate pickDate = PickDate::Written);
// The tables the download merges, in their row classes.
bool isDownloadTable(const std::string& tablename);
// The merge of a downloaded table by its name; null for a table the download does not keep.
merge_detail::JsonMerge downloadMergeOf(std::string_view tablename);

// ---- The full run ----------------------------------------------------------------------------

// What a full run decided as it began (the due tests, autoall counted in download); the run
// queue reads it to tell whether a caller that needs a download can share the running run.
struct FullRunDecisions {
    bool taken = false;
    bool uploadList = false;
    bool downloadList = false;
    bool download = false;
};

// The full synchronisation: failed attachments sent again, the server time, the table lists
// and configuration when due, every upload table one after another, the odometer reports and,
// when due (or autoall), the download. completion gets exactly one of "0" (every due step
// done), "1" (a step failed; the sync notice was shown), "4" (offline, nothing sent, no bar)
// and "5" (nothing was due), unless the run is cancelled, which calls nothing. Runs on
// syncOwner(); decisions, when given, is filled in as the run decides.
platform::Routine OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj completion,
                                        std::shared_ptr<FullRunDecisions> decisions = nullptr);

// ---- Old-data clean-up ------------------------------------------------------------------------
// The phone keeps `days` days of history. The caller holds _lockAsync for the whole run and
// calls from a worker thread (the login scene does, with 14); both take their own connection,
// so a synchronisation's shared connection and its open transactions are never touched. Rows
// that have not reached the server (local_status above 0) are never deleted: a report stays
// whole while the report, one of its items, one of its maintenance requests or one of its
// items' request objects is pending, and so does a stand-alone request with a pending request
// object.

// Deletes old log files, the deletable reports with their items, maintenance requests and
// the items' request objects, canceled or closed stand-alone requests with their request
// objects, and check-out rows; all rows in one transaction (nothing at all when it fails).
// The two progress texts go to the host's bar through the main-thread queue.
void DelOldDataNew(int days);
// The deletable reports' ids, newest create_dt first: last edited before the day `days` days
// ago, and without a live defect item or with every defect item's links confirmed and none of
// the linked request objects open. Empty when a query fails or a request object id is no
// number.
std::vector<std::string> GetCanDeleteReportIds(int days);

}  // namespace QorSqliteTool
