#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/JsonModel.h"
#include "data/VeskCallBack.h"
#include "net/App_VehicleOdometerAndHourWithTime.h"
#include "platform/Routine.h"

// The upload half of the synchronisation: one table's changed rows to the server, the files
// they name, the odometer readings they carry, the pending-upload test, and the upload-only
// run. Everything here runs on the main thread; a routine runs on whatever component starts
// it (the synchronisation starts them on syncOwner(), so a cancel stops them).
namespace QorSqliteTool {

// The plain preference that keeps the odometer readings still to be reported (a JSON array).
inline constexpr std::string_view kPendingOdometerReadingsKey = "PendingOdometerReadings";

// ---- Rows to upload --------------------------------------------------------------------------

// One row read for upload: the row (local_status left at its class's default, as the server
// gets it), its JSON text as sent, and its rowid, which finds it again when it has no qorguid.
struct UploadRow {
    std::unique_ptr<JsonModel> row;
    std::string json;
    std::int64_t rowid = 0;
    // The row's qorguid, "" when it has none.
    std::string qorguid;
};

// The rows of one upload pass.
struct UploadBatch {
    std::string tablename;
    std::vector<UploadRow> rows;
    // The JSON array text of the rows, the message's tabledata.
    std::string tabledata() const;
};

namespace upload_detail {
using MakeRow = std::unique_ptr<JsonModel> (*)();
template <class T>
std::unique_ptr<JsonModel> makeRow() {
    return std::make_unique<T>();
}
// The row class of a served table by its name; null for a name the upload does not serve.
MakeRow rowClassOf(const std::string& tablename);
UploadBatch getUpdatedRows(const std::string& tablename, MakeRow makeRow);
platform::Routine goUploadTableData(std::string uploadDataUrl, std::string tablename, MakeRow makeRow,
                                    VeskCallBack::CallBackByOneObj callBackInt);
}  // namespace upload_detail

// The 37 tables the upload serves, each read into the row class of its own name. Exact,
// case-sensitive names.
bool isUploadTable(const std::string& tablename);
const std::vector<std::string>& uploadTableNames();

// Whether the local table has a local_status column; a table without one (or no such table)
// never has anything to upload.
bool hasLocalStatus(const std::string& tablename);

// The rows waiting for upload: local_status above 0, in the table's natural order, soft-deleted
// rows included; t_user rows only with a password, since the server cannot take a user
// without one. Log tag "qor108". Nothing (and no error) for a table without local_status.
UploadBatch getUpdatedRows(const std::string& tablename);
template <class T>
std::vector<T> getUpdatedData(const std::string& tablename) {
    UploadBatch batch = upload_detail::getUpdatedRows(tablename, &upload_detail::makeRow<T>);
    std::vector<T> rows;
    rows.reserve(batch.rows.size());
    for (UploadRow& r : batch.rows) rows.push_back(std::move(static_cast<T&>(*r.row)));
    return rows;
}

// After the server stored batch (or found nothing to send): marks in step exactly the rows that were sent and still read
// as they were sent (found by qorguid, else by rowid), so a row edited while its upload was in
// flight stays marked and goes with the next pass. t_user rows without a password, which can
// never be sent, are marked in step too. One transaction; log tag "qor109".
bool UpdateLocalStatus(const UploadBatch& batch);

// ---- One table ---------------------------------------------------------------------------------

// One upload pass of one table: makes sure it has its t_upload_table row, reads its rows to
// upload and posts them (goUploadData); with nothing to send, marks the table in step, advances
// its pick date and answers 0 at once. callBackInt(answer as int) exactly once.
template <class T>
platform::Routine goUploadTableData(std::string uploadDataUrl, std::string tablename,
                                    VeskCallBack::CallBackByOneObj callBackInt) {
    return upload_detail::goUploadTableData(std::move(uploadDataUrl), std::move(tablename),
                                            &upload_detail::makeRow<T>, std::move(callBackInt));
}
// The same, the row class found by the table's name: 2 for a name outside the served list.
platform::Routine goUploadTableData(std::string uploadDataUrl, std::string tablename,
                                    VeskCallBack::CallBackByOneObj callBackInt);

// Posts one message (jsonbody, the AppPostData of batch) and handles the reply. "true" (exactly)
// marks the sent rows in step, advances the pick date, uploads the files the rows name and
// merges the odometer readings (collected before the post) into _odometerDic, and answers 0.
// Any other reply ("false", an empty or unreadable text, the transport's "2" or "3") changes
// nothing and answers 2, so a run stops and fails rather than end as done; so does a request
// that could not be made (logged "qor DownloadData" and the error).
platform::Routine goUploadData(std::string uploadurl, std::string jsonbody, std::shared_ptr<const UploadBatch> batch,
                               VeskCallBack::CallBackByOneObj callBackInt);

// ---- Files ----------------------------------------------------------------------------------

// Uploads one file of the attachments folder to postattachdata. The name goes onto the
// failed-upload list before the upload starts and comes off when it succeeds, so an upload
// that never ends (a cancel, the app closed) is sent again by the next full synchronisation. A
// name that is no bare file name, or whose file is missing, is logged and not listed.
void uploadAttachment(const std::string& filename);
// The failed-upload list ("GlobalUploadFailedAttachPaths") sent again, each through
// uploadAttachment, beside a run that does not wait for them: both runs do this at their start.
void resendFailedAttachments();

// ---- Odometer readings ------------------------------------------------------------------------

// The readings of check-ins waiting for upload, newest check-in first.
std::vector<App_VehicleOdometerAndHourWithTime> getOdomandHoursFromCheckouthistory();
// The readings of completed pre-trip reports changed on the phone, newest first.
std::vector<App_VehicleOdometerAndHourWithTime> getOdomandHoursFromReport();
// Keeps the newest reading per vehicle: a vehicle not yet in _odometerDic is added; a stored
// reading is replaced only when both have a time and the stored one is earlier. Readings without
// a vehicle id are skipped.
void mergeOdometerReadings(const std::vector<App_VehicleOdometerAndHourWithTime>& readings);
// One setOdometerAndHour post per reading of _odometerDic, each queued for after the frame and
// sent only when the device is online at that moment; nothing waits for them. The readings of
// earlier runs that the server has not taken yet join first where this run has none newer for
// their vehicle. Every reading is kept (the preference "PendingOdometerReadings") from before
// its post until the server answers it with success, so one that fails, finds the device
// offline or never answers (a cancel, the app closed) goes with the next run.
void ReportOdometerReadings();
// The readings kept for a later report, newest per vehicle.
std::vector<App_VehicleOdometerAndHourWithTime> pendingOdometerReadings();

// ---- Pending-upload test -----------------------------------------------------------------------

// Whether any row still waits for upload in the tables of t_upload_table: asked table by table;
// a table without local_status is passed over, soft-deleted rows do not count (trigger_message
// rows always do, as do the rows of a table without delete_dt) and neither do t_user rows
// without a password. t_upload_table naming trigger_message alone counts as nothing pending. A
// query that fails counts as pending, so a caller that deletes the database on false never does
// so blind. Log tag "qor78".
bool hasNewDataUpload();

// ---- The upload loop and the upload-only run ------------------------------------------------

// The counters of an upload loop: tables started (num) and answered (syncIndex), the latest
// answer (flag; 2 is a failure), the list's length and the table being uploaded.
struct UploadLoopState {
    int num = 0;
    int syncIndex = 0;
    int flag = 0;
    int maxCount = 0;
    std::string tablename;
};

// The tables of an upload list one after another through QorApi::goUploadTables, each started
// once the one before has answered and shown as "Uploading data..." at the bar value num. Ends
// once the last table has answered, or without starting the next table when one answered 2 (a
// pass that ends without answering counts as 2); state->flag then holds 2. The passes run as
// children of this routine, on its owner.
platform::Routine uploadTableLoop(std::vector<std::string> tablenames, std::shared_ptr<UploadLoopState> state);

// A run's upload: the bar in its counted form (percent and total, up to barMaximum, moving dots
// when asked), the odometer readings of the last run forgotten, then uploadTableLoop.
platform::Routine uploadListedTables(std::vector<std::string> tablenames, std::size_t barMaximum, bool dots,
                                     std::shared_ptr<UploadLoopState> state);

// The upload list of a run: fetched from getsynchrouploadtables when due (the fetch recorded in
// LastGetUploadTablesTime), else the tables of t_upload_table; trigger_message appended when
// missing. ok false when the fetch failed or its reply was no list of tables.
struct UploadList {
    bool ok = false;
    std::vector<std::string> tablenames;
};
platform::Routine getUploadList(bool fetch, std::shared_ptr<UploadList> list);

// Reads the server time into current_syncdate: the time as a pick date, or the failure code
// ("3" no answer, "2" an error status or a reply that is no date-time). True when it was read.
platform::Routine readServerTime(std::shared_ptr<bool> ok);

// The sync notice, the bar hidden, then completion("1"), after the end of the frame when
// waitFrame: the failure exits of both runs.
platform::Routine failSyncRun(VeskCallBack::CallBackByOneObj completion, bool waitFrame);

// The upload-only run: completion("4") offline, nothing sent; "1" after the sync notice when the
// server time or the upload list cannot be read or a table answers 2 (the last one too: any
// reply but "true" is a 2); otherwise "0" once the server took every listed table, with the
// odometer readings queued for their reports. The failed-upload files go again beside it, as in
// the full run. A row edited while its table was in flight still waits: hasNewDataUpload() tells.
platform::Routine UploadLocalData(VeskCallBack::CallBackByOneObj completion);

}  // namespace QorSqliteTool
