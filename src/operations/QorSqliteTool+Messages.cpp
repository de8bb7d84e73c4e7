// The trip screen's inbox and read mark, the accident reports of a vehicle and the report
// editor's location choices.
#include <algorithm>
#include <exception>
#include <set>
#include <string>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "host/SceneBase.h"
#include "operations/QorSqliteTool+People.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// An insert names the columns that stay fixed afterwards as well: id, create_by, create_dt and
// qorguid. They are missing from the list for changes, so an edit leaves them alone.
constexpr std::string_view kNewAccidentColumns =
    "id,type,notes,lat,lng,create_by,create_dt,edit_by,edit_dt,vehicleid,qorguid";
constexpr std::string_view kChangedAccidentColumns = "type,notes,lat,lng,edit_by,edit_dt,vehicleid";

// Takes off the clock's own milliseconds: 10:15:30.482 becomes 10:15:30.000.
DateTime nowToSecond() {
    const DateTime now = DateTime::now();
    return now.addMilliseconds(-now.millisecond());
}

std::string sqlTime(const DateTime& time) { return time.format("yyyy-MM-dd HH:mm:ss"); }

// A status as the scenes pass it ("0", "1"): bound as the number it reads as, else as its text
// (which matches no fstate).
SqliteParameter statusParameter(const std::string& name, const std::string& status) {
    try {
        return SqliteParameter(name, ValueText::parseInt32(status));
    } catch (const std::exception&) {
        return SqliteParameter(name, status);
    }
}

// The signed-in user's id from the stored "UserId", when it reads as a number.
std::optional<int> storedUserFid() {
    const std::optional<std::string> text = SceneBase::StoredUserId();
    // An absent or blank id returns quietly, while one that is no number is logged. In both cases
    // NewAccident goes on and asks for a number without a user.
    if (!text || StringUtil::Trimmed(*text).empty()) return std::nullopt;
    try {
        return ValueText::parseInt32(*text);
    } catch (const std::exception&) {
        FileTool::FileLog("NewAccident: the stored user id is no number; the accident id has no user part",
                          LogLevel::Warn);
        return std::nullopt;
    }
}

}  // namespace

// ---- Inbox ------------------------------------------------------------------------------

std::vector<t_message> initMyMessage(const std::string& account, const std::string& status) {
    // "Today" is the app clock's local date, bound, so the test clock and the device's zone
    // hold; SQLite's own 'now' is UTC.
    const SqliteParameters parameters{statusParameter("@fstate", status),
                                      {"@frecipient", account},
                                      {"@today", DateTime::now().format("yyyy-MM-dd")},
                                      {"@placeholder", std::string(kNotesPlaceholder)}};
    // A null and an empty delete_dt both count as live. The null test on fcontent is needed
    // because comparing null with the placeholder gives null, which would drop messages without
    // content.
    return SelectDatasFromSqliteDB<t_message>(
        "select * from t_message where fstate=@fstate and ifnull(delete_dt, '')='' and "
        "(frecipient=@frecipient or frecipient='public') and date(ftimestamp)=@today and "
        "(fcontent is null or fcontent<>@placeholder) order by ftimestamp desc",
        "initMyMessage", {}, parameters);
}

bool updateMessageStatus(const std::string& status, const std::string& qorguid) {
    // The statement list and the parameter list run in parallel, one set of parameters per
    // statement.
    const SqliteParameters parameters{statusParameter("@fstate", status), {"@qorguid", qorguid}};
    return updateDataToSqliteDB(std::vector<std::string>{"update t_message set fstate=@fstate, local_status=2 "
                                                         "where qorguid=@qorguid"},
                                "updateMessageStatus", std::vector<SqliteParameters>{parameters});
}

// ---- Accidents --------------------------------------------------------------------------

std::vector<driver_accident> getTripAccident(int vehicleid) {
    return SelectDatasFromSqliteDB<driver_accident>(
        "select * from driver_accident where vehicleid=@vehicleid and ifnull(delete_dt, '')='' "
        "order by create_dt desc",
        "qor76", {}, {{"@vehicleid", vehicleid}});
}

bool NewAccident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                 const std::string& edit_by, int vehicleid) {
    const int64_t number = QorVar::getRuleNum(storedUserFid());
    // Zero means that no number could be made. The test comes before the row is built, so nothing
    // is written under an id of 0.
    if (number == 0) {
        FileTool::FileLog("NewAccident: no row number could be made; nothing was stored", LogLevel::Error);
        return false;
    }
    // Read once and used for both stamps, so a new accident has equal create_dt and edit_dt.
    const DateTime now = nowToSecond();
    driver_accident row;
    row.id = std::to_string(number);
    row.type = type;
    row.notes = notes;
    row.lat = lat;
    row.lng = lng;
    row.create_by = create_by;
    row.create_dt = now;
    row.vehicleid = vehicleid;
    row.edit_by = edit_by;
    row.edit_dt = now;
    row.qorguid = QorVar::NewGuid();
    // The row's own builder adds local_status 1, so the next synchronisation uploads it.
    SqliteParameters parameters;
    // The builder fills parameters while it writes the SQL, so the two belong together and go to
    // the update as a pair.
    const std::string sql = row.GetInsertPartSql(parameters, kNewAccidentColumns);
    return updateDataToSqliteDB(std::vector<std::string>{sql}, "qor82", std::vector<SqliteParameters>{parameters});
}

bool UpdateAccident(const std::string& id, int type, const std::string& notes, double lat, double lng,
                    const std::string& edit_by, int vehicleid) {
    // The row is built from the arguments without reading the stored one, so create_by, create_dt
    // and qorguid are blank here. The column list keeps those blanks out of the update; a column
    // added to it needs a value set here too.
    driver_accident row;
    row.id = id;
    row.type = type;
    row.notes = notes;
    row.lat = lat;
    row.lng = lng;
    row.edit_by = edit_by;
    row.edit_dt = nowToSecond();
    row.vehicleid = vehicleid;
    // The row's own builder marks it changed (2) unless it still waits to go up as new (1).
    SqliteParameters parameters;
    // The last argument names the key column, which is why id is set on the row but is not among
    // the changed columns.
    const std::string sql = row.GetUpdatePartSql(parameters, kChangedAccidentColumns, "id");
    return updateDataToSqliteDB(std::vector<std::string>{sql}, "qor83", std::vector<SqliteParameters>{parameters});
}

// ---- Locations --------------------------------------------------------------------------

std::vector<inspection_local> initLocation(const std::string& account) {
    std::vector<inspection_local> catalogue = SelectDatasFromSqliteDB<inspection_local>(
        "select * from inspection_local where ifnull(delete_dt, '')='' order by address", "initLocation0");
    // The limit is an exact time, not a day: at 2024-05-31 09:00:00 it is 2024-05-01 09:00:00. In
    // this format text order is time order, so comparing the stored stamps as text works.
    const std::string since = sqlTime(nowToSecond().addDays(-kOwnLocationDays));
    // The location is selected under the name address so that it loads into the same row type as
    // the catalogue. Newest first matters, because the loop below keeps the first occurrence of
    // each text.
    const std::vector<inspection_local> used = SelectDatasFromSqliteDB<inspection_local>(
        "select location as address from inspection_report where ifnull(delete_dt, '')='' and location is not null "
        "and create_by=@account and create_dt>=@since order by create_dt desc",
        "initLocation1", {}, {{"@account", account}, {"@since", since}});

    // A null address is entered as an empty text; the loop skips empty addresses before it looks
    // here.
    std::set<std::string> catalogued;
    for (const inspection_local& row : catalogue) catalogued.insert(row.address.value_or(""));

    // With the catalogue A, B, C and reports that used B, X, B, the result is X, B, A, C: X as the
    // account's own, B as a used catalogue row, then the rest.
    std::vector<inspection_local> result;
    std::set<std::string> ownSeen;
    for (const inspection_local& row : used) {
        const std::string address = row.address.value_or("");
        // The address is noted in ownSeen before the catalogue test, and this order matters: the
        // partition below finds the used catalogue rows through ownSeen. Testing the catalogue
        // first would leave them among the unused ones.
        if (address.empty() || !ownSeen.insert(address).second) continue;
        if (catalogued.count(address)) continue;
        inspection_local own;
        // The fixed id marks a choice that has no catalogue row behind it. All such choices share
        // it, so they differ by address alone.
        own.id = kOwnLocationId;
        own.address = address;
        result.push_back(std::move(own));
    }
    // The catalogue rows the account used, then the others, each part in address order.
    std::stable_partition(catalogue.begin(), catalogue.end(),
                          [&](const inspection_local& r) { return ownSeen.count(r.address.value_or("")) > 0; });
    // The rows are moved out, so catalogue must not be read after this. The partition before it is
    // a stable one because a plain partition could lose the address order from the query.
    result.insert(result.end(), std::make_move_iterator(catalogue.begin()), std::make_move_iterator(catalogue.end()));
    return result;
}

}  // namespace QorSqliteTool
