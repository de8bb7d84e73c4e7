// The schema sources, the packaged patch scripts and the seed list, checked with the
// SQLite C API alone: the seed built from resources/schema/ has every table, column and
// view the row classes read, in a form the login-time schema probes recognise; an old
// database patched with the packaged scripts ends up with exactly the seed's schema.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(VI_TEST_SOURCE_DIR) / "resources";
// The schema of an old database file, the starting point for the patch tests.
const fs::path kOldSchema = fs::path(VI_TEST_SOURCE_DIR) / "tests/data/fixtures/old-schema.sql";
// Marks SQL NULL in results read as text. A stored text "NULL" would look the same, so test rows
// must not use that word as a value.
const std::string kNull = "NULL";

// Returns an empty string for a file that cannot be read. SQLite accepts an empty script as a
// success, so a test that depends on a file's content has to check for it separately.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search goes on behind the inserted text, so a replacement is not replaced again: four quotes
// in a row become two when each pair turns into one. The text searched for must not be empty,
// because an empty string matches at every position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

using Rows = std::vector<std::vector<std::string>>;

// An in-memory database; every value read back as text, SQL NULL as "NULL".
class Db {
public:
    // Each object has its own private in-memory database, so a seed and an old schema can stand
    // side by side in one test. The content is gone when the object is destroyed.
    Db() { sqlite3_open(":memory:", &db_); }
    ~Db() { sqlite3_close(db_); }
    // The object owns its connection and closes it in the destructor, so a copy would close the
    // same handle twice.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one or more statements; returns SQLite's message, or "" on success.
    std::string exec(const std::string& sql) {
        char* error = nullptr;
        // Execution stops at the first statement that fails, but the ones before it keep their
        // effect and an open transaction stays open. Rolling back is left to the caller.
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return "";
        // The message is allocated by SQLite, so it is copied before being released with
        // sqlite3_free.
        std::string message = error ? error : "error";
        sqlite3_free(error);
        return message;
    }

    // Runs a single statement and collects all its rows. The first entry of params fills ?1, the
    // second ?2; parameters left without a value count as NULL, which the query plan test relies
    // on.
    Rows rows(const std::string& sql, const std::vector<std::string>& params = {}) {
        Rows result;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            // A statement that does not compile fails the test with its SQL text, yet returns no
            // rows so that the caller can go on.
            ADD_FAILURE() << sql << "\n" << sqlite3_errmsg(db_);
            return result;
        }
        // SQLite numbers parameters from 1, the vector from 0. SQLITE_TRANSIENT makes SQLite take
        // its own copy of the text.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Numbers are converted to text here, so an integer 1 is read as "1"; tests that
                // care about the storage class must select typeof() as well. The pointer holds
                // only until the next step, hence the copy into the row.
                auto text = sqlite3_column_text(stmt, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : kNull);
            }
            result.push_back(row);
        }
        sqlite3_finalize(stmt);
        return result;
    }

    // Result column names of a statement, as the view column probe reads them; empty when
    // the statement does not prepare (a view over a missing column fails only here).
    std::vector<std::string> columnNames(const std::string& sql, std::string* error = nullptr) {
        // The statement is compiled but not stepped, because the names are known as soon as it is
        // prepared. The error text is set only on failure, so callers start with an empty string.
        std::vector<std::string> names;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            if (error) *error = sqlite3_errmsg(db_);
            return names;
        }
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) names.push_back(sqlite3_column_name(stmt, c));
        sqlite3_finalize(stmt);
        return names;
    }

private:
    sqlite3* db_ = nullptr;
};

std::vector<fs::path> schemaSources() {
    std::vector<fs::path> files;
    // A directory is listed in no defined order, so the paths are gathered first and sorted
    // afterwards.
    for (const auto& entry : fs::directory_iterator(kResources / "schema"))
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // the build runs them in file-name order too
    return files;
}

// The seed exactly as the build makes it: every schema file in order, in one transaction.
std::string buildSeed(Db& db) {
    // The first error ends the work: the remaining files are skipped, and the transaction is left
    // open because callers give up on the database then. An empty result means that the commit
    // went through too.
    std::string error = db.exec("BEGIN");
    for (const auto& file : schemaSources())
        if (error.empty()) {
            error = db.exec(readText(file));
            // SQLite's message does not tell which script it came from, so the file name is put in
            // front.
            if (!error.empty()) error = file.filename().string() + ": " + error;
        }
    return error.empty() ? db.exec("COMMIT") : error;
}

// The fixture runs as it stands; no transaction is put around it here.
std::string buildOldSchema(Db& db) { return db.exec(readText(kOldSchema)); }

// SQLite's own tables, such as sqlite_sequence, are left out. The names come in byte order, the
// same order std::sort gives, so the list can be compared with a sorted vector directly.
std::vector<std::string> tableNames(Db& db) {
    std::vector<std::string> names;
    for (const auto& row : db.rows("select name from sqlite_master where type='table' and name not like 'sqlite_%' "
                                   "order by name"))
        names.push_back(row[0]);
    return names;
}

// The default is the expression as written in the schema, or "NULL" when the column has none.
struct Column {
    std::string name, type, dflt;
};

std::vector<Column> columnsOf(Db& db, const std::string& table) {
    std::vector<Column> columns;
    for (const auto& row : db.rows("select name, type, dflt_value from pragma_table_info(?1)", {table}))
        columns.push_back({row[0], row[1], row[2]});
    return columns;
}

// The schema as a text, one object a line: tables with their columns (type, not null,
// default, key), indexes and views with their whitespace-collapsed SQL. Two databases
// with equal snapshots are alike for every query of the app.
std::string snapshot(Db& db) {
    std::ostringstream out;
    // Sorting by type and name makes the text independent of the order in which objects were
    // created, which differs between a patched file and a fresh seed.
    for (const auto& object : db.rows("select type, name, tbl_name, sql from sqlite_master order by type, name")) {
        out << object[0] << " " << object[1];
        // Tables are compared by their columns and not by their SQL, because ALTER TABLE edits the
        // stored text and leaves it spaced differently from a script that creates the full table
        // at once.
        if (object[0] == "table") {
            out << ":";
            // The word notnull is an SQL keyword and has to be quoted to serve as a column name.
            // pk is 0 outside the primary key and otherwise the position in it, so a key column
            // "id INTEGER" is written as "id INTEGER key,".
            for (const auto& c : db.rows("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?1)",
                                         {object[1]}))
                out << " " << c[0] << " " << c[1] << (c[2] == "1" ? " not null" : "")
                    << (c[3] == kNull ? "" : " default " + c[3]) << (c[4] != "0" ? " key" : "") << ",";
        } else {
            // Indexes that SQLite makes for a key or unique constraint have no SQL, so their line
            // ends in "NULL". For the others, line breaks and indentation do not count as a
            // difference.
            out << " on " << object[2] << ": " << std::regex_replace(object[3], std::regex("\\s+"), " ");
        }
        out << "\n";
    }
    return out.str();
}

// The schema probes of the login-time patch, with the SQL texts the data layer runs.
enum class Probe { TableExist, ViewExist, HasViewSql, HasTableColumn, HasViewColumn, IndexExist };

// One change: the script that makes it and the probe that tells whether it is already there. The
// argument is empty for the probes that only ask whether an object exists. The order of the list
// matters, because v_vehicleinfo appears twice and the later form has to be created last.
struct PatchStep {
    const char* script;  // resource name; the file is resources/<name>.sql
    Probe probe;
    const char* object;
    const char* argument;  // column or fragment (a fragment with its quotes doubled)
};

// The seventeen changes in patch order.
const PatchStep kPatchSteps[] = {
    {"sql/6.23/v_notes_history1", Probe::ViewExist, "v_notes_history1", ""},
    {"sql/6.38/t_problem", Probe::TableExist, "t_problem", ""},
    {"sql/6.38/v_vehicledepartment", Probe::HasViewColumn, "v_vehicledepartment", "departmentid"},
    {"sql/6.38/v_vehicleinfo", Probe::HasViewColumn, "v_vehicleinfo", "groupid"},
    {"sql/6.42/vehicle_template", Probe::HasTableColumn, "vehicle_template", "delete_dt"},
    {"sql/6.47/insp_req_obj_link", Probe::TableExist, "insp_req_obj_link", ""},
    {"sql/6.55/inspection_template", Probe::HasTableColumn, "inspection_template", "options"},
    {"sql/6.66/v_notes_history2", Probe::ViewExist, "v_notes_history2", ""},
    {"sql/6.76/t_report_additional_info", Probe::TableExist, "t_report_additional_info", ""},
    {"sql/6.76/v_vehicleinfo", Probe::HasViewSql, "v_vehicleinfo",
     "CASE WHEN mr.status IS NULL THEN ''-1'' ELSE ''-1'' END AS requeststatus"},
    {"sql/6.76/v_vehicleinfo1", Probe::ViewExist, "v_vehicleinfo1", ""},
    {"sql/6.85/t_message", Probe::HasTableColumn, "t_message", "delete_dt"},
    {"sql/6.92/v_notes_history3", Probe::ViewExist, "v_notes_history3", ""},
    {"sql/7.01/vehicle_category", Probe::HasTableColumn, "vehicle_category", "delete_dt"},
    {"sql/7.02/ix_inspection_object_nc0", Probe::IndexExist, "ix_inspection_object_nc0", ""},
    {"sql/7.02/ix_request_object_rsubcodemm0", Probe::IndexExist, "ix_request_object_rsubcodemm0", ""},
    {"sql/7.02/ix_inspection_notes_delete_dt", Probe::IndexExist, "ix_inspection_notes_delete_dt", ""},
};

// Reads the count from the first column of the last row. No row, as after a statement that failed
// to compile, and NULL both count as "not there".
bool countAboveZero(Db& db, const std::string& sql) {
    Rows rows = db.rows(sql);
    return !rows.empty() && rows.back()[0] != kNull && std::stoll(rows.back()[0]) > 0;
}

// Answers whether a change is present. Names and fragments are pasted into the SQL between single
// quotes, so a quote inside them must arrive doubled, as it does in the patch steps.
bool probePasses(Db& db, Probe probe, const std::string& name, const std::string& argument) {
    switch (probe) {
        case Probe::TableExist:
            return countAboveZero(db, "select count(*) from sqlite_master where type='table' and name='" + name + "'");
        case Probe::ViewExist:
            return countAboveZero(db, "select count(name) from sqlite_master where type='view' and name='" + name + "'");
        case Probe::IndexExist:
            return countAboveZero(db, "select count(name) from sqlite_master where type='index' and name='" + name + "'");
        // Looks for a piece of the view's stored text. This tells two forms of a view apart when
        // their column names are the same, which a column probe could not do.
        case Probe::HasViewSql:
            return countAboveZero(db,
                                  "select count(name) from sqlite_master where name='" + name + "' and sql like '%" +
                                      argument + "%'");
        case Probe::HasTableColumn:
            // The name must have a blank on both sides in the stored text, with or without double
            // quotes around it. "id INTEGER, delete_dt DATETIME" matches for delete_dt, while "id
            // INTEGER,delete_dt DATETIME" does not. A column added by ALTER TABLE is appended to
            // that text after a comma and a blank, so it is found after a patch.
            return countAboveZero(db, "select count(name) from sqlite_master where name='" + name +
                                          "' and (sql like '% \"" + argument + "\" %' or sql like '% " + argument +
                                          " %')");
        case Probe::HasViewColumn: {
            // Compiling the query makes SQLite resolve the view. A view that is absent, or that
            // refers to something missing, has no column names and so counts as lacking the
            // column. This comparison is case-sensitive, unlike the LIKE patterns above.
            for (std::string column : db.columnNames("select * from " + name + " limit 0")) {
                column = std::regex_replace(column, std::regex("^\\s+|\\s+$"), "");
                if (column == argument) return true;
            }
            return false;
        }
    }
    // Reached only with a value outside the enumeration, since every case above returns.
    return false;
}

bool probePasses(Db& db, const PatchStep& step) { return probePasses(db, step.probe, step.object, step.argument); }

// Turns "sql/6.38/t_problem" into resources/sql/6.38/t_problem.sql. A script that is not there
// reads as empty text.
std::string scriptText(const PatchStep& step) { return readText(kResources / (std::string(step.script) + ".sql")); }

// What the patch routine runs: the scripts of every change the probes miss, appended in
// order without a separator.
std::string patchText(Db& db) {
    std::string text;
    for (const auto& step : kPatchSteps)
        if (!probePasses(db, step)) text += scriptText(step);
    return text;
}

// Either every script takes effect or none does. SQLite can roll back schema changes like row
// changes, so tables created before the failing statement disappear again.
std::string patchInOneTransaction(Db& db, const std::string& text) {
    std::string error = db.exec("BEGIN");
    if (error.empty()) error = db.exec(text);
    if (!error.empty()) {
        // The result of the rollback is ignored so that the caller sees the error that caused it.
        db.exec("ROLLBACK");
        return error;
    }
    return db.exec("COMMIT");
}

// The expected outline of one table. The last column matters most for patched tables, because
// ALTER TABLE can only append: the seed has to declare such a column last for both to agree.
struct TableShape {
    const char* name;
    size_t columns;
    const char* first;
    const char* last;
};

// Every table with its column count and its first and last column, as the row classes
// list them.
const TableShape kTables[] = {
    {"inspection_report", 50, "inspectionid", "cvipexpiration"},
    {"inspection_object", 32, "inspectionid", "forwardto"},
    {"inspection_notes", 17, "id", "isopenitem"},
    {"t_report_additional_info", 11, "id", "local_status"},
    {"insp_req_obj_link", 15, "vehicleid", "qorguid"},
    {"inspection_local", 9, "id", "delete_dt"},
    {"vehicle", 40, "id", "previous_hour"},
    {"devices", 17, "id", "delete_dt"},
    {"category", 6, "name", "qorguid"},
    {"vehicle_category", 8, "vehicleid", "delete_dt"},
    {"department", 9, "name", "delete_dt"},
    {"vehicle_department", 8, "vehicleid", "delete_dt"},
    {"vehicle_template", 7, "vehicleid", "delete_dt"},
    {"vehicle_summary", 17, "vehicleid", "edit_by"},
    {"documents", 9, "fid", "qorguid"},
    {"trailer", 12, "id", "qorguid"},
    {"inspection_template", 12, "templateid", "options"},
    {"template_object", 17, "templateobjectid", "options"},
    {"checklist_item", 18, "itemid", "options"},
    {"checklist_item_category", 9, "id", "delete_dt"},
    {"checklist_item_subcodes", 11, "subcodeid", "itemid"},
    {"item_help", 12, "id", "local_status"},
    {"maintenance_request", 25, "requestid", "forwardto"},
    {"request_object", 16, "reqobjectid", "rsubcodemm2"},
    {"maintenance_notes", 17, "id", "qorguid"},
    {"maintenance_schedule", 13, "scheduleid", "qorguid"},
    {"t_user", 30, "fid", "locked"},
    {"t_message", 16, "fid", "delete_dt"},
    {"trigger_message", 12, "ftitle", "other_param2"},
    {"booking", 11, "id", "qorguid"},
    {"checkout", 10, "id", "local_status"},
    {"checkout_history", 14, "id", "local_status"},
    {"driver_accident", 13, "id", "local_status"},
    {"driver_saftyincident", 12, "id", "qorguid"},
    {"t_upload_table", 3, "id", "pickdate"},
    {"t_download_table", 3, "id", "pickdate"},
    {"config", 5, "id", "HourHugeHeight"},
    {"guid_rel", 6, "table0", "local_status"},
    {"t_problem", 12, "id", "qorguid"},
    {"defect_codes", 11, "id", "delete_dt"},
    {"t_sys_role", 6, "fid", "qorguid"},
    {"t_sys_user_role", 5, "fid", "qorguid"},
    {"t_sys_authority", 6, "fid", "qorguid"},
    {"t_sys_resource", 6, "fid", "qorguid"},
    {"t_sys_role_authority", 4, "fid", "qorguid"},
    {"t_sys_authority_resource", 4, "fid", "qorguid"},
    {"geometry_columns", 6, "f_table_name", "spatial_index_enabled"},
    {"geometry_columns_auth", 4, "f_table_name", "hidden"},
    {"geometry_columns_field_infos", 14, "f_table_name", "double_max"},
    {"geometry_columns_statistics", 8, "f_table_name", "extent_max_y"},
    {"geometry_columns_time", 5, "f_table_name", "last_delete"},
    {"geom_cols_ref_sys", 10, "f_table_name", "srtext"},
    {"spatial_ref_sys", 6, "srid", "srtext"},
    {"spatialite_history", 7, "event_id", "ver_splite"},
    {"sql_statements_log", 7, "id", "error_cause"},
    {"views_geometry_columns", 6, "view_name", "read_only"},
    {"views_geometry_columns_auth", 3, "view_name", "hidden"},
    {"views_geometry_columns_field_infos", 14, "view_name", "double_max"},
    {"views_geometry_columns_statistics", 8, "view_name", "extent_max_y"},
    {"virts_geometry_columns", 5, "virt_name", "srid"},
    {"virts_geometry_columns_auth", 3, "virt_name", "hidden"},
    {"virts_geometry_columns_field_infos", 14, "virt_name", "double_max"},
    {"virts_geometry_columns_statistics", 8, "virt_name", "extent_max_y"},
};

// The tables whose downloaded rows the merge replaces by qorguid.
const char* const kMergedTables[] = {
    "booking", "category", "checklist_item", "checklist_item_category", "checklist_item_subcodes", "checkout",
    "checkout_history", "department", "devices", "documents", "driver_accident", "driver_saftyincident",
    "insp_req_obj_link", "inspection_local", "inspection_notes", "inspection_object", "inspection_report",
    "inspection_template", "item_help", "maintenance_notes", "maintenance_request", "request_object", "t_message",
    "t_report_additional_info", "t_sys_role", "t_sys_user_role", "t_user", "template_object", "trailer", "vehicle",
    "vehicle_category", "vehicle_department", "vehicle_template",
};

class SchemaSources : public ::testing::Test {
protected:
    // Every test gets a newly built seed, so rows inserted by one are not seen by another. A
    // failed assertion here also keeps the test body from running on half a schema.
    void SetUp() override { ASSERT_EQ(buildSeed(seed), ""); }
    Db seed;
};

TEST_F(SchemaSources, SeedHasEveryTableWithItsColumnsInOrder) {
    std::vector<std::string> expected;
    for (const auto& table : kTables) {
        expected.push_back(table.name);
        auto columns = columnsOf(seed, table.name);
        // This has to stop the test, because front() and back() below need at least one column.
        ASSERT_EQ(columns.size(), table.columns) << table.name;
        EXPECT_EQ(columns.front().name, table.first) << table.name;
        EXPECT_EQ(columns.back().name, table.last) << table.name;
        std::set<std::string> distinct;
        for (const auto& c : columns) EXPECT_TRUE(distinct.insert(c.name).second) << table.name << "." << c.name;
    }
    std::sort(expected.begin(), expected.end());
    // Comparing the full list also catches a table in the seed that is not listed above, which the
    // loop alone would miss.
    EXPECT_EQ(tableNames(seed), expected);
}

TEST_F(SchemaSources, ViewsYieldExactlyTheColumnsTheirRecordsRead) {
    // Both unit views share this list. They differ in how they fill requeststatus, not in their
    // columns.
    const std::vector<std::string> unit = {"id",       "vin",        "name",      "category", "status",
                                           "driver",   "edit_dt",    "vehicleid", "positionid", "groupname",
                                           "groupid",  "requeststatus", "reqtype"};
    const std::vector<std::string> notesList = {"id",        "notes",     "notetype", "desname",
                                                "name",      "create_by", "create_dt", "photos",
                                                "itemid",    "vehicleid", "inspobjectid"};
    const std::map<std::string, std::vector<std::string>> views = {
        {"v_vehicleinfo1", unit},
        {"v_vehicleinfo", unit},
        {"v_vehicletemplate", {"vehicleid", "templateid", "name"}},
        {"v_vehicledepartment", {"vehicleid", "name", "departmentid"}},
        {"v_vchiclecategory", {"vehicleid", "name"}},
        {"v_notes_history",
         {"id", "notes", "notetype", "create_dt", "itemid", "templateid", "create_by", "vehicleid", "frole_name",
          "inspobjectid", "photos"}},
        {"v_notes_history1",
         {"id", "notes", "notetype", "name", "create_by", "create_dt", "photos", "itemid", "vehicleid",
          "inspobjectid"}},
        {"v_notes_history2", notesList},
        {"v_notes_history3", notesList},
    };
    for (const auto& [view, columns] : views) {
        std::string error;
        // The order of the columns is compared as well as their names. If the view does not
        // compile, the list is empty and the message explains why.
        EXPECT_EQ(seed.columnNames("select * from " + view + " limit 0", &error), columns) << view << " " << error;
    }
    // Guards the other direction: a view added to the sources without an entry in the map fails
    // here.
    EXPECT_EQ(seed.rows("select count(*) from sqlite_master where type='view'")[0][0], std::to_string(views.size()));
}

// The column probe matches "% col %" against the stored CREATE text, so every column must
// stand between blanks there, in the seed and in the old files alike.
TEST_F(SchemaSources, ColumnProbeFindsEveryColumnOfEveryTable) {
    Db old;
    ASSERT_EQ(buildOldSchema(old), "");
    for (Db* db : {&seed, &old})
        for (const auto& table : tableNames(*db))
            for (const auto& column : columnsOf(*db, table))
                EXPECT_TRUE(probePasses(*db, Probe::HasTableColumn, table, column.name)) << table << "." << column.name;

    // The probe as reproduced here tells the two forms apart.
    Db cramped;
    ASSERT_EQ(cramped.exec("CREATE TABLE t (a INTEGER,b TEXT)"), "");
    // The stored text has "(a " and ",b ", so neither name has a blank in front of it and the
    // probe misses both, although the columns exist.
    EXPECT_FALSE(probePasses(cramped, Probe::HasTableColumn, "t", "a"));
    EXPECT_FALSE(probePasses(cramped, Probe::HasTableColumn, "t", "b"));
}

TEST_F(SchemaSources, DeclaredTypesFitTheValueTypes) {
    // Date-time columns are DATETIME (so the reader maps them to date-times) and no other
    // column is: every stamp ending in _dt, and these.
    const std::set<std::string> otherDateTimes = {
        "inspection_report.inspectiontime",
        "inspection_report.cvipexpiration",
        "vehicle.cvipexpiration",
        "vehicle.purchasedate",
        "vehicle.insuranceexpiration",
        "vehicle.regexpiration",
        "vehicle.solddate",
        "devices.lastupdate",
        "documents.fcreatetime",
        "maintenance_schedule.date",
        "t_user.ftimestamp",
        "t_message.ftimestamp",
        "trigger_message.ftimestamp",
        "booking.fromdatetime",
        "booking.enddatetime",
        "checkout_history.checkin_time",
        "checkout_history.checkout_time",
        "t_upload_table.pickdate",
        "t_download_table.pickdate",
        "geometry_columns_statistics.last_verified",
        "views_geometry_columns_statistics.last_verified",
        "virts_geometry_columns_statistics.last_verified",
        "geometry_columns_time.last_insert",
        "geometry_columns_time.last_update",
        "geometry_columns_time.last_delete",
        "sql_statements_log.time_start",
        "sql_statements_log.time_end",
    };
    // The only columns declared BOOLEAN; the check below fails for one that is missing here as
    // well as for one that is listed but has another type.
    const std::set<std::string> booleans = {"t_sys_role.fissys", "maintenance_schedule.started"};
    const std::set<std::string> allowed = {"INTEGER", "REAL", "TEXT", "DATETIME", "BOOLEAN"};
    std::map<std::string, std::string> types;
    for (const auto& table : tableNames(seed))
        for (const auto& column : columnsOf(seed, table)) {
            std::string name = table + "." + column.name;
            // Kept for the second half of the test, which looks types up by "table.column".
            types[name] = column.type;
            EXPECT_TRUE(allowed.count(column.type)) << name << " " << column.type;
            // The suffix is compared on the last three characters, so "edit_dt" counts; the length
            // check keeps the start position from going below zero.
            bool dateTime = otherDateTimes.count(name) ||
                            (column.name.size() > 3 && column.name.compare(column.name.size() - 3, 3, "_dt") == 0);
            // Checked in both directions: a listed column must be DATETIME, and a DATETIME column
            // must be listed or end in _dt.
            EXPECT_EQ(column.type == "DATETIME", dateTime) << name << " " << column.type;
            EXPECT_EQ(column.type == "BOOLEAN", booleans.count(name) == 1) << name << " " << column.type;
        }

    // Columns whose type follows the values rather than the name.
    const std::pair<const char*, const char*> chosen[] = {
        {"inspection_report.inspectionid", "TEXT"},  {"inspection_object.inspobjectid", "TEXT"},
        {"inspection_object.code", "TEXT"},          {"insp_req_obj_link.inspobjectid", "INTEGER"},
        {"insp_req_obj_link.reqobjectid", "INTEGER"}, {"request_object.reqobjectid", "TEXT"},
        {"inspection_notes.id", "TEXT"},             {"maintenance_notes.id", "TEXT"},
        {"checkout.id", "TEXT"},                     {"checkout_history.id", "TEXT"},
        {"driver_accident.id", "TEXT"},              {"t_report_additional_info.id", "INTEGER"},
        {"t_problem.id", "INTEGER"},                 {"t_user.fgroup", "TEXT"},
        {"vehicle.year", "TEXT"},                    {"vehicle.unitnumber", "TEXT"},
        {"devices.status", "TEXT"},                  {"vehicle.hight", "REAL"},
        {"trailer.hight", "REAL"},                   {"inspection_template.cancheckout", "REAL"},
        {"t_message.ftype", "REAL"},                 {"maintenance_schedule.hour", "INTEGER"},
        {"config.OdometerHugeHeight", "REAL"},       {"spatialite_history.timestamp", "TEXT"},
    };
    // A misspelt name gives an empty type from the map and fails, so an entry cannot go stale
    // unnoticed.
    for (const auto& [column, type] : chosen) EXPECT_EQ(types[column], type) << column;
}

// Rows inserted without id get one from the database; an accident row written without
// local_status counts as in step with the server, never as NULL.
TEST_F(SchemaSources, DatabaseFillsIdsAndTheAccidentStatus) {
    for (const char* table : {"t_upload_table", "t_download_table"}) {
        // The id is left out on purpose. The first row has to get 1 and the second 2, and the
        // second also shows that a row without a date is accepted.
        ASSERT_EQ(seed.exec(std::string("insert into ") + table +
                            " (tablename, pickdate) values ('vehicle', '2024-05-01 10:00:00'), ('t_user', NULL)"),
                  "");
        EXPECT_EQ(seed.rows(std::string("select id, tablename from ") + table + " order by id"),
                  (Rows{{"1", "vehicle"}, {"2", "t_user"}}))
            << table;
    }
    ASSERT_EQ(seed.exec("insert into config (SafetyIncidentUrl) values ('https://example.invalid/incident')"), "");
    // Only the id is filled in; the height stays NULL, so the column has neither a default nor a
    // NOT NULL rule.
    EXPECT_EQ(seed.rows("select id, OdometerHugeHeight from config"), (Rows{{"1", kNull}}));

    ASSERT_EQ(seed.exec("insert into driver_accident (id, type, notes, qorguid) values ('2123', 0, 'dent', 'g1')"),
              "");
    // The type is selected too, because rows() would show an integer 0 and a text '0' alike.
    EXPECT_EQ(seed.rows("select local_status, typeof(local_status) from driver_accident"), (Rows{{"0", "integer"}}));

    // Date-time affinity keeps the stored text form the date functions and comparisons read.
    ASSERT_EQ(seed.exec("insert into inspection_report (inspectionid, edit_dt, cvipexpiration) values "
                        "(20240501, '2024-05-01 10:00:00.1234567', '0001-01-01 00:00:00')"),
              "");
    // The TEXT column turns the number 20240501 into text. The date columns have numeric affinity,
    // which leaves a value alone when it does not look like a number, so the stamps stay text and
    // date() reads the one with seven decimals.
    EXPECT_EQ(seed.rows("select typeof(inspectionid), inspectionid, typeof(edit_dt), date(edit_dt), "
                        "typeof(cvipexpiration) from inspection_report"),
              (Rows{{"text", "20240501", "text", "2024-05-01", "text"}}));
}

// The merge deletes downloaded keys from every merged table, and the data operations look
// rows up by these keys; none of them may scan its table.
TEST_F(SchemaSources, KeyLookupsUseAnIndex) {
    std::vector<std::string> queries;
    // The tables merged by qorguid share one form of delete, so their queries are made from the
    // list. They are only explained below, not run.
    for (const char* table : kMergedTables)
        queries.push_back(std::string("delete from ") + table + " where qorguid in ('a', 'b')");
    for (const char* query : {
             "select * from inspection_report where inspectionid = ?1",
             "select * from inspection_report where vehicleid = ?1 and delete_dt is null",
             "select * from inspection_report where inspectionname = ?1",
             "select * from inspection_object where inspectionid = ?1 and delete_dt is null",
             "select * from inspection_object where inspectionid = ?1 and itemid = ?2",
             "select * from inspection_object where inspobjectid = ?1",
             "select * from inspection_object where itemid = ?1 and create_dt > ?2",
             "select * from inspection_notes where inspobjectid = ?1",
             "select * from inspection_notes where vehicleid = ?1 and itemid = ?2",
             "select * from t_report_additional_info where inspectionid = ?1",
             "select * from insp_req_obj_link where inspobjectid in (?1, ?2)",
             "select * from request_object where reqobjectid in (?1, ?2)",
             "select * from request_object where requestid = ?1",
             "select * from request_object where inspobjectid = ?1",
             "select * from maintenance_request where vehicleid = ?1 and status < 6",
             "select * from maintenance_request where inspectionid = ?1",
             "select * from maintenance_request where requestid = ?1",
             "select * from vehicle where vehicleid = ?1",
             "select * from devices where id = ?1",
             "select * from vehicle_category where vehicleid = ?1",
             "select * from vehicle_department where vehicleid = ?1",
             "select * from vehicle_template where vehicleid = ?1",
             "select * from template_object where templateid = ?1 and itemid = ?2",
             "select * from inspection_template where templateid = ?1",
             "select * from checklist_item where itemid = ?1",
             "select * from checklist_item_subcodes where itemid in (?1, ?2)",
             "select * from item_help where itemid = ?1",
             "select * from t_user where lower(faccount) = lower(?1) or fid = ?2 limit 1",
             "select * from t_upload_table where tablename = ?1",
             "select * from t_download_table where tablename = ?1",
             "select * from driver_accident where id = ?1",
             "select * from driver_accident where vehicleid = ?1 and delete_dt is null",
             "select * from booking where vehicleid = ?1",
         })
        queries.push_back(query);
    for (const auto& query : queries) {
        std::string plan;
        // The fourth column of the plan is its readable part. A query can have several plan lines,
        // for instance one for each side of an OR, and all of them are joined so that a scan in
        // any of them is noticed.
        for (const auto& row : seed.rows("explain query plan " + query)) plan += row[3] + "; ";
        EXPECT_NE(plan.find("USING "), std::string::npos) << query << "\n  " << plan;
        // Both checks are needed: "SCAN t USING COVERING INDEX" names an index and still reads
        // every entry. For the user lookup, both sides of the OR must have an index, the first one
        // on lower(faccount).
        EXPECT_EQ(plan.find("SCAN "), std::string::npos) << query << "\n  " << plan;
    }
}

TEST_F(SchemaSources, UnitViewsGiveOneRowPerUnit) {
    // Each group of rows tests a rule. Category 0 is a real key and not "none". Unit 1 has a
    // deleted link to North that must not produce a second row. Of its requests, r1 is older than
    // r2, r3 has status 7 and does not count as open, and r4 is newer but deleted, so r2 supplies
    // status 2 and type 0.
    ASSERT_EQ(seed.exec(R"(
        insert into devices (id, name, positionid) values (1, 'Truck 1', 41), (2, 'Trailer 7', NULL), (3, 'Ghost', NULL);
        insert into vehicle (id, vehicleid, vin, status, driver, edit_dt) values
          (11, 1, 'VIN1', 1, 'alice', '2024-05-01 08:00:00'), (12, 2, 'VIN2', 3, '', '2024-04-01 08:00:00');
        insert into category (id, name) values (5, 'Tractor'), (0, 'Trailer');
        insert into vehicle_category (vehicleid, categoryid) values (1, 5), (2, 0);
        insert into department (id, name) values (10, 'Maintenance'), (11, 'North');
        insert into vehicle_department (vehicleid, departmentid, delete_dt) values
          (1, 10, NULL), (1, 11, '2024-01-01 00:00:00'), (2, 11, NULL);
        insert into maintenance_request (requestid, vehicleid, status, reqtype, create_dt, delete_dt) values
          ('r1', 1, 0, 1, '2024-01-01 00:00:00', NULL),
          ('r2', 1, 2, 0, '2024-02-01 00:00:00', NULL),
          ('r3', 1, 7, 1, '2024-03-01 00:00:00', NULL),
          ('r4', 1, 1, 1, '2024-04-01 00:00:00', '2024-04-02 00:00:00');
        insert into inspection_template (templateid, name) values (100, 'Pre-trip'), (101, 'Trailer check');
        insert into vehicle_template (vehicleid, templateid) values (1, 100), (1, 101), (2, 101);
    )"),
              "");
    // Unit 3 has no vehicle row; unit 1's newest live open request is r2.
    EXPECT_EQ(seed.rows("select id, vin, name, category, status, driver, edit_dt, vehicleid, positionid, groupname, "
                        "groupid, requeststatus, reqtype from v_vehicleinfo1 order by id"),
              (Rows{{"1", "VIN1", "Truck 1", "Tractor", "1", "alice", "2024-05-01 08:00:00", "1", "41", "Maintenance",
                     "10", "2", "0"},
                    {"2", "VIN2", "Trailer 7", "Trailer", "3", "", "2024-04-01 08:00:00", "2", kNull, "North", "11",
                     kNull, kNull}}));
    // This view gives the text "-1" as the request status whether or not there is a request, while
    // reqtype still comes from r2 for unit 1 and is NULL for unit 2.
    EXPECT_EQ(seed.rows("select id, groupid, requeststatus, typeof(requeststatus), reqtype from v_vehicleinfo order by id"),
              (Rows{{"1", "10", "-1", "text", "0"}, {"2", "11", "-1", "text", kNull}}));
    // The deleted link of unit 1 to North is left out here too.
    EXPECT_EQ(seed.rows("select * from v_vehicledepartment order by vehicleid"),
              (Rows{{"1", "Maintenance", "10"}, {"2", "North", "11"}}));
    EXPECT_EQ(seed.rows("select * from v_vchiclecategory order by vehicleid"),
              (Rows{{"1", "Tractor"}, {"2", "Trailer"}}));
    // Unlike the unit views, this one gives a row for each link, so unit 1 appears once for each
    // of its two templates.
    EXPECT_EQ(seed.rows("select * from v_vehicletemplate order by vehicleid, templateid"),
              (Rows{{"1", "100", "Pre-trip"}, {"1", "101", "Trailer check"}, {"2", "101", "Trailer check"}}));
}

TEST_F(SchemaSources, NotesViewsListLiveNotesWithItemAndReportNames) {
    // Note 2 is marked as deleted and must not appear in any of the views. The role is stored for
    // 'ALICE' while the notes say 'alice', so the lookup has to ignore case.
    ASSERT_EQ(seed.exec(R"(
        insert into checklist_item (itemid, name) values (7, 'Brakes');
        insert into inspection_report (inspectionid, inspectionname) values ('900', 'R-900');
        insert into inspection_object (inspectionid, inspobjectid, itemid) values ('900', '5001', 7);
        insert into t_sys_user_role (fuser_account, frole_name) values ('ALICE', 'Driver');
        insert into inspection_notes (id, inspobjectid, notes, notetype, create_by, create_dt, delete_dt,
                                      templateid, itemid, vehicleid, photos) values
          ('1', '5001', 'worn pads', 1, 'alice', '2024-05-01 08:00:00', NULL, 100, 7, 1, 'a.jpg'),
          ('2', '5001', 'withdrawn', 1, 'alice', '2024-05-01 09:00:00', '2024-05-02 00:00:00', 100, 7, 1, ''),
          ('3', '7777', 'replaced', 0, 'bob', '2024-05-03 08:00:00', NULL, 100, 7, 1, NULL);
    )"),
              "");
    // Note 3's item row is gone (as after the login clean-up); the note still shows.
    const Rows history = {
        {"1", "worn pads", "1", "R-900", "Brakes", "alice", "2024-05-01 08:00:00", "a.jpg", "7", "1", "5001"},
        {"3", "replaced", "0", kNull, "Brakes", "bob", "2024-05-03 08:00:00", kNull, "7", "1", "7777"},
    };
    // Note 3 points to inspection object 7777, which has no row. Its report name is therefore
    // NULL, but the item name is still found, because the note carries item 7 itself.
    EXPECT_EQ(seed.rows("select * from v_notes_history2 order by id"), history);
    EXPECT_EQ(seed.rows("select * from v_notes_history3 order by id"), history);
    EXPECT_EQ(seed.rows("select id, name from v_notes_history1 order by id"), (Rows{{"1", "Brakes"}, {"3", "Brakes"}}));
    // No role is stored for bob, so his note stays in the list with NULL as the role name.
    EXPECT_EQ(seed.rows("select id, templateid, frole_name from v_notes_history order by id"),
              (Rows{{"1", "100", "Driver"}, {"3", "100", kNull}}));
}

TEST(SchemaPatchScripts, HaveThePackagedForm) {
    // Matches whole words in either case. A BEGIN inside the running transaction would be an
    // error, and a COMMIT would end it early, so that a later failure could no longer undo the
    // scripts before it.
    const std::regex transactionWords("\\b(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b", std::regex::icase);
    for (const auto& step : kPatchSteps) {
        SCOPED_TRACE(step.script);
        std::string object = step.object;
        std::string script = step.script;
        // The last part of the resource name has to be the object's name: "sql/6.38/t_problem" is
        // for t_problem.
        EXPECT_EQ(script.substr(script.rfind('/') + 1), object);
        std::string text = scriptText(step);
        // A script file that is missing reads as empty, and is caught here.
        ASSERT_FALSE(text.empty());
        // Trailing blanks and line breaks are skipped, so the last visible character is the one
        // tested. Without a semicolon there, the next script would run on into the same statement.
        size_t end = text.find_last_not_of(" \t\r\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text[end], ';') << "appended scripts need a complete last statement";
        EXPECT_FALSE(std::regex_search(text, transactionWords)) << "the patch runs all scripts in one transaction";
        switch (step.probe) {
            case Probe::ViewExist:
            case Probe::HasViewSql:
            case Probe::HasViewColumn: {
                // A view cannot be altered in SQLite, so an older form has to be dropped before
                // the new one is created. IF EXISTS lets the script also run on a file that has no
                // such view.
                size_t drop = text.find("DROP VIEW IF EXISTS " + object + ";");
                size_t create = text.find("CREATE VIEW " + object + " AS");
                EXPECT_NE(drop, std::string::npos);
                EXPECT_NE(create, std::string::npos);
                EXPECT_LT(drop, create);
                break;
            }
            case Probe::HasTableColumn:
                // The blank after the column name is part of what the column probe looks for in
                // the stored text. Without it the change would seem missing after every patch.
                EXPECT_NE(text.find("ALTER TABLE " + object + " ADD COLUMN " + step.argument + " "), std::string::npos);
                break;
            case Probe::TableExist:
                // The blank and bracket after the name keep a longer table name that starts the
                // same from matching.
                EXPECT_NE(text.find("CREATE TABLE IF NOT EXISTS " + object + " ("), std::string::npos);
                break;
            case Probe::IndexExist:
                EXPECT_NE(text.find("CREATE INDEX IF NOT EXISTS " + object + " ON "), std::string::npos);
                break;
        }
    }
}

// Each change is missing from the old files and present in the seed, so an old file gets
// all seventeen scripts and a fresh seed none.
TEST(SchemaPatchScripts, ProbesMissEveryChangeInTheOldSchemaAndFindItInTheSeed) {
    Db old, seed;
    ASSERT_EQ(buildOldSchema(old), "");
    ASSERT_EQ(buildSeed(seed), "");
    for (const auto& step : kPatchSteps) {
        EXPECT_FALSE(probePasses(old, step)) << step.script;
        EXPECT_TRUE(probePasses(seed, step)) << step.script;
    }
    EXPECT_EQ(patchText(seed), "");
}

TEST(SchemaPatchScripts, PatchedOldSchemaEqualsTheSeed) {
    Db old, seed;
    ASSERT_EQ(buildOldSchema(old), "");
    ASSERT_EQ(buildSeed(seed), "");
    // One row for each of the four tables that get a new column, put in before the patch so that
    // the test can show the rows survive it.
    ASSERT_EQ(old.exec(R"(
        insert into vehicle_template (vehicleid, templateid, qorguid) values (1, 100, 'vt1');
        insert into inspection_template (templateid, name, qorguid) values (100, 'Pre-trip', 'it1');
        insert into t_message (fid, ftitle, qorguid) values (1, 'Hello', 'm1');
        insert into vehicle_category (vehicleid, categoryid, qorguid) values (1, 5, 'vc1');
    )"),
              "");

    // The text is collected before the transaction starts, from the old state of the file.
    std::string text = patchText(old);
    ASSERT_EQ(patchInOneTransaction(old, text), "");
    // Equal snapshots mean the new columns stand in the same place with the same type and default
    // as in the seed, and the views have the same SQL apart from white space.
    EXPECT_EQ(snapshot(old), snapshot(seed));

    // Rows of the altered tables stay, with the new columns empty.
    EXPECT_EQ(old.rows("select qorguid, delete_dt from vehicle_template"), (Rows{{"vt1", kNull}}));
    // Only adding a column in place keeps the rows; the qorguid read back shows that the table was
    // not emptied.
    EXPECT_EQ(old.rows("select qorguid, options from inspection_template"), (Rows{{"it1", kNull}}));
    EXPECT_EQ(old.rows("select qorguid, delete_dt from t_message"), (Rows{{"m1", kNull}}));
    EXPECT_EQ(old.rows("select qorguid, delete_dt from vehicle_category"), (Rows{{"vc1", kNull}}));

    // Every probe now finds its change: a second patch has nothing to run.
    EXPECT_EQ(patchText(old), "");
}

// A file can lack any subset of the changes; each script must work on its own.
TEST(SchemaPatchScripts, EachScriptAloneBringsItsChange) {
    for (const auto& step : kPatchSteps) {
        SCOPED_TRACE(step.script);
        // A new old database for each script, so that none can lean on what an earlier one
        // created.
        Db old;
        ASSERT_EQ(buildOldSchema(old), "");
        ASSERT_EQ(patchInOneTransaction(old, scriptText(step)), "");
        EXPECT_TRUE(probePasses(old, step));
        // SQLite accepts a CREATE VIEW that refers to missing tables or columns and complains only
        // when the view is used. Every view is therefore compiled after each script, including
        // those the script did not touch.
        for (const auto& view : old.rows("select name from sqlite_master where type='view'")) {
            std::string error;
            EXPECT_FALSE(old.columnNames("select * from " + view[0] + " limit 0", &error).empty())
                << view[0] << " " << error;
        }
    }
}

// The login-time patch passes the fragment with doubled quotes inside a quoted pattern.
TEST(SchemaPatchScripts, RequestStatusFragmentIsLiteralInTheUnitViewScript) {
    // The position is fixed, so the next check stops the test if a step is added or moved before
    // it.
    const PatchStep& step = kPatchSteps[9];
    ASSERT_EQ(std::string(step.script), "sql/6.76/v_vehicleinfo");
    // Inside an SQL string two quotes stand for one. The fragment holds ''-1'' for the probe, and
    // the script must contain '-1' with single ones, otherwise the probe would not recognise the
    // view it had just created.
    EXPECT_NE(scriptText(step).find(replaceAll(step.argument, "''", "'")), std::string::npos);
}

TEST(SeedList, NamesTheDatabaseAndTheScheduleDocuments) {
    // Entries are used untrimmed, so the list has no blanks and no final line break.
    std::string text = readText(kResources / "cfg.txt");
    std::vector<std::string> entries;
    for (size_t start = 0;;) {
        size_t comma = text.find(',', start);
        // For the last entry there is no comma, and the very large count is cut to the end of the
        // text, so the rest is taken. "a,b" gives "a" and then "b"; an empty file would give one
        // empty entry and fail the comparison.
        entries.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Number, order and exact spelling are compared, so a blank after a comma or a line break at
    // the end fails as part of an entry.
    EXPECT_EQ(entries, (std::vector<std::string>{"vehicle/vehicleinspection.sqlite",
                                                 "pdf/Standard_13_Schedule1_March_2009.pdf",
                                                 "pdf/Standard_13_Schedule2_March_2009.pdf"}));
}

}  // namespace
