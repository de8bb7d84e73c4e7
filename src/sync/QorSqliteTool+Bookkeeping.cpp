// The synchronisation's table bookkeeping: pick dates per table, the due tests and the stored
// server configuration.
#include <cctype>
#include <string>
#include <string_view>

#include "QorSqliteTool+Sync.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/config.h"
#include "data/StringUtil.h"
#include "data/t_dif.h"

namespace QorSqliteTool {
namespace {

constexpr std::string_view kStampFormat = "yyyy-MM-dd HH:mm:ss";

std::string trimmed(std::string_view text) { return std::string(StringUtil::Trimmed(text)); }

std::optional<std::string> queryText(const std::string& sql, const std::string& callMethod,
                                     const SqliteParameters& parameters) {
    std::optional<std::string> value;
    SelectDatasFromSqliteDB(
        sql, callMethod,
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            if (reader->Read() && !reader->IsDBNull(0)) value = reader->GetString(0);
            reader->Close();
        },
        parameters);
    return value;
}

// The row the write for this table touches: an update when its row exists (exists), else an
// insert; the values are appended to parameters.
std::string pickDateWriteSql(const std::string& table, bool exists, const std::string& tablename,
                             const std::string& pickdate, SqliteParameters& parameters) {
    parameters.emplace_back("@pickdate", pickdate);
    parameters.emplace_back("@tablename", tablename);
    const std::string name = SqlText::quotedName(table);
    if (exists) return "update " + name + " set pickdate=@pickdate where tablename=@tablename;";
    return "insert into " + name + " (pickdate, tablename) values (@pickdate, @tablename);";
}

void writePickDate(const std::string& table, bool exists, const std::string& tablename, const std::string& pickdate,
                   const std::string& callMethod) {
    SqliteParameters parameters;
    const std::string sql = pickDateWriteSql(table, exists, tablename, pickdate, parameters);
    updateDataToSqliteDB(sql, callMethod, parameters);
}

// The newest pick date of the table and its age in hours, none when the query fails or no
// row holds a date SQLite can read. The age is rounded to whole milliseconds first, so a
// stamp exactly 24 h (or 1 h) old is exactly 24.0 (1.0) and not a rounding error below it.
std::optional<t_dif> newestPickDate(const std::string& table, const std::string& callMethod) {
    const std::string sql =
        "select pickdate, round((julianday(@now) - julianday(pickdate)) * 86400000) / 3600000.0 as dif from " +
        SqlText::quotedName(table) + " where julianday(pickdate) is not null order by julianday(pickdate) desc limit 1";
    return SelectDataFromSqliteDB<t_dif>(sql, callMethod, {},
                                         {{"@now", GetCurrentDateStr(std::string(kStampFormat))}});
}

// The list tests' rules, in order; the first that holds decides.
bool isListDue(const std::string& table, std::string_view lastFetchKey, const std::string& callMethod) {
    if (getCountTable(table) == 0) return true;
    if (const auto newest = newestPickDate(table, callMethod); newest && newest->dif >= 24.0) return true;
    // A value that does not read back as a date-time (written by an older build or in another
    // form) counts as absent rather than stopping the synchronisation.
    const auto lastFetch = DateTime::parseExact(trimmed(AppTool::GetString(std::string(lastFetchKey))), kStampFormat);
    if (!lastFetch) return true;
    return lastFetch->addHours(2) < DateTime::now();
}

}  // namespace

std::optional<std::string> ServerTimeToPickDate(const std::string& serverTime) {
    std::string text;
    for (char c : serverTime)
        if (c != '"') text += c;
    text = trimmed(text);
    // SQLite also reads "now", a time of day alone and a bare day count; none of these is a
    // server time, so a date must lead.
    if (text.size() < 10) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    if (text[4] != '-') return std::nullopt;
    return queryText("select strftime('%Y-%m-%d %H:%M:%S', @time)", "ServerTimeToPickDate", {{"@time", text}});
}

std::string current_syncdateStr() {
    const std::string value = current_syncdate;
    const std::string t = trimmed(value);
    if (t == ConstVar::HttpErrorStr || t == ConstVar::NetWorkErrorStr) return "";
    return value;
}

int getLocalUploadTableCount(const std::string& tablename) {
    return getCountTable("t_upload_table", "tablename=@tablename", {{"@tablename", tablename}});
}

int getLocalDownloadTableCount(const std::string& tablename) {
    return getCountTable("t_download_table", "tablename=@tablename", {{"@tablename", tablename}});
}

std::optional<std::string> getLocalUploadTablePickDate(const std::string& tablename) {
    // One statement tests and inserts, so two callers cannot both add the table's row.
    updateDataToSqliteDB(
        "insert into t_upload_table (tablename, pickdate) select @tablename, @pickdate "
        "where not exists (select 1 from t_upload_table where tablename=@tablename)",
        "qor 02", {{"@tablename", tablename}, {"@pickdate", current_syncdateStr()}});
    const auto row = SelectDataFromSqliteDB<t_upload_table>(
        "select * from t_upload_table where tablename=@tablename limit 1", "qor 01", {}, {{"@tablename", tablename}});
    if (!row) return std::nullopt;
    if (!row->pickdate) return "null";
    return row->pickdate->format(kStampFormat);
}

std::optional<std::string> getLocalDownloadTablePickDate(const std::string& tablename) {
    const auto row = SelectDataFromSqliteDB<t_download_table>(
        "select * from t_download_table where tablename=@tablename limit 1", "qor 02", {}, {{"@tablename", tablename}});
    if (!row) return std::nullopt;
    if (!row->pickdate) return "";
    return row->pickdate->format(kStampFormat);
}

void UdpateLocalUploadTableInfo(const std::string& tablename) {
    writePickDate("t_upload_table", getLocalUploadTablePickDate(tablename).has_value(), tablename,
                  current_syncdateStr(), "qor 04");
}

void UdpateLocalDownloadTableInfo(const std::string& tablename) {
    writePickDate("t_download_table", getLocalDownloadTablePickDate(tablename).has_value(), tablename,
                  current_syncdateStr(), "qor 03");
}

std::string GetUdpateLocalDownloadTableInfoPickDateSql(const std::string& tablename, SqliteParameters& parameters) {
    return pickDateWriteSql("t_download_table", getLocalDownloadTablePickDate(tablename).has_value(), tablename,
                            current_syncdateStr(), parameters);
}

void UdpateLocalDownloadTableInfoToNull(const std::string& tablename) {
    writePickDate("t_download_table", getLocalDownloadTablePickDate(tablename).has_value(), tablename, "", "qor 03");
}

void UdpateLocalDownloadTableInfoPickDate(const std::string& tablename, const std::optional<DateTime>& pickdate) {
    t_download_table row;
    row.tablename = tablename;
    row.pickdate = pickdate;
    SqliteParameters parameters;
    const std::string sql = getLocalDownloadTableCount(tablename) == 0
                                ? row.GetInsertPartSql(parameters, "tablename,pickdate")
                                : row.GetUpdatePartSql(parameters, "pickdate", "tablename");
    updateDataToSqliteDB(sql, "UdpateLocalDownloadTableInfoPickDate", parameters);
}

std::vector<t_upload_table> getLocalUploadTables() {
    return SelectDatasFromSqliteDB<t_upload_table>("select * from t_upload_table", "getLocalUploadTables");
}

std::vector<t_download_table> getLocalDownloadTables() {
    return SelectDatasFromSqliteDB<t_download_table>("select * from t_download_table", "getLocalDownloadTables");
}

bool isGetUploadTable() {
    return isListDue("t_upload_table", ConstVar::KeyLastGetUploadTablesTime, "isGetUploadTable");
}

bool isGetDownloadloadTable() {
    return isListDue("t_download_table", ConstVar::KeyLastGetDownloadTablesTime, "isGetDownloadloadTable");
}

bool isSynDownloadloadData() {
    if (getCountTable("t_download_table") == 0) return true;
    const auto newest = newestPickDate("t_download_table", "isSynDownloadloadData");
    return newest && newest->dif >= 1.0;
}

void SetLastGetUploadTablesTime() {
    AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), DateTime::now().format(kStampFormat));
}

void SetLastGetDownloadTablesTime() {
    AppTool::SetString(std::string(ConstVar::KeyLastGetDownloadTablesTime), DateTime::now().format(kStampFormat));
}

void updateConfigToSqliteDB(const AppGetConfig& server) {
    config row;
    row.SafetyIncidentUrl = server.safetyIncidentUrl;
    row.LaserficheUrl = server.laserficheUrl;
    row.OdometerHugeHeight = server.odometerHugeHeight;
    row.HourHugeHeight = server.hourHugeHeight;
    constexpr std::string_view columns = "SafetyIncidentUrl,LaserficheUrl,OdometerHugeHeight,HourHugeHeight";
    SqliteParameters parameters;
    std::string sql;
    if (getCountTable("config") > 0) {
        // Every row: the table is meant to hold one, and a stray second must not keep old values.
        sql = row.GetUpdatePartSql(parameters, columns, "");
        sql += "1=1";
    } else {
        sql = row.GetInsertPartSql(parameters, columns);
    }
    updateDataToSqliteDB(std::vector<std::string>{sql}, "updateConfigToSqliteDB", {parameters});
}

}  // namespace QorSqliteTool
