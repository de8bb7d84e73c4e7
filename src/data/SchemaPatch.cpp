/*
 * Brings an existing SQLite file up to the packaged schema in two passes. The first compares the
 * file's table names with those the packaged sources create in a memory database, and makes the
 * absent ones. The second probes the file for each step's table, view, column or index and gathers
 * the scripts of those not found. Each pass builds one SQL text and runs it before the next
 * begins, because the probes must see the tables the first pass made. What to do is decided by
 * these probes alone, not by a version number.
 */
#include "data/SchemaPatch.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <sqlite3.h>

#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

namespace SchemaPatch {

namespace {

namespace fs = std::filesystem;

// The schema sources' resource names ("schema/10-reports", ...) in file-name order, the order
// the seed build runs them in.
std::vector<std::string> schemaSourceNames() {
    std::vector<std::string> names;
    // Errors go to ec instead of being thrown: a missing directory gives an empty list, which
    // packagedTables logs. This is also why the loop steps with increment(ec), as ++ would throw.
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(platform::resourcePath()) / "schema", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".sql") names.push_back("schema/" + it->path().stem().string());
    // The order is that of text, not of numbers: "schema/100-x" would come before "schema/20-x",
    // so the number prefixes need equal width.
    std::sort(names.begin(), names.end());
    return names;
}

// Closes the database on each way out, including a throw while the sources run. SQLite accepts a
// null handle here, and a failed open can leave a handle that still needs closing.
struct MemoryDatabase {
    sqlite3* db = nullptr;
    ~MemoryDatabase() { sqlite3_close_v2(db); }
};

// Each row's first column of a query on the schema database.
std::vector<std::string> column(sqlite3* db, const std::string& sql, const std::string& parameter = {}) {
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // An empty parameter means the query has no placeholder.
    if (!parameter.empty()) sqlite3_bind_text(stmt, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // A NULL column arrives as a null pointer, from which a std::string cannot be made.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        values.emplace_back(text ? text : "");
    }
    // Finalized before the result is checked, so the throw leaves no open statement behind.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return values;
}

// The tables the file has; nothing when they could not be read (then nothing is made again:
// a file that cannot be read is not one that lacks every table).
std::optional<std::set<std::string>> presentTables() {
    std::set<std::string> names;
    // Tells a file without tables (an empty set, so the packaged tables count as missing) from a
    // query that gave no reader (no value).
    bool read = false;
    QorSqliteTool::SelectDatasFromSqliteDB("select name from sqlite_master where type='table'", "presentTables",
                                           [&](SqliteDataReader* reader) {
                                               if (!reader) return;
                                               read = true;
                                               while (reader->Read()) names.insert(reader->GetString(0));
                                           });
    if (!read) return std::nullopt;
    return names;
}

bool indexExists(const std::string& name) {
    return QorSqliteTool::getCountTable("sqlite_master", "type='index' and name=@name", {{"@name", name}}) > 0;
}

}  // namespace

// Returns the SQL that makes the absent tables again, or "" when there is nothing to do or the
// file could not be read. Only names are compared; a table that lacks a column is left to the
// steps.
std::string missingTables() {
    const auto present = presentTables();
    if (!present) return "";
    // Tables that a step creates are left to its script. When t_problem is absent, for example,
    // its TableExist step brings it, and making it here as well would make that probe succeed and
    // skip the script.
    std::set<std::string> madeBySteps;
    for (const Step& step : steps())
        if (step.probe == Probe::TableExist) madeBySteps.insert(step.object);
    std::string text, wholeDownloads;
    for (const PackagedTable& table : packagedTables()) {
        if (present->count(table.name) || madeBySteps.count(table.name)) continue;
        FileTool::FileLog("the table " + table.name + " is missing and is made again", VarnuEnum::LogLevel::Error);
        text += table.sql;
        // The table comes back empty: a pick date kept for it would fetch only later changes
        // and never the rows that were lost.
        wholeDownloads += "UPDATE t_download_table SET pickdate = NULL WHERE tablename = '" + table.name + "';\n";
    }
    // The updates come after all the create statements, because t_download_table may itself be one
    // of the tables being made.
    return text + wholeDownloads;
}

// Each entry gives the probe, the object it looks for, a column name or piece of SQL where the
// probe needs one, and the script to run when the probe finds nothing. For t_message that means
// the script runs while the column delete_dt is absent. Scripts run in list order, so one that
// replaces an earlier form must stand after it. The list is built once, and the reference stays
// valid.
const std::vector<Step>& steps() {
    static const std::vector<Step> list = {
        {Probe::ViewExist, "v_notes_history1", "", "sql/6.23/v_notes_history1"},
        {Probe::TableExist, "t_problem", "", "sql/6.38/t_problem"},
        {Probe::HasViewColumn, "v_vehicledepartment", "departmentid", "sql/6.38/v_vehicledepartment"},
        {Probe::HasViewColumn, "v_vehicleinfo", "groupid", "sql/6.38/v_vehicleinfo"},
        {Probe::HasTableColumn, "vehicle_template", "delete_dt", "sql/6.42/vehicle_template"},
        {Probe::TableExist, "insp_req_obj_link", "", "sql/6.47/insp_req_obj_link"},
        {Probe::HasTableColumn, "inspection_template", "options", "sql/6.55/inspection_template"},
        {Probe::ViewExist, "v_notes_history2", "", "sql/6.66/v_notes_history2"},
        {Probe::TableExist, "t_report_additional_info", "", "sql/6.76/t_report_additional_info"},
        // The 6.38 form of the view lacks the constant request status; when both are missing
        // both scripts run, the older first, and this one leaves the final form.
        {Probe::HasViewSql, "v_vehicleinfo", "CASE WHEN mr.status IS NULL THEN ''-1'' ELSE ''-1'' END AS requeststatus",
         "sql/6.76/v_vehicleinfo"},
        {Probe::ViewExist, "v_vehicleinfo1", "", "sql/6.76/v_vehicleinfo1"},
        {Probe::HasTableColumn, "t_message", "delete_dt", "sql/6.85/t_message"},
        {Probe::ViewExist, "v_notes_history3", "", "sql/6.92/v_notes_history3"},
        {Probe::HasTableColumn, "vehicle_category", "delete_dt", "sql/7.01/vehicle_category"},
        {Probe::IndexExist, "ix_inspection_object_nc0", "", "sql/7.02/ix_inspection_object_nc0"},
        {Probe::IndexExist, "ix_request_object_rsubcodemm0", "", "sql/7.02/ix_request_object_rsubcodemm0"},
        {Probe::IndexExist, "ix_inspection_notes_delete_dt", "", "sql/7.02/ix_inspection_notes_delete_dt"},
    };
    return list;
}

// True means the step's script is not needed. A step whose probe is none of the listed values
// counts as absent.
bool isPresent(const Step& step) {
    switch (step.probe) {
        case Probe::TableExist: return QorSqliteTool::TableExist(step.object);
        case Probe::ViewExist: return QorSqliteTool::ViewExist(step.object);
        case Probe::HasTableColumn: return QorSqliteTool::HasTableColumn(step.object, step.argument);
        case Probe::HasViewColumn: return QorSqliteTool::HasViewColumn(step.object, step.argument);
        case Probe::HasViewSql: return QorSqliteTool::HasViewSql(step.object, step.argument);
        case Probe::IndexExist: return indexExists(step.object);
    }
    return false;
}

// Runs the sources in a memory database and reads the definitions back from sqlite_master, so the
// sources need not be parsed here and the result is their combined effect. Each table's text holds
// its create statement followed by those of its indexes. On failure the list is empty, and
// missingTables then makes nothing.
std::vector<PackagedTable> packagedTables() {
    const std::vector<std::string> sources = schemaSourceNames();
    if (sources.empty()) {
        FileTool::FileLog("the packaged schema sources are missing", VarnuEnum::LogLevel::Warn);
        return {};
    }
    MemoryDatabase schema;
    std::vector<PackagedTable> tables;
    try {
        if (sqlite3_open(":memory:", &schema.db) != SQLITE_OK) throw std::runtime_error("no memory database");
        for (const std::string& name : sources) {
            const std::string text = platform::textResource(name).value_or("");
            char* error = nullptr;
            if (sqlite3_exec(schema.db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
                // Copied first, since sqlite3_free releases the text; the source's name is added
                // so the log shows which one failed.
                const std::string message = error ? error : "";
                sqlite3_free(error);
                throw std::runtime_error(name + ": " + message);
            }
        }
        // Names starting with sqlite_ belong to SQLite, which refuses to create them on request.
        // The underscore is escaped because LIKE treats it as a wildcard for one character.
        for (const std::string& table :
             column(schema.db, "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' "
                               "escape '\\' order by rowid")) {
            PackagedTable packaged{table, ""};
            // The name was just read from the same sqlite_master, so front has a row. SQLite
            // stores the statement without its semicolon, which is added so that the texts can be
            // joined.
            packaged.sql = column(schema.db, "select sql from sqlite_master where type='table' and name=?1", table)
                               .front() +
                           ";\n";
            // Indexes that SQLite makes for UNIQUE or PRIMARY KEY have no sql and are left out;
            // the create statement brings them back by itself.
            for (const std::string& index :
                 column(schema.db,
                        "select sql from sqlite_master where type='index' and tbl_name=?1 and sql is not null "
                        "order by rowid",
                        table))
                packaged.sql += index + ";\n";
            tables.push_back(std::move(packaged));
        }
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("the packaged schema could not be read: ") + e.what(),
                          VarnuEnum::LogLevel::Error);
        // Tables gathered before the error are dropped too, so callers get the full list or none.
        return {};
    }
    return tables;
}

// Only gathers text: every probe sees the file before any of these scripts has run, so one step's
// script cannot change whether a later step is chosen.
std::string missingScripts() {
    std::string text;
    for (const Step& step : steps()) {
        if (isPresent(step)) continue;
        if (auto script = platform::textResource(step.script)) text += *script;
    }
    return text;
}

Result patchDatabase() {
    // The tables first and on their own: the steps' probes of the views over a missing table
    // would fail and bring back an older form of the view; a table made in its newest form
    // already has the columns the steps add.
    Result result = Result::UpToDate;
    const std::string tables = missingTables();
    if (!tables.empty()) {
        // Stops here on failure, because the steps' probes rely on these tables being present.
        if (!QorSqliteTool::updateDataToSqliteDB(tables, "add missing table")) return Result::Failed;
        result = Result::Patched;
    }
    // Must follow the update above, as it probes the file while gathering.
    const std::string text = missingScripts();
    // With no scripts to run, the answer is the first pass's: Patched if it made tables, otherwise
    // UpToDate.
    if (text.empty()) return result;
    return QorSqliteTool::updateDataToSqliteDB(text, "add new column") ? Result::Patched : Result::Failed;
}

}  // namespace SchemaPatch
