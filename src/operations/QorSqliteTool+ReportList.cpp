// The report list's repair confirmation: the links of a report's defective rows and their update.
#include "operations/QorSqliteTool+ReportList.h"

#include "data/IdKey.h"

namespace QorSqliteTool {
namespace {

// "@id0,@id1,..." for the ids, each bound as a number when it reads as one (the link's
// inspobjectid is an INTEGER column, the item row's id its text).
std::string bindItemRowIds(const std::vector<std::string>& ids, SqliteParameters& parameters) {
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string name = "@id" + std::to_string(i);
        if (i) names += ",";
        names += name;
        if (const auto number = WholeNumberOf(ids[i]))
            parameters.emplace_back(name, *number);
        else
            parameters.emplace_back(name, ids[i]);
    }
    return names;
}

}  // namespace

std::vector<insp_req_obj_link> getRepairLinksOfItemRows(const std::vector<std::string>& inspobjectids) {
    if (inspobjectids.empty()) return {};
    SqliteParameters parameters;
    const std::string sql =
        "select * from insp_req_obj_link where inspobjectid in (" + bindItemRowIds(inspobjectids, parameters) + ")";
    return SelectDatasFromSqliteDB<insp_req_obj_link>(sql, "_confimReportRepair", {}, parameters);
}

bool confirmRepairLinks(const std::vector<std::string>& inspobjectids, const std::string& account,
                        const std::string& now) {
    if (inspobjectids.empty()) return false;
    SqliteParameters parameters{{"@account", account}, {"@now", now}};
    const std::string sql =
        "update insp_req_obj_link set confirm_repair = 'Y', confirmed_by = @account, edit_by = @account, "
        "confirmed_dt = @now, edit_dt = @now, local_status = 2 where inspobjectid in (" +
        bindItemRowIds(inspobjectids, parameters) + ")";
    return updateDataToSqliteDB(sql, "_confimReportRepair", parameters);
}

int countRepairLinksToUpload(const std::vector<std::string>& inspobjectids) {
    if (inspobjectids.empty()) return 0;
    SqliteParameters parameters;
    const std::string where =
        "local_status > 0 and inspobjectid in (" + bindItemRowIds(inspobjectids, parameters) + ")";
    return getCountTable("insp_req_obj_link", where, parameters);
}

}  // namespace QorSqliteTool
