/*
 * Keeps the fleet's state in four SQLite tables: rows as JSON text with a change stamp, files as
 * blobs, settings as JSON values under a key, and received posts. Row writes settle on a key and a
 * server time, then insert or update; reads of changed rows pick by that stamp and return in
 * stored order. Settings getters fall back to a built-in answer until a setter has stored one.
 * Methods share one connection under a recursive lock, so one that holds it can call another, as
 * setUploadRefused does with setting and putSetting.
 */
#include "fleet-server/FleetModel.h"

#include "fleet-server/Codec.h"

#include <algorithm>
#include <cctype>

namespace fleet {

namespace {

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Throws if an element is not a string. A null value gives an empty list.
std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> out;
    for (const auto& v : value) out.push_back(v.get<std::string>());
    return out;
}

// Lenient reading for columns that may hold a number or its text: 1 and "1" both give 1, and
// "12abc" gives 12 because stoi stops at the first non-digit. Null, booleans and text without a
// leading number give 0.
int intOf(const Json& v) {
    if (v.is_number()) return v.get<int>();
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>());
        } catch (...) {
        }
    }
    return 0;
}

}  // namespace

// These texts are stored in the kind column of fleet_files, so changing one would leave files
// already stored under the old text unreachable.
const char* fileKindName(FileKind kind) {
    switch (kind) {
        case FileKind::Attachment: return "attachment";
        case FileKind::ProblemArchive: return "problem";
        case FileKind::ExportedPdf: return "pdf";
    }
    return "?";
}

// A table's rows changed since a time, in the order they were stored: the keys are found in the
// index and the rows read by key in that order, so that no sort has to hold the rows' texts.
constexpr const char* kChangedRowsSql =
    "select data from fleet_rows where seq in "
    "(select seq from fleet_rows where tablename = ? and changed_at >= ?) order by seq";

// Creates only what is absent, so opening an existing store keeps its contents. The unique
// (tablename, rowkey) pair is what the upserts' "on conflict" clauses rely on, and the index on
// (tablename, changed_at) serves the inner select of kChangedRowsSql.
FleetModel::FleetModel(ServerClock& clock, const std::string& storePath) : clock_(clock), db_(storePath) {
    db_.exec(R"(
        create table if not exists fleet_rows (
            seq integer primary key autoincrement,
            tablename text not null,
            rowkey text not null,
            changed_at text not null,
            data text not null,
            unique (tablename, rowkey));
        create index if not exists fleet_rows_changed on fleet_rows (tablename, changed_at);
        create table if not exists fleet_files (
            kind text not null, name text not null, content blob not null, stored_at text not null,
            primary key (kind, name));
        create table if not exists fleet_settings (key text primary key, value text not null);
        create table if not exists fleet_posts (
            seq integer primary key autoincrement, endpoint text not null, received_at text not null,
            body text not null);
    )");
}

// The caller must hold the lock and supplies the stamp, so that a batch can share one. The row is
// changed in a copy; the caller's Json keeps its own local_status.
void FleetModel::upsertLocked(const std::string& table, const Json& input, const std::string& stamp) {
    Json row = input;
    // Set only where the column exists, so tables without local_status don't gain it.
    if (row.contains("local_status")) row["local_status"] = 0;
    std::string key;
    // A qorguid that is missing, null or not text leaves the key empty, and the steps below make
    // one up.
    if (row.contains("qorguid") && row["qorguid"].is_string()) key = row["qorguid"].get<std::string>();
    // A notice has no qorguid but the phone gives each one an fid of its own when it makes it: a
    // notice sent again (its answer was lost) is the one already held, kept once as it came first.
    // The fleet's own server is taken to do the same.
    const bool notice = key.empty() && table == "trigger_message" && row.contains("fid") && row["fid"].is_number_integer();
    // For example fid 17 gives "~fid:17", so a second notice with fid 17 meets the first one's
    // key.
    if (notice) key = "~fid:" + row["fid"].dump();
    // Rows without a key can never be found again; '~' keeps their made-up key apart from GUIDs.
    if (key.empty()) key = "~" + newGuid();
    // "do nothing" leaves a repeated notice's stamp alone too, so it doesn't count as changed
    // again. "do update" replaces data and stamp but not seq, so an edited row keeps its place in
    // the stored order.
    db_.prepare(notice ? "insert into fleet_rows (tablename, rowkey, changed_at, data) values (?, ?, ?, ?) "
                         "on conflict (tablename, rowkey) do nothing"
                       : "insert into fleet_rows (tablename, rowkey, changed_at, data) values (?, ?, ?, ?) "
                         "on conflict (tablename, rowkey) do update set changed_at = excluded.changed_at, data = excluded.data")
        .bind(1, table)
        .bind(2, key)
        .bind(3, stamp)
        .bind(4, row.dump())
        .run();
}

void FleetModel::upsertRow(const std::string& table, const Json& row) {
    auto lock = hold();
    upsertLocked(table, row, clock_.nowText());
}

void FleetModel::upsertRows(const std::string& table, const std::vector<Json>& rows) {
    auto lock = hold();
    // Read once, so the whole batch carries the same time and a later query by time takes all of
    // it or none.
    const std::string stamp = clock_.nowText();
    Database::Transaction tx(db_);
    for (const auto& row : rows) upsertLocked(table, row, stamp);
    tx.commit();
}

// Goes round upsertLocked: local_status is not touched and no key is derived. The key given must
// be the row's qorguid if changedAt and removeRow are to find it by that. When a key occurs twice,
// the later text wins.
void FleetModel::bulkInsertTexts(const std::string& table,
                                 const std::vector<std::pair<std::string, std::string>>& keyAndRow) {
    auto lock = hold();
    const std::string stamp = clock_.nowText();
    Database::Transaction tx(db_);
    auto stmt = db_.prepare(
        "insert into fleet_rows (tablename, rowkey, changed_at, data) values (?, ?, ?, ?) "
        "on conflict (tablename, rowkey) do update set changed_at = excluded.changed_at, data = excluded.data");
    for (const auto& [key, text] : keyAndRow) {
        stmt.bind(1, table).bind(2, key).bind(3, stamp).bind(4, text).run();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        stmt.reset();
    }
    tx.commit();
}

std::vector<Json> FleetModel::rows(const std::string& table) const { return changedRows(table, std::nullopt); }

std::vector<Json> FleetModel::changedRows(const std::string& table, std::optional<WallSeconds> since) const {
    auto lock = hold();
    auto stmt = db_.prepare(kChangedRowsSql);
    // Stamps are compared as text, so formatWallTime and the clock's nowText must share a format
    // that sorts as time does. Without since, an empty text is bound, which no stamp sorts before.
    stmt.bind(1, table).bind(2, since ? formatWallTime(*since) : std::string());
    std::vector<Json> out;
    while (stmt.step()) out.push_back(parseJson(stmt.text(0)));
    return out;
}

std::string FleetModel::changedRowsText(const std::string& table, std::optional<WallSeconds> since) const {
    std::string out;
    changedRowsPieces(table, since, [&out](std::string_view text) { out += text; });
    return out;
}

// The lock is held until the last piece is delivered, so a slow receiver holds up other threads'
// use of the model. The receiver may itself call the model on the same thread, since the lock is
// recursive.
void FleetModel::changedRowsPieces(const std::string& table, std::optional<WallSeconds> since,
                                   const std::function<void(std::string_view)>& piece) const {
    auto lock = hold();
    auto stmt = db_.prepare(kChangedRowsSql);
    stmt.bind(1, table).bind(2, since ? formatWallTime(*since) : std::string());
    piece("[");
    bool first = true;
    while (stmt.step()) {
        // The comma goes before each row but the first, so one row gives "[a]", two give "[a,b]"
        // and none gives "[]".
        if (!first) piece(",");
        first = false;
        // SQLite's own buffer: the row's text is not copied.
        piece(stmt.textView(0));
    }
    piece("]");
}

std::vector<Json> FleetModel::rowsWhere(const std::string& table, const std::string& column,
                                        const Json& value) const {
    auto lock = hold();
    // SQLite narrows the candidates; the exact JSON comparison below decides.
    auto stmt = db_.prepare(
        "select data from fleet_rows where tablename = ? and json_extract(data, ?) is ? order by seq");
    // The quotes make SQLite read the column as one key, even if its name holds a dot.
    stmt.bind(1, table).bind(2, "$.\"" + column + "\"");
    if (value.is_null()) {
        // json_extract gives SQL null both for a JSON null and for an absent column; "is" matches
        // both, where "=" would match neither. The contains test below then drops the rows that
        // lack the column.
        stmt.bindNull(3);
    } else if (value.is_string()) {
        stmt.bind(3, value.get<std::string>());
    } else if (value.is_number_integer() || value.is_boolean()) {
        // json_extract returns true as 1, so a boolean is bound as 0 or 1. Looking for true
        // therefore also brings in rows holding the number 1, which the JSON comparison rejects.
        stmt.bind(3, value.is_boolean() ? std::int64_t(value.get<bool>()) : value.get<std::int64_t>());
    } else {
        stmt.bind(3, value.dump());
    }
    std::vector<Json> out;
    while (stmt.step()) {
        Json row = parseJson(stmt.text(0));
        if (row.contains(column) && row[column] == value) out.push_back(std::move(row));
    }
    return out;
}

// When several rows match, the one stored first is returned.
std::optional<Json> FleetModel::findRow(const std::string& table, const std::string& column,
                                        const Json& value) const {
    auto found = rowsWhere(table, column, value);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::optional<std::string> FleetModel::changedAt(const std::string& table, const std::string& qorguid) const {
    auto lock = hold();
    auto stmt = db_.prepare("select changed_at from fleet_rows where tablename = ? and rowkey = ?");
    stmt.bind(1, table).bind(2, qorguid);
    // The key matched is the stored one, so a row without a qorguid is found only by its made-up
    // "~" key.
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
}

std::size_t FleetModel::rowCount(const std::string& table) const {
    auto lock = hold();
    auto stmt = db_.prepare("select count(*) from fleet_rows where tablename = ?");
    stmt.bind(1, table);
    // count(*) yields one row even when nothing matches, so an unknown table gives 0.
    stmt.step();
    return static_cast<std::size_t>(stmt.integer(0));
}

bool FleetModel::removeRow(const std::string& table, const std::string& qorguid) {
    auto lock = hold();
    db_.prepare("delete from fleet_rows where tablename = ? and rowkey = ?").bind(1, table).bind(2, qorguid).run();
    // Read under the same lock as the delete, so another thread's write can't alter the count in
    // between.
    return db_.changes() > 0;
}

void FleetModel::clearTable(const std::string& table) {
    auto lock = hold();
    db_.prepare("delete from fleet_rows where tablename = ?").bind(1, table).run();
}

// Each call makes a new qorguid, so adding the same account twice stores two rows, and login uses
// the earlier one unless it is deleted. The row returned is the one stored, with its local_status
// already 0.
Json FleetModel::addUser(const NewUser& user) {
    auto lock = hold();
    // The same time serves as edit_dt, create_dt and the row's change stamp.
    const std::string now = clock_.nowText();
    Json partial = {
        {"fid", user.fid},
        {"faccount", user.account},
        {"fpassword", md5UpperHex(user.password)},
        {"ffirst_name", user.firstName},
        {"flast_name", user.lastName},
        {"femail", lower(user.account) + "@fleet.example"},
        {"fstate", user.inactive ? 2 : (user.locked ? 1 : 0)},
        {"edit_dt", now},
        {"edit_by", "admin"},
        {"create_by", "admin"},
        {"create_dt", now},
        {"finitpassword", user.initialPassword ? Json("1") : Json()},
        {"ffullname", user.firstName + " " + user.lastName},
        {"fgroup", user.group},
        {"qorguid", newGuid()},
        {"femployee", user.employee},
        {"fvehicleid", user.vehicleId ? Json(*user.vehicleId) : Json()},
        {"fvehiclename", user.vehicleName.empty() ? Json() : Json(user.vehicleName)},
        {"local_status", 0},
        {"locked", user.locked ? 1 : 0},
    };
    Json row = completeRow("t_user", partial);
    upsertLocked("t_user", row, now);
    return row;
}

// The first row with this account that isn't deleted decides the outcome. Letter case is ignored
// in the account but not in the password.
LoginResult FleetModel::login(const std::string& account, const std::string& password) const {
    const std::string wanted = lower(account);
    for (auto& row : rows("t_user")) {
        if (!row.value("faccount", Json()).is_string() || lower(row["faccount"].get<std::string>()) != wanted)
            continue;
        // A deleted row is passed over rather than refused, so a later row with the same account
        // can still sign in.
        if (row.contains("delete_dt") && !row["delete_dt"].is_null()) continue;
        // fstate 1 is the lock the phone sets after repeated failures; 2 marks an inactive account.
        const int fstate = intOf(row.value("fstate", Json()));
        // Tested before the password, so a locked account gets this answer even when the password
        // is right. Either column is enough to lock.
        if (intOf(row.value("locked", Json())) == 1 || fstate == 1 || fstate == 2)
            return {LoginResult::Outcome::LockedOrInactive, {}};
        const Json stored = row.value("fpassword", Json());
        // The comparison is exact, so fpassword must hold upper-case hex as addUser writes it. A
        // missing or null password counts as wrong.
        if (!stored.is_string() || stored.get<std::string>() != md5UpperHex(password))
            return {LoginResult::Outcome::WrongPassword, {}};
        return {LoginResult::Outcome::Accepted, row};
    }
    return {LoginResult::Outcome::UnknownAccount, {}};
}

// Empty means the key was never put; a stored JSON null comes back as a null value instead.
std::optional<Json> FleetModel::setting(const std::string& key) const {
    auto lock = hold();
    auto stmt = db_.prepare("select value from fleet_settings where key = ?");
    stmt.bind(1, key);
    if (!stmt.step()) return std::nullopt;
    return parseJson(stmt.text(0));
}

// The value is kept as JSON text, so a string is stored with its quotes and setting gets the same
// type back.
void FleetModel::putSetting(const std::string& key, const Json& value) {
    auto lock = hold();
    db_.prepare("insert into fleet_settings (key, value) values (?, ?) on conflict (key) do update set value = excluded.value")
        .bind(1, key)
        .bind(2, value.dump())
        .run();
}

std::vector<std::string> FleetModel::uploadTables() const {
    const auto s = setting("uploadTables");
    // The default applies only while nothing is stored; an empty list that was set stays empty.
    return s ? stringList(*s) : defaultUploadList();
}

void FleetModel::setUploadTables(const std::vector<std::string>& tables) { putSetting("uploadTables", tables); }

std::vector<std::string> FleetModel::downloadTables() const {
    const auto s = setting("downloadTables");
    return s ? stringList(*s) : defaultDownloadList();
}

void FleetModel::setDownloadTables(const std::vector<std::string>& tables) { putSetting("downloadTables", tables); }

void FleetModel::setUploadRefused(const std::string& table, bool refused) {
    // Held across the read and the write, so two threads changing different tables can't lose one
    // another's change.
    auto lock = hold();
    auto list = setting("refusedUploads").value_or(Json::array());
    std::vector<std::string> names = stringList(list);
    // Removing the name first keeps it from appearing twice: refusing "a" in ["a","b"] gives
    // ["b","a"], and allowing it gives ["b"].
    names.erase(std::remove(names.begin(), names.end(), table), names.end());
    if (refused) names.push_back(table);
    putSetting("refusedUploads", names);
}

bool FleetModel::uploadRefused(const std::string& table) const {
    const auto names = stringList(setting("refusedUploads").value_or(Json::array()));
    return std::find(names.begin(), names.end(), table) != names.end();
}

std::optional<Json> FleetModel::appConfig() const { return setting("appConfig"); }

void FleetModel::setAppConfig(const Json& config) { putSetting("appConfig", config); }

std::optional<Json> FleetModel::appVersion(int platform) const {
    return setting("appVersion." + std::to_string(platform));
}

// Replaces the platform's earlier record under the key appVersion() reads. Platform 1, for
// instance, is stored under "appVersion.1" with id 2.
void FleetModel::setAppVersion(int platform, const std::string& version, int updateTag) {
    const std::string now = clock_.nowText();
    putSetting("appVersion." + std::to_string(platform), Json{{"id", platform + 1},
                                                               {"late_version", version},
                                                               {"pre_version", Json()},
                                                               {"update_tag", updateTag},
                                                               {"platform", platform},
                                                               {"local_url", Json()},
                                                               {"store_url", Json()},
                                                               {"qorguid", newGuid()},
                                                               {"edit_dt", now}});
}

OdometerReplyForm FleetModel::odometerReplyForm() const {
    const auto s = setting("odometerReplyForm");
    // Only the stored text "vehicle" selects the object form; no setting, or another value, gives
    // the tracking text.
    return s && *s == "vehicle" ? OdometerReplyForm::VehicleObject : OdometerReplyForm::TrackingText;
}

void FleetModel::setOdometerReplyForm(OdometerReplyForm form) {
    putSetting("odometerReplyForm", form == OdometerReplyForm::VehicleObject ? "vehicle" : "tracking");
}

BookingListForm FleetModel::bookingListForm() const {
    const auto s = setting("bookingListForm");
    // The array form is the default in the same way, so the texts here and in the setter must stay
    // alike.
    return s && *s == "text" ? BookingListForm::Text : BookingListForm::Array;
}

void FleetModel::setBookingListForm(BookingListForm form) {
    putSetting("bookingListForm", form == BookingListForm::Text ? "text" : "array");
}

bool FleetModel::quotedSyncDate() const { return setting("quotedSyncDate").value_or(true).get<bool>(); }

void FleetModel::setQuotedSyncDate(bool quoted) { putSetting("quotedSyncDate", quoted); }

// 20 rows until a size is set.
int FleetModel::notesPageSize() const { return setting("notesPageSize").value_or(20).get<int>(); }

void FleetModel::setNotesPageSize(int rows) { putSetting("notesPageSize", rows); }

// A file sent again under the same kind and name replaces the content and time of the earlier one;
// the same name under another kind is a separate file. Content is bound as a blob so that bytes
// such as zero survive.
void FleetModel::putFile(FileKind kind, const std::string& name, const std::string& content) {
    auto lock = hold();
    db_.prepare(
           "insert into fleet_files (kind, name, content, stored_at) values (?, ?, ?, ?) "
           "on conflict (kind, name) do update set content = excluded.content, stored_at = excluded.stored_at")
        .bind(1, fileKindName(kind))
        .bind(2, name)
        .bindBlob(3, content)
        .bind(4, clock_.nowText())
        .run();
}

std::optional<std::string> FleetModel::file(FileKind kind, const std::string& name) const {
    auto lock = hold();
    auto stmt = db_.prepare("select content from fleet_files where kind = ? and name = ?");
    stmt.bind(1, fileKindName(kind)).bind(2, name);
    if (!stmt.step()) return std::nullopt;
    return stmt.blob(0);
}

std::vector<std::string> FleetModel::fileNames(FileKind kind) const {
    auto lock = hold();
    // SQLite's default order compares bytes, so upper-case names come before lower-case ones.
    auto stmt = db_.prepare("select name from fleet_files where kind = ? order by name");
    stmt.bind(1, fileKindName(kind));
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.text(0));
    return out;
}

// Adds an entry each time, so a report sent twice is recorded twice.
void FleetModel::recordPost(const std::string& endpoint, const std::string& body) {
    auto lock = hold();
    db_.prepare("insert into fleet_posts (endpoint, received_at, body) values (?, ?, ?)")
        .bind(1, endpoint)
        .bind(2, clock_.nowText())
        .bind(3, body)
        .run();
}

std::vector<RecordedPost> FleetModel::posts(const std::string& endpoint) const {
    auto lock = hold();
    auto stmt = db_.prepare(
        "select seq, endpoint, received_at, body from fleet_posts where ? = '' or endpoint = ? order by seq");
    // The SQL tests the endpoint in two places, so it is bound twice. Ordering by seq gives the
    // posts as they were received.
    stmt.bind(1, endpoint).bind(2, endpoint);
    std::vector<RecordedPost> out;
    while (stmt.step()) out.push_back({stmt.integer(0), stmt.text(1), stmt.text(2), stmt.text(3)});
    return out;
}

// The tables themselves stay, so the model is usable at once, with the settings getters back on
// their defaults. Autoincrement counters are not cleared by a delete, so new rows and posts get
// higher seq values than the old ones had.
void FleetModel::reset() {
    auto lock = hold();
    db_.exec("delete from fleet_rows; delete from fleet_files; delete from fleet_settings; delete from fleet_posts;");
}

}  // namespace fleet
