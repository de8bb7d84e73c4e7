#pragma once
// Earlier per-table forms of the synchronisation, a check-out download of the unit rows and a
// few timing routines, kept beside the live engine; nothing in the app's flows starts them.
// Routines run on the persistent host; their callbacks get a whole number (boxed int): 0 the
// reply was handled, 1 the server sent nothing or the table is none of this form's, 2 failure.
// A table's download pick date is written only after a good merge of a known table; an upload's
// rows are marked sent only when the server answered exactly "true". Main thread only.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Routine.h"

namespace QorSqliteTool {

// The thirty tables this form merges (a live table name may be missing from it).
const std::vector<std::string>& supersededDownloadTables();
// Merges a JSON array of the table's rows through the live merge (unsent local rows kept), no
// columns ignored: none for a table of no known name, else whether the merge succeeded.
std::optional<bool> mergeSupersededTable(const std::string& tablename, std::string rows);
// Sets every row of a known table to local_status 0; false for another name or a failure.
bool markTableUploaded(const std::string& tablename);

// One table: its pick date (none when missing or unreadable, asking for all rows) to the
// endpoint, then goDownloadData.
platform::Routine goDownloadTableData(std::string downloadDataUrl, std::string tablename,
                                      VeskCallBack::CallBackByOneObj callBackInt);
platform::Routine goDownloadData(std::string downloadurl, std::string jsonbody, std::string tablename,
                                 VeskCallBack::CallBackByOneObj callBackInt);
// Several tables (tablenames: a JSON list of {"name": ...}) in one request; the reply's items are
// applied in order, and the result is 2 when any of them failed.
platform::Routine goDownloadTableData2(std::string downloadDataUrl, std::string tablenames,
                                       VeskCallBack::CallBackByOneObj callBackInt);
platform::Routine goDownloadData2(std::string downloadurl, std::string jsonbody,
                                  VeskCallBack::CallBackByOneObj callBackInt);
// The live multi-table request to getsynchrodata2; its two values go to callbackList unmerged.
platform::Routine syncDownloadTableDataHttp3_test(std::string downloadData, VeskCallBack::CallBackByTwoObj callbackList);
// The table's rows as the caller built them; 0 when accepted, else 2 with the rows left marked.
platform::Routine goUploadData_old(std::string uploadurl, std::string jsonbody, std::string tablename,
                                   VeskCallBack::CallBackByOneObj callBackInt);

// The unit rows of the account's check-outs (15 s), merged into vehicle; callBack(true) once
// handled or when there was nothing, false after a transport failure or a failed merge.
void getcheckoutvehicles(const std::string& account, VeskCallBack::CallBackByOneObj callBack);
void GetCheckOutData(const std::string& uploadurl, const std::string& jsonbody, VeskCallBack::CallBackByOneObj callBack);

// Timers on the game clock, each setting its test flag: 32 s, the given seconds, the merge's
// time estimate + 2 s.
platform::Routine WaitTimeOut30();
platform::Routine WaitTimeOutTemp(float seconds);
platform::Routine WaitTimeOut2();
// Hides the host's progress bar at the end of the frame.
platform::Routine InvisbleProgressAsync();
// A frame at a time until _TaskingTimeout seconds of real time have passed, logging the time;
// the texts it logs go to `yielded` as well when given.
platform::Routine WaitForString(std::shared_ptr<std::vector<std::string>> yielded = nullptr);
// Starts WaitForString on the host and is ready once it has ended; pump frames to get there
// (waiting on the main thread would never let it run).
std::future<void> RunIEnumeratorStringTestAsync();

}  // namespace QorSqliteTool
