#pragma once
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/insp_req_obj_link.h"

// The report list's own reads and writes: the repair-request links of a report's defective item
// rows and the driver's confirmation that their repairs are done. Main thread only.
namespace QorSqliteTool {

// The links whose item row is one of the ids (log tag "_confimReportRepair"); empty on a failed
// query or without ids. Ids are bound as numbers when they read as whole numbers.
std::vector<insp_req_obj_link> getRepairLinksOfItemRows(const std::vector<std::string>& inspobjectids);

// Marks every link of those item rows confirmed in one statement: confirm_repair 'Y',
// confirmed_by and edit_by the account, confirmed_dt and edit_dt `now`, local_status 2, so the
// next upload of insp_req_obj_link sends them. Account, time and ids are bound. True when the
// update ran; false on a failure or without ids.
bool confirmRepairLinks(const std::vector<std::string>& inspobjectids, const std::string& account,
                        const std::string& now);

// How many links of those item rows still wait for upload (local_status above 0); 0 without
// ids or on a failed query.
int countRepairLinksToUpload(const std::vector<std::string>& inspobjectids);

}  // namespace QorSqliteTool
