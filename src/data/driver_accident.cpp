/*
 * Makes sure that writing an accident row also sets local_status when the caller leaves that
 * column out. The insert works on a marked copy, the update edits the SQL text the base returns,
 * and both leave the base's statement as it is when the caller names the column.
 */
#include "data/driver_accident.h"

#include <algorithm>

#include "data/LocalStatus.h"

namespace {

bool namesStatus(const std::vector<std::string>& columns) {
    return std::find(columns.begin(), columns.end(), "local_status") != columns.end();
}

}  // namespace

std::string driver_accident::GetInsertPartSql(SqliteParameters& sqliteParameters,
                                              const std::vector<std::string>& valCols) const {
    if (namesStatus(valCols)) return JsonModel::GetInsertPartSql(sqliteParameters, valCols);
    // The method is const, so the status goes into a copy and this object keeps its old
    // local_status.
    driver_accident marked = *this;
    marked.local_status = LocalStatus::NEW;
    std::vector<std::string> columns = valCols;
    columns.emplace_back("local_status");
    return marked.JsonModel::GetInsertPartSql(sqliteParameters, columns);
}

std::string driver_accident::GetUpdatePartSql(SqliteParameters& sqliteParameters,
                                              const std::vector<std::string>& valCols,
                                              const std::vector<std::string>& whereCols) const {
    std::string sql = JsonModel::GetUpdatePartSql(sqliteParameters, valCols, whereCols);
    if (namesStatus(valCols)) return sql;
    // Column names hold no blanks, so the first " where " ends the list of assignments.
    const size_t where = sql.find(" where ");
    if (where == std::string::npos) return sql;
    // With no assignment before it, the status must go in without a leading comma.
    const bool noAssignments = where > 0 && sql[where - 1] == ' ';  // "set  where"
    // Tests the stored status, not this object's: a NEW row stays NEW, any other, null included,
    // becomes UPDATE.
    const std::string status = "local_status=case when local_status=" + std::to_string(LocalStatus::NEW) + " then " +
                               std::to_string(LocalStatus::NEW) + " else " + std::to_string(LocalStatus::UPDATE) +
                               " end";
    sql.insert(where, noAssignments ? status : "," + status);
    return sql;
}
