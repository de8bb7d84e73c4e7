/*
 * Turns a JSON description of a demo fleet into users, photo files and table rows, and writes them
 * into a FleetModel. A Planner works out a whole Plan in memory from the parsed file and one
 * server time, and reports a fault in the content by throwing FileFault. load() parses the file
 * and makes a trial plan at a fixed time. seed() plans again at the model's current time, so that
 * dates are relative to it, and writes the result. addLargeDataSet() works without a Planner: it
 * takes power units and checklist items straight from the parsed JSON and generates report and
 * item rows from a seeded number sequence.
 */
#include "fleet-server/DemoData.h"

#include "fleet-server/Codec.h"
#include "fleet-server/Documents.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

// Set by the build to the file in the server's sources.
#ifndef FLEET_SERVER_DEMO_FILE
#define FLEET_SERVER_DEMO_FILE "demo/fleet.json"
#endif

namespace fleet {

namespace {

// A fault of the file's content; load() puts the file's name in front.
struct FileFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Marked as not returning, so that functions such as resolve() and catalogueRow() may end in a
// call of it without a return value.
[[noreturn]] void fault(const std::string& where, const std::string& what) { throw FileFault(where + ": " + what); }

// The reference points into the object passed in, so the caller must keep that object alive while
// using the result.
const Json& member(const Json& object, const char* key, const std::string& where) {
    if (!object.is_object()) fault(where, "is no object");
    const auto found = object.find(key);
    if (found == object.end()) fault(where, std::string("has no \"") + key + "\"");
    return *found;
}

const Json& arrayMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_array()) fault(where + "." + key, "is no array");
    return value;
}

// The test goes by the JSON type and not by the value: 3 passes, while 3.0 is a floating-point
// number and is refused.
long long wholeNumber(const Json& value, const std::string& where) {
    if (!value.is_number_integer()) fault(where, "is no whole number");
    return value.get<long long>();
}

std::string textOf(const Json& value, const std::string& where) {
    if (!value.is_string()) fault(where, "is no text");
    return value.get<std::string>();
}

std::string indexed(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A misspelt member would otherwise be ignored without a word.
void onlyMembers(const Json& object, const std::vector<std::string>& known, const std::string& where) {
    if (!object.is_object()) fault(where, "is no object");
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end()) fault(where, "no member \"" + key + "\" here");
}

// Both rowId() and reportName() count from this moment, so moving it changes the ids and names
// they make.
const WallSeconds kRowIdEpoch = *parseWallTime("2020-01-01 00:00:00");

// Numeric row ids in the phone's form (a lead digit, the user's id in four digits and a
// millisecond count since 2020) but with lead digit 1, so they never meet ids a phone makes.
std::string rowId(long long fid, WallSeconds when, long long seq) {
    // For user 11, one day after the epoch and seq 5, the count is 86400 * 1000 + 5, which gives
    // "1", "0011" and "86400005", together "1001186400005". The time has whole seconds only, so
    // seq fills the millisecond places and keeps apart the ids made for one user and one second.
    char buf[48];
    std::snprintf(buf, sizeof buf, "1%04lld%lld", fid, static_cast<long long>((when - kRowIdEpoch) * 1000 + seq));
    return buf;
}

// Keeps the first eight digits of the millisecond count. At 2024-01-01 00:00:00 the count is
// 126230400000, so user 11 gets "B11-12623040". With a count of twelve digits the four dropped
// ones span ten seconds, so two times of one user within the same such span give the same name.
std::string reportName(long long fid, WallSeconds when) {
    return "B" + std::to_string(fid) + "-" + std::to_string((when - kRowIdEpoch) * 1000).substr(0, 8);
}

// "yyyyMMddHHmmss", the time in a sub-code mark.
std::string digitsOf(WallSeconds t) {
    // Keeping just the digits turns "2024-01-01 12:00:00" into "20240101120000".
    std::string out;
    for (char c : formatWallTime(t))
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// The result of one planning run. The photo entries are pointers into the JSON the Planner was
// given, so that JSON must outlive the plan and stay unchanged. The rows of a table keep the order
// in which put() added them.
struct Plan {
    std::vector<NewUser> users;
    std::vector<std::pair<std::string, const Json*>> photos;  // file name, its entry
    std::map<std::string, std::vector<Json>> rows;
};

// Works out every row of the file for one server time. The values in the file are plain
// JSON, or an object of one member that the server computes (README.md, "Demo data").
class Planner {
public:
    // Cutting off the remainder of a day gives midnight: 2024-01-01 12:00:00 becomes 2024-01-01
    // 00:00:00. Times in the file thus do not depend on the hour at which the plan is made.
    Planner(const Json& data, WallSeconds now) : data_(data), today_(now - now % 86400) {}

    // The order matters: report rows may name photos, and table rows may name photos, reports and
    // item rows of reports, so the maps behind those names must be filled first. Call it once for
    // each Planner, because the finished plan is moved out at the end.
    Plan plan() {
        // The "accounts" member is allowed here but not read by the Planner; load() checks it
        // against the planned users.
        onlyMembers(data_, {"users", "accounts", "photos", "tables", "reports"}, "the file");
        planUsers();
        planPhotos();
        planReports();
        const Json& tables = member(data_, "tables", "the file");
        if (!tables.is_object()) fault("tables", "is no object");
        for (const auto& [table, rows] : tables.items()) {
            const std::string where = "tables." + table;
            if (!rows.is_array()) fault(where, "is no array");
            for (std::size_t i = 0; i < rows.size(); ++i) put(table, resolveRow(rows[i], indexed(where, i)), indexed(where, i));
        }
        return std::move(plan_);
    }

private:
    // [days ago, hour] or [days ago, hour, minute] from the start of the server's day; a
    // negative day count lies ahead.
    WallSeconds at(const Json& arg, const std::string& where) const {
        if (!arg.is_array() || arg.size() < 2 || arg.size() > 3)
            fault(where, "a time is [days ago, hour] or [days ago, hour, minute]");
        const long long days = wholeNumber(arg[0], where);
        const long long hour = wholeNumber(arg[1], where);
        const long long minute = arg.size() == 3 ? wholeNumber(arg[2], where) : 0;
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59) fault(where, "no time of day");
        // With today at 2024-01-01, [2, 8, 30] gives 2023-12-30 08:30:00, and [-1, 9] gives
        // 2024-01-02 09:00:00.
        return today_ - days * 86400 + hour * 3600 + minute * 60;
    }

    // Turns one value of the file into a column value. Text, numbers, booleans and null pass
    // through unchanged; an object names its kind by its single key and holds the arguments as
    // that key's value. "number", "concat" and "jsonText" call back into this method, so computed
    // values can be nested.
    Json resolve(const Json& value, const std::string& where) const {
        if (value.is_array()) fault(where, "an array is no column value");
        if (!value.is_object()) return value;
        if (value.size() != 1) fault(where, "a computed value is an object of one member");
        const std::string kind = value.begin().key();
        const Json& arg = value.begin().value();
        // Checks the argument count before the branches below index into the array.
        const auto args = [&](std::size_t n) {
            if (!arg.is_array() || arg.size() != n) fault(where, "\"" + kind + "\" takes " + std::to_string(n) + " values");
        };
        if (kind == "at") return formatWallTime(at(arg, where));
        if (kind == "digits") return digitsOf(at(arg, where));
        if (kind == "rowId") {
            args(3);
            return rowId(wholeNumber(arg[0], where), at(arg[1], where), wholeNumber(arg[2], where));
        }
        if (kind == "reportName") {
            args(2);
            return reportName(wholeNumber(arg[0], where), at(arg[1], where));
        }
        // The file uses a short photo name; the row receives the generated file name that
        // planPhotos() stored for it, so both refer to the same attachment.
        if (kind == "photo") {
            const auto found = photoNames_.find(textOf(arg, where));
            if (found == photoNames_.end()) fault(where, "no photo " + arg.dump());
            return found->second;
        }
        if (kind == "report") {
            const auto found = reportIds_.find(textOf(arg, where));
            if (found == reportIds_.end()) fault(where, "no report " + arg.dump());
            return found->second;
        }
        // The item rows of a report are known once planItemRows() has run for it. Rows under
        // "tables" can therefore name any report with items, but a report's own row can name only
        // item rows of reports that stand before it in the file.
        if (kind == "reportItem") {
            args(2);
            const auto report = itemRowIds_.find(textOf(arg[0], where));
            if (report == itemRowIds_.end()) fault(where, "no report with item rows " + arg[0].dump());
            const auto item = report->second.find(wholeNumber(arg[1], where));
            if (item == report->second.end()) fault(where, "the report has no row of item " + arg[1].dump());
            return item->second;
        }
        if (kind == "number") {
            const std::string digits = textOf(resolve(arg, where), where);
            // The limit of 18 digits keeps std::stoll in range, since the largest long long has
            // 19. A sign or a blank is refused too. A row id with a four-digit user part and a
            // twelve-digit count has 17 digits and still fits.
            if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                fault(where, "\"" + digits + "\" is no whole number");
            return std::stoll(digits);
        }
        if (kind == "concat") {
            if (!arg.is_array()) fault(where, "\"concat\" takes an array");
            std::string out;
            // Each part must resolve to text, so a number among the parts is a fault and is not
            // converted. An empty array gives an empty text.
            for (const Json& part : arg) out += textOf(resolve(part, where), where);
            return out;
        }
        // Resolves the members first and then writes the object as one text, for columns that hold
        // JSON: an argument {"a": 1} becomes the text {"a":1}. The members are not checked against
        // any table's columns.
        if (kind == "jsonText") {
            if (!arg.is_object()) fault(where, "\"jsonText\" takes an object");
            return resolveRow(arg, where).dump();
        }
        fault(where, "no computed value \"" + kind + "\"");
    }

    Json resolveRow(const Json& row, const std::string& where) const {
        if (!row.is_object()) fault(where, "is no object");
        Json out = Json::object();
        // The key is added to the place name, so a fault deep in a row is reported with its full
        // path, such as tables.devices[3].name.
        for (const auto& [key, value] : row.items()) out[key] = resolve(value, where + "." + key);
        return out;
    }

    // Adds what every row of the demo has unless it says otherwise: its own GUID and a
    // creation a month ago by the administrator.
    void put(const std::string& table, Json row, const std::string& where) {
        // A null pointer stands for an unknown table name, so it has to be tested before the
        // lambda below uses the list.
        const auto* columns = tableColumns(table);
        if (!columns) fault(where, "\"" + table + "\" is no table of the server");
        const auto has = [columns](const std::string& c) {
            return std::find(columns->begin(), columns->end(), c) != columns->end();
        };
        for (const auto& [key, value] : row.items())
            if (!has(key)) fault(where, "\"" + key + "\" is no column of " + table);
        // The defaults apply to absent members only. A member that the file sets to null counts as
        // present and keeps its null. Each default also asks has(), because not every table needs
        // to have these columns.
        if (!row.contains("qorguid") && has("qorguid")) row["qorguid"] = newGuid();
        for (const char* stamp : {"create_dt", "edit_dt"})
            if (!row.contains(stamp) && has(stamp)) row[stamp] = formatWallTime(today_ - 30 * 86400 + 9 * 3600);
        for (const char* who : {"create_by", "edit_by"})
            if (!row.contains(who) && has(who)) row[who] = "admin";
        plan_.rows[table].push_back(completeRow(table, row));
    }

    void planUsers() {
        const Json& users = arrayMember(data_, "users", "the file");
        for (std::size_t i = 0; i < users.size(); ++i) {
            const std::string where = indexed("users", i);
            const Json& u = users[i];
            onlyMembers(u,
                        {"fid", "account", "password", "firstName", "lastName", "group", "employee", "vehicleId",
                         "vehicleName", "locked", "inactive", "initialPassword"},
                        where);
            // An absent flag reads as false; a value such as 0 or "true" is a fault and is not
            // converted.
            const auto flag = [&](const char* key) {
                if (!u.contains(key)) return false;
                if (!u[key].is_boolean()) fault(where + "." + key, "is neither true nor false");
                return u[key].get<bool>();
            };
            NewUser user;
            user.fid = static_cast<int>(wholeNumber(member(u, "fid", where), where + ".fid"));
            user.account = textOf(member(u, "account", where), where + ".account");
            user.password = textOf(member(u, "password", where), where + ".password");
            user.firstName = textOf(member(u, "firstName", where), where + ".firstName");
            user.lastName = textOf(member(u, "lastName", where), where + ".lastName");
            user.group = textOf(member(u, "group", where), where + ".group");
            user.employee = textOf(member(u, "employee", where), where + ".employee");
            // The vehicle is optional: without these members the user keeps the defaults of
            // NewUser.
            if (u.contains("vehicleId")) user.vehicleId = static_cast<int>(wholeNumber(u["vehicleId"], where + ".vehicleId"));
            if (u.contains("vehicleName")) user.vehicleName = textOf(u["vehicleName"], where + ".vehicleName");
            user.locked = flag("locked");
            user.inactive = flag("inactive");
            user.initialPassword = flag("initialPassword");
            plan_.users.push_back(std::move(user));
        }
    }

    void planPhotos() {
        const Json& photos = arrayMember(data_, "photos", "the file");
        for (std::size_t i = 0; i < photos.size(); ++i) {
            const std::string where = indexed("photos", i);
            onlyMembers(photos[i], {"name", "width", "height", "seed"}, where);
            const std::string name = textOf(member(photos[i], "name", where), where + ".name");
            // seed() later reads width, height and seed from the same entry without checks of its
            // own, so their types and lower bounds have to be settled here. The upper bound limits
            // the size of the picture that gets made.
            for (const char* side : {"width", "height"}) {
                const long long pixels = wholeNumber(member(photos[i], side, where), where + "." + side);
                if (pixels < 1 || pixels > 4096) fault(where + "." + side, "is not from 1 to 4096");
            }
            // seed() reads this number as unsigned, which has no place for a negative value.
            if (wholeNumber(member(photos[i], "seed", where), where + ".seed") < 0) fault(where + ".seed", "is negative");
            // Photo file names are what a phone gives them: a fresh GUID in front.
            if (!photoNames_.emplace(name, newHexGuid() + "photo.jpg").second) fault(where, "a second photo \"" + name + "\"");
            // Stores the entry's address and not a copy; it stays valid because data_ is a
            // reference to JSON that the caller owns.
            plan_.photos.emplace_back(photoNames_[name], &photos[i]);
        }
    }

    // The file's rows of a table that the item rows of a report are made from.
    const Json& catalogue(const char* table) const {
        // Static, so that the reference returned for an absent table stays valid after the call.
        // Callers then simply loop over no rows. The rows come as they stand in the file, before
        // resolve(), so the values looked up through here must be written plainly and not as
        // computed values.
        static const Json none = Json::array();
        const Json& tables = member(data_, "tables", "the file");
        const auto found = tables.find(table);
        return found != tables.end() && found->is_array() ? *found : none;
    }

    // Returns the first row in file order whose members equal all the given pairs; no match is a
    // fault that lists the pairs. The row's type is tested ahead of value(), which throws on
    // anything but an object, and a missing member compares as null.
    const Json& catalogueRow(const char* table, const std::string& where,
                             const std::vector<std::pair<const char*, Json>>& match) const {
        for (const Json& row : catalogue(table)) {
            bool all = true;
            for (const auto& [key, value] : match) all = all && row.is_object() && row.value(key, Json()) == value;
            if (all) return row;
        }
        std::string what = "no " + std::string(table) + " row with";
        for (const auto& [key, value] : match) what += " " + std::string(key) + " " + value.dump();
        fault(where, what);
    }

    // A finished inspection as the phone saves it: one item row for every item of the
    // template, the defects marked on the unit they were found on (0 the power unit, 1 and 2
    // the trailers).
    void planItemRows(const std::string& key, const Json& report, const Json& items, const std::string& where) {
        // The report passed in is already resolved but has not been through put(), so the defaults
        // of put() are not in it yet. A report with items must therefore state create_by,
        // create_dt and edit_by itself, along with inspectionid, userid and trailer1id.
        onlyMembers(items, {"template", "defectsAt", "defects"}, where);
        const long long templateId = wholeNumber(member(items, "template", where), where + ".template");
        // Collected in the file's order of template_object rows, which also decides the sequence
        // numbers of the row ids below.
        std::vector<long long> itemIds;
        for (const Json& row : catalogue("template_object"))
            if (row.is_object() && row.value("templateid", Json()) == Json(templateId))
                itemIds.push_back(wholeNumber(member(row, "itemid", where), where + ": template_object.itemid"));
        if (itemIds.empty()) fault(where + ".template", "template " + std::to_string(templateId) + " has no items");
        // Each item of the template needs a checklist_item row, or the lookup ends in a fault. Any
        // value of "trailer" other than 0 marks a trailer item.
        const auto trailerItem = [&](long long itemId) {
            return wholeNumber(member(catalogueRow("checklist_item", where, {{"itemid", itemId}}), "trailer", where),
                               where + ": checklist_item.trailer") != 0;
        };
        // On a template that also covers the power unit, a trailer item belongs to the trailer.
        const bool mixed = std::any_of(itemIds.begin(), itemIds.end(), [&](long long id) { return !trailerItem(id); });

        const std::string when = textOf(member(report, "create_dt", where), where + ".row.create_dt");
        const auto whenSeconds = parseWallTime(when);
        if (!whenSeconds) fault(where + ".row.create_dt", "is no time");
        // The time is required even when the list of defects is empty.
        const WallSeconds defectsAt = at(member(items, "defectsAt", where), where + ".defectsAt");
        const Json& userid = member(report, "userid", where);
        // Only a value above 0 counts as an attached trailer below; both 0 and -1 mean none.
        const long long trailer1 = wholeNumber(member(report, "trailer1id", where), where + ".row.trailer1id");

        // Keyed by item, so an item carries one defect at most; when the list names an item twice,
        // the later entry replaces the earlier one.
        std::map<long long, std::pair<long long, std::string>> defects;  // item: unit, sub-code letter
        const Json& defectList = arrayMember(items, "defects", where);
        for (std::size_t i = 0; i < defectList.size(); ++i) {
            const std::string entry = indexed(where + ".defects", i);
            onlyMembers(defectList[i], {"item", "unit", "subcode"}, entry);
            const long long item = wholeNumber(member(defectList[i], "item", entry), entry + ".item");
            const long long unit = wholeNumber(member(defectList[i], "unit", entry), entry + ".unit");
            // The unit becomes the last character of column names such as driver1 and nc1, so it
            // must be one of the three that exist.
            if (unit < 0 || unit > 2) fault(entry + ".unit", "is not 0, 1 or 2");
            if (std::find(itemIds.begin(), itemIds.end(), item) == itemIds.end())
                fault(entry + ".item", "is no item of template " + std::to_string(templateId));
            defects[item] = {unit, textOf(member(defectList[i], "subcode", entry), entry + ".subcode")};
        }

        // Filled while the rows are made, so that "reportItem" can find a row's id by report key
        // and item id.
        auto& ids = itemRowIds_[key];
        int n = 0;
        for (const long long itemId : itemIds) {
            const Json& item = catalogueRow("checklist_item", where, {{"itemid", itemId}});
            const std::string nsc = textOf(member(item, "nsc", where), where + ": checklist_item.nsc");
            const bool trailer = trailerItem(itemId);
            const bool onTrailer = trailer && trailer1 > 0;
            // The items are numbered from 100, so the ids of one report end in 100, 101, 102 and
            // so on. The id holds no part of the report, so two reports of one user with items
            // need different create_dt values to keep their ids apart.
            const std::string objectId = rowId(wholeNumber(userid, where + ".row.userid"), *whenSeconds, 100 + n++);
            ids[itemId] = objectId;
            Json row = {{"inspectionid", member(report, "inspectionid", where)},
                        {"itemid", itemId},
                        {"userid", userid},
                        {"inspobjectid", objectId},
                        {"create_by", member(report, "create_by", where)},
                        {"create_dt", when},
                        {"edit_by", member(report, "edit_by", where)},
                        {"edit_dt", when},
                        {"templateid", templateId},
                        {"forwardto", 1}};
            // "0" is for a trailer item on a template that also has power unit items; on a
            // template with trailer items alone every row gets "1".
            row["code"] = trailer && mixed ? "0" : "1";
            row["check1"] = onTrailer ? 1 : 0;
            row["check2"] = 0;
            for (const char* u : {"0", "1", "2"}) {
                row[std::string("driver") + u] = 0;
                row[std::string("repairer") + u] = 0;
            }
            // On a mixed template a trailer item gets its code in nc1 if there is a trailer, and
            // in neither column if there is none. On a template of trailer items alone nc0 is
            // filled as well, so with a trailer both columns hold the code.
            if (!trailer || !mixed) row["nc0"] = nsc;
            if (onTrailer) row["nc1"] = nsc;
            // Runs after the plain values are set, because it overwrites them for the unit with
            // the defect. With nsc "X1", letter "b", unit 1, subcodeid 12, defaultmm 5 and a time
            // of 2024-01-01 08:30:00, driver1 becomes 1, nc1 "X1/b" and dsubcodemm1
            // "12|1|5|20240101083000".
            if (const auto d = defects.find(itemId); d != defects.end()) {
                const auto& [unit, letter] = d->second;
                const Json& subcode =
                    catalogueRow("checklist_item_subcodes", where, {{"itemid", itemId}, {"subcode", letter}});
                const std::string u = std::to_string(unit);
                row["driver" + u] = 1;
                row["nc" + u] = nsc + "/" + letter;
                // dump() writes a number bare but puts a text in quotes, so subcodeid and
                // defaultmm have to be numbers in the file for the mark to come out as digits.
                row["dsubcodemm" + u] = member(subcode, "subcodeid", where).dump() + "|1|" +
                                        member(subcode, "defaultmm", where).dump() + "|" + digitsOf(defectsAt);
            }
            pendingItemRows_.push_back(std::move(row));
        }
    }

    // Works in three passes: collect the report ids, resolve the rows and make their item rows,
    // then add everything to the plan. The rows wait until the last pass because planItemRows()
    // reads the resolved report, which put() would consume.
    void planReports() {
        const Json& reports = arrayMember(data_, "reports", "the file");
        std::vector<std::vector<Json>> itemRows;
        // Ids first: rows anywhere may name a report or one of its item rows.
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const std::string where = indexed("reports", i);
            onlyMembers(reports[i], {"key", "row", "items"}, where);
            const std::string key = textOf(member(reports[i], "key", where), where + ".key");
            const Json& row = member(reports[i], "row", where);
            // Resolved here for the id alone and again with the full row below. Both give the same
            // text, since the result depends on today_ and on map entries that are not changed
            // once made. An id that itself uses "report" can name only an earlier report.
            const std::string id = textOf(resolve(member(row, "inspectionid", where + ".row"), where + ".row.inspectionid"),
                                          where + ".row.inspectionid");
            if (!reportIds_.emplace(key, id).second) fault(where, "a second report \"" + key + "\"");
        }
        std::vector<Json> resolved;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const std::string where = indexed("reports", i);
            // The first pass has made sure that "key" and "row" exist, which the [] operator
            // requires on constant JSON.
            resolved.push_back(resolveRow(reports[i]["row"], where + ".row"));
            if (reports[i].contains("items"))
                planItemRows(reports[i]["key"].get<std::string>(), resolved.back(), reports[i]["items"], where + ".items");
            // Pushed for every report, with an empty list for one without "items", so that
            // itemRows[i] and resolved[i] belong to the same report. The clear() is needed because
            // a moved-from vector has no guaranteed content.
            itemRows.push_back(std::move(pendingItemRows_));
            pendingItemRows_.clear();
        }
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const std::string where = indexed("reports", i);
            put("inspection_report", std::move(resolved[i]), where + ".row");
            for (Json& row : itemRows[i]) put("inspection_object", std::move(row), where + ".items");
        }
    }

    // A reference, not a copy: the JSON must live as long as the Planner and any Plan it returns.
    const Json& data_;
    WallSeconds today_;
    Plan plan_;
    // From the photo's name in the file to the generated file name.
    std::map<std::string, std::string> photoNames_;
    // From the report's key in the file to its inspectionid.
    std::map<std::string, std::string> reportIds_;
    // From the report's key to its item ids, and from each of those to the inspobjectid of the
    // row.
    std::map<std::string, std::map<long long, std::string>> itemRowIds_;
    // Hands the rows of one report from planItemRows() to planReports(), which empties it before
    // the next report.
    std::vector<Json> pendingItemRows_;
};

}  // namespace

std::filesystem::path defaultDemoFile() { return FLEET_SERVER_DEMO_FILE; }

// Faults of three kinds leave here as std::runtime_error with the file's name in front: an
// unreadable file, text that does not parse, and content that does not fit. The Planner and its
// helpers know only places inside the file, so the name is added here.
DemoFleet DemoFleet::load(const std::filesystem::path& file) {
    DemoFleet fleet;
    fleet.file_ = file.empty() ? defaultDemoFile() : file;
    const std::string name = "demo fleet file " + fleet.file_.string();
    std::ifstream in(fleet.file_, std::ios::binary);
    if (!in) throw std::runtime_error(name + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        fleet.data_ = parseJson(text.str());
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(name + ": no JSON: " + e.what());
    }
    try {
        // A trial run finds every fault a seed would meet, before anything is written.
        const Plan plan = Planner(fleet.data_, *parseWallTime("2024-01-01 12:00:00")).plan();
        // The password comes from the planned user and not from the account entry, so the list
        // shown to people cannot differ from what seed() stores.
        const Json& accounts = arrayMember(fleet.data_, "accounts", "the file");
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            const std::string where = indexed("accounts", i);
            onlyMembers(accounts[i], {"account", "note"}, where);
            const std::string account = textOf(member(accounts[i], "account", where), where + ".account");
            const auto user = std::find_if(plan.users.begin(), plan.users.end(),
                                           [&](const NewUser& u) { return u.account == account; });
            if (user == plan.users.end()) fault(where, "no user \"" + account + "\"");
            fleet.accounts_.push_back({account, user->password, textOf(member(accounts[i], "note", where), where + ".note")});
        }
    } catch (const FileFault& e) {
        throw std::runtime_error(name + ": " + e.what());
    } catch (const Json::exception& e) {
        throw std::runtime_error(name + ": " + e.what());
    }
    return fleet;
}

void DemoFleet::seed(FleetModel& model) const {
    // Held until the function returns, so the clock is read and all the writes are made under one
    // hold.
    auto lock = model.hold();
    // Everything is made before the first write, so that a failure leaves the model as it was.
    const Plan plan = Planner(data_, model.clock().now()).plan();
    // Making a picture can fail too, so all of them are finished at this point and kept in memory
    // until they are written.
    std::vector<std::pair<std::string, std::string>> photos;
    for (const auto& [name, photo] : plan.photos)
        photos.emplace_back(name, makeJpegPhoto((*photo)["width"].get<int>(), (*photo)["height"].get<int>(),
                                                (*photo)["seed"].get<unsigned>()));
    for (const NewUser& user : plan.users) model.addUser(user);
    for (const auto& [name, content] : photos) model.putFile(FileKind::Attachment, name, content);
    for (const auto& [table, rows] : plan.rows) model.upsertRows(table, rows);
}

std::size_t DemoFleet::addLargeDataSet(FleetModel& model, const LargeDataSet& set) const {
    // load() has already checked that "tables" is an object. The rows are read here as they stand,
    // without resolve(), so the ids, names and codes used below must be plain values, and each row
    // used must have its id member.
    const Json& tables = data_["tables"];
    std::vector<std::pair<Json, std::string>> units;  // id, name
    for (const Json& d : tables.value("devices", Json::array()))
        if (d.value("category", "") == "power unit") units.emplace_back(d["id"], d.value("name", ""));
    struct Item {
        Json id;
        std::string nsc;
        std::string subcodeId;  // the first sub-code's, "" for none
    };
    std::vector<Item> items;
    for (const Json& item : tables.value("checklist_item", Json::array())) {
        Item it{item["itemid"], item.value("nsc", ""), ""};
        for (const Json& s : tables.value("checklist_item_subcodes", Json::array()))
            if (s.value("itemid", Json()) == it.id) {
                // Kept as JSON text, ready to be joined into the mark below; the break keeps the
                // first sub-code in file order.
                it.subcodeId = s["subcodeid"].dump();
                break;
            }
        items.push_back(std::move(it));
    }
    // Both lists are indexed below by a remainder of their size, which would divide by zero for an
    // empty one.
    if (units.empty() || items.empty())
        throw std::runtime_error("demo fleet file " + file_.string() + ": no power unit or no checklist item");

    // A request for 0 items in a report is treated as 1, which keeps the division below valid.
    const std::size_t perReport = std::max<std::size_t>(1, set.itemsPerReport);
    // Rounds up: 10000 rows at 20 a report make 500 reports, 10001 rows make 501, the last with a
    // single item, and 0 rows make none.
    const std::size_t reports = (set.itemRows + perReport - 1) / perReport;
    const WallSeconds now = model.clock().now();
    // The state for a SplitMix64 generator. Its unsigned 64-bit arithmetic wraps in a defined way,
    // so a seed gives the same sequence on every platform, which the distributions of the standard
    // library do not promise.
    std::uint64_t state = set.seed * 0x9E3779B97F4A7C15ull + 1;
    const auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const auto guid = [&next] {
        // Two separate declarations fix which number is drawn first. As arguments of one call
        // their order would be unspecified, and the same seed could give different GUIDs. The
        // first number fills the groups of 8, 4 and 4 digits, the second those of 4 and 12.
        const std::uint64_t a = next(), b = next();
        char buf[40];
        std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                      static_cast<unsigned long long>(a >> 32), static_cast<unsigned long long>((a >> 16) & 0xFFFF),
                      static_cast<unsigned long long>(a & 0xFFFF), static_cast<unsigned long long>(b >> 48),
                      static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
        return std::string(buf);
    };
    // Rows are filled into complete templates: building each from scratch costs more than
    // the rest of the generation together.
    Json reportTemplate = completeRow("inspection_report", parseJson(R"({
        "reporttype": 0, "trailer1id": -1, "trailer2id": -1, "tractorlic1": "", "tractorlic2": "",
        "inspectresult": 0, "status": 2, "attatchment": "", "userid": 11, "create_by": "driver1",
        "edit_by": "driver1", "local_status": 0, "driver": "driver1"})"));
    Json objectTemplate = completeRow("inspection_object", parseJson(R"({
        "code": "1", "userid": 11, "repairer0": 0, "driver1": 0, "repairer1": 0, "driver2": 0,
        "repairer2": 0, "create_by": "driver1", "edit_by": "driver1", "templateid": 1, "local_status": 0,
        "check1": 0, "check2": 0, "forwardto": 1})"));
    std::vector<std::pair<std::string, std::string>> reportRows, objectRows;
    reportRows.reserve(reports);
    objectRows.reserve(set.itemRows);
    // Counts across all reports, so that the last report stops when the requested total is
    // reached.
    std::size_t made = 0;
    for (std::size_t r = 0; r < reports; ++r) {
        const auto& [vehicle, vehicleName] = units[r % units.size()];
        // Goes back by r modulo 365 days and r modulo 600 minutes: report 366 lies 1 day, 6 hours
        // and 6 minutes before now. The furthest is 364 days and 599 minutes back, so all dates
        // fall within the past 365 days.
        const WallSeconds when = now - static_cast<WallSeconds>((r % 365) * 86400 + (r % 600) * 60);
        const std::string whenText = formatWallTime(when);
        // Report 0 gets "91000000000", report 1 "91000000001". The id depends on r alone, so a
        // second data set repeats the same report ids whatever its seed.
        const std::string reportId = "9" + std::to_string(1000000000ull + r);
        const std::string reportGuid = guid();
        // The template is reused and keeps what the previous turn wrote, so every member that
        // differs between reports has to be set again on each turn.
        Json& report = reportTemplate;
        report["inspectionid"] = reportId;
        report["vehicleid"] = vehicle;
        report["vehiclename"] = vehicleName;
        report["triptype"] = static_cast<int>(r % 2);
        report["inspectiontime"] = whenText;
        report["odometer"] = 100000.0 + static_cast<double>(r);
        report["hour"] = 4000.0 + static_cast<double>(r) / 10;
        report["create_dt"] = whenText;
        report["inspectionname"] = "bench-" + reportId;
        report["edit_dt"] = whenText;
        report["qorguid"] = reportGuid;
        reportRows.emplace_back(reportGuid, report.dump());
        for (std::size_t i = 0; i < perReport && made < set.itemRows; ++i, ++made) {
            const Item& item = items[i % items.size()];
            // Drawing comes before the test for a sub-code, so each row uses up one number whether
            // or not its item can have a defect. On average one draw in 50 is a hit; an item
            // without sub-codes stays free of defects.
            const bool defect = next() % 50 == 0 && !item.subcodeId.empty();
            const std::string objectGuid = guid();
            Json& object = objectTemplate;
            object["inspectionid"] = reportId;
            object["itemid"] = item.id;
            // The position in the report counts from 100: the first item of report "91000000000"
            // gets "91000000000100".
            object["inspobjectid"] = reportId + std::to_string(100 + i);
            object["driver0"] = defect ? 1 : 0;
            object["qorguid"] = objectGuid;
            object["create_dt"] = whenText;
            object["edit_dt"] = whenText;
            object["nc0"] = defect ? item.nsc + "/a" : item.nsc;
            // The null is written on purpose: the object still holds the previous row's mark,
            // which would otherwise carry over to a row without a defect. A mark with sub-code 12
            // reads like "12|1|0|20240101120000".
            object["dsubcodemm0"] = defect ? Json(item.subcodeId + "|1|0|" + digitsOf(when)) : Json();
            objectRows.emplace_back(objectGuid, object.dump());
        }
    }
    // Reports go in ahead of the item rows that refer to them by inspectionid.
    model.bulkInsertTexts("inspection_report", reportRows);
    model.bulkInsertTexts("inspection_object", objectRows);
    return reports;
}

void seedDemoFleet(FleetModel& model) { DemoFleet::load().seed(model); }

// Reads and checks the file on each call. accounts() returns a reference into the temporary fleet,
// and returning by value copies the list before that fleet is destroyed.
std::vector<DemoAccount> demoAccounts() { return DemoFleet::load().accounts(); }

std::size_t generateLargeDataSet(FleetModel& model, const LargeDataSet& set) {
    return DemoFleet::load().addLargeDataSet(model, set);
}

}  // namespace fleet
