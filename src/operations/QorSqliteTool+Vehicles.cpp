// The vehicle operations: status rules and messages, check-in, check-out and the unit lists.
#include "operations/QorSqliteTool+Vehicles.h"

#include <boost/json.hpp>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "data/AppTool.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/TruckTrailerInd.h"
#include "data/ValueText.h"
#include "data/checkout_history.h"
#include "data/inspection_object.h"
#include "data/inspection_templateEx.h"
#include "data/t_user.h"
#include "data/trigger_message.h"
#include "data/vehicleEx.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/App_VehicleOdometerAndHour.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// The insert builder works over this list, so a field set on a trigger_message has to be named
// here to reach the statement.
constexpr std::string_view kMessageColumns =
    "ftitle,fcontent,fsender,frecipient,fmsgtype,ftimestamp,other_param,vehicleid,edit_dt,local_status,other_param2,fid";
constexpr std::string_view kCheckoutColumns =
    "id,vehicleid,vehiclename,create_by,create_dt,edit_by,edit_dt,qorguid,local_status";
// Both row lists below serve checkout_history and differ in one column: a check-out fills
// checkout_time, a check-in fills checkin_time.
constexpr std::string_view kCheckOutRowColumns =
    "id,vehicleid,vehiclename,create_by,create_dt,edit_by,edit_dt,checkout_time,odometer,hour,qorguid,local_status";
constexpr std::string_view kCheckInRowColumns =
    "id,vehicleid,vehiclename,create_by,create_dt,edit_by,edit_dt,checkin_time,odometer,hour,qorguid,local_status";
// A check-out records prev_status and leaves the readings alone. The check-in list after it does
// the opposite: it writes odometer and hour and does not name prev_status.
constexpr std::string_view kCheckoutVehicleColumns = "status,driver,edit_by,edit_dt,local_status,prev_status";
constexpr std::string_view kCheckInVehicleColumns = "status,edit_by,edit_dt,local_status,driver,odometer,hour";

// These codes are compared with vehicle.status and prev_status. isOutofServiceVehicle has the
// value 2 written into its SQL, so a change here has to be made there too.
constexpr int kInService = 1;
constexpr int kOutOfService = 2;
constexpr int kAvailable = 3;

// Stored in fmsgtype, which tells the two kinds of trigger_message rows written here apart.
constexpr int kStatusMessage = 3;
constexpr int kAbnormalReadingMessage = 4;

// The columns of trailerEx from vehicle v, devices d and vehicle_category vc.
constexpr std::string_view kTrailerSelect =
    "select d.id as id, d.name as name, v.tractorlic as trailerlic, v.jurisdiction as jurisdiction, "
    "v.hight as hight, v.width as width, v.delete_dt as delete_dt, v.edit_dt as edit_dt, v.edit_by as edit_by, "
    "v.create_by as create_by, v.create_dt as create_dt, v.qorguid as qorguid, v.unitnumber as unitnumber, "
    "v.defaulttemplateid as defaulttemplateid, v.status as status, v.driver as driver, v.odometer as odometer, "
    "v.hour as hour from vehicle v, devices d, vehicle_category vc "
    "where d.id = v.vehicleid and vc.vehicleid = v.vehicleid and v.delete_dt is null and vc.";

// The check-out list: the unit's display name, category and department with its vehicle row.
constexpr std::string_view kAvailableSelect =
    "select d.name as name, c.name as category, vd.departmentid as groupid, v.* from vehicle v "
    "join devices d on d.id = v.vehicleid join vehicle_category vc on vc.vehicleid = v.vehicleid "
    "join category c on c.id = vc.categoryid join vehicle_department vd on vd.vehicleid = v.vehicleid "
    "where v.delete_dt is null and vc.";

// Now to the whole second, as every stamp and every comparison of these operations uses it.
DateTime nowToSecond() {
    const DateTime now = DateTime::now();
    // Taking off the millisecond part turns 10:15:30.482 into 10:15:30.000.
    return now.addMilliseconds(-now.millisecond());
}

// SQLite's datetime() and date() can read this form, which lets the queries below compare the
// bound text with stored times.
std::string sqlTime(const DateTime& time) { return time.format("yyyy-MM-dd HH:mm:ss"); }

// Statements of one transaction with the parameter list of each.
struct Batch {
    // sql[i] runs with params[i]. add() appends to both lists, which keeps them the same length;
    // code that touches one list directly has to keep the other in step.
    std::vector<std::string> sql;
    std::vector<SqliteParameters> params;

    void add(std::string statement, SqliteParameters parameters) {
        sql.push_back(std::move(statement));
        params.push_back(std::move(parameters));
    }
};

// New row numbers for an account (QorVar::getRuleNum of its user's fid). Made only for an
// account with a user row; ok turns false when an id could not be built.
class RowIds {
public:
    // Gives nullopt both when the lookup throws and when the account has no row. Callers stop at
    // that point, before any statement has been run, and the log tells the two cases apart.
    static std::optional<RowIds> forAccount(const std::string& account, const std::string& operation) {
        std::optional<t_user> user;
        try {
            user = getUserByAccount(account);
        } catch (const std::exception& e) {
            FileTool::FileLog(operation + ": the user row could not be read: " + e.what(), LogLevel::Error);
            return std::nullopt;
        }
        if (!user) {
            FileTool::FileLog(operation + ": the signed-in account has no user row; nothing was written",
                              LogLevel::Error);
            return std::nullopt;
        }
        return RowIds(user->fid);
    }

    std::string next() {
        const int64_t id = QorVar::getRuleNum(fid_);
        // An id of 0 marks a failure. The text "0" is still returned so that building can go on,
        // but ok stays false from then on, and callers test it once before they run the batch.
        if (id == 0) ok = false;
        return std::to_string(id);
    }

    // Starts true and is only ever turned false by next(), so a single check at the end covers
    // every id drawn.
    bool ok = true;

private:
    explicit RowIds(std::optional<int> fid) : fid_(fid) {}
    std::optional<int> fid_;
};

std::optional<int> parseId(std::string_view text) {
    try {
        // Surrounding blanks are dropped first, so " 12 " reads as 12. Text that parseInt32
        // rejects by throwing becomes nullopt, which lets callers choose another way to bind it.
        return ValueText::parseInt32(StringUtil::Trimmed(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One parameter per element of a comma-separated id list, named prefix0, prefix1, ...; a whole
// number is bound as a number, anything else as the text it is (which matches no id). Returns
// the parameter names joined by ",", "" for a list without elements.
std::string bindIdList(const std::string& ids, const std::string& prefix, SqliteParameters& parameters) {
    // With the prefix "id", the list "12, ,abc" binds @id0 as the number 12 and @id1 as the text
    // "abc", and returns "@id0,@id1". The blank element takes no number.
    std::string names;
    size_t index = 0;
    size_t start = 0;
    // The last element ends at ids.size(), which moves start one past it and ends the loop. For an
    // empty list the body runs once, finds an empty element and leaves names empty.
    while (start <= ids.size()) {
        size_t end = ids.find(',', start);
        if (end == std::string::npos) end = ids.size();
        const std::string_view element = StringUtil::Trimmed(std::string_view(ids).substr(start, end - start));
        if (!element.empty()) {
            const std::string name = "@" + prefix + std::to_string(index++);
            // Tested on names rather than on the index, so skipped blank elements leave no stray
            // comma behind.
            if (!names.empty()) names += ",";
            names += name;
            if (const auto id = parseId(element)) parameters.emplace_back(name, *id);
            else parameters.emplace_back(name, std::string(element));
        }
        start = end + 1;
    }
    return names;
}

// ---- Message rows -----------------------------------------------------------------------


// The insert of a message row: into the caller's statement list, or run at once.
std::string emitMessage(SqliteParameters* sqliteParameters, const trigger_message& row, const std::string& tag) {
    // With a caller's list nothing is run here: the returned statement and the filled parameters
    // belong together, and the caller has to run them. With a null pointer the insert is run at
    // once under the given tag.
    if (sqliteParameters) return row.GetInsertPartSql(*sqliteParameters, kMessageColumns);
    SqliteParameters own;
    std::string sql = row.GetInsertPartSql(own, kMessageColumns);
    updateDataToSqliteDB(sql, tag, own);
    return sql;
}

void queueStatusMessage(Batch& batch, const std::optional<trigger_message>& row) {
    // An empty row means the status change calls for no message, so the batch stays as it is.
    if (!row) return;
    SqliteParameters parameters;
    std::string sql = row->GetInsertPartSql(parameters, kMessageColumns);
    batch.add(std::move(sql), std::move(parameters));
}

// The abnormal-reading message, or "" with error set when a reading is missing while the
// limits apply (and "" with error empty when nothing is due).
std::string buildAbnormalReadingMessage(SqliteParameters* sqliteParameters, std::optional<int> vehicleid,
                                        const std::string& vehiclename, const std::string& account,
                                        std::optional<double> odometer, std::optional<double> hour,
                                        std::optional<double> previousOdometer, std::optional<double> previousHour,
                                        std::string& error) {
    // The limits are read before the readings are looked at, so a missing reading counts as an
    // error only while both limits are set and above zero. With either limit absent or zero the
    // check is off and the result is "" without an error.
    const std::optional<double> odometerLimit = storedOdometerLimit();
    if (!odometerLimit) return "";
    const std::optional<double> hourLimit = storedHourLimit();
    if (!hourLimit) return "";
    if (!(*odometerLimit > 0 && *hourLimit > 0)) return "";
    // All four readings are needed, because the comparison works on the change from the previous
    // odometer and hour. The error text is left to the caller, which adds its own name and logs
    // it.
    if (!odometer || !hour || !previousOdometer || !previousHour) {
        error = "a reading is missing";
        return "";
    }
    if (!isAbnormalReading(odometerLimit, hourLimit, *odometer, *hour, *previousOdometer, *previousHour)) return "";

    trigger_message row;
    row.ftitle = "Abnormal odometer or hour input notice";
    row.fcontent = "Unit " + vehiclename + " has abnormal odometer or hour input " +
                   "<br/>Previous odometer value: " + ValueText::formatDouble(*previousOdometer) +
                   "<br/>New odometer value: " + ValueText::formatDouble(*odometer) +
                   "<br/>Previous hour: " + ValueText::formatDouble(*previousHour) +
                   "<br/>New hour: " + ValueText::formatDouble(*hour);
    row.fsender = account;
    row.frecipient = "";
    row.fmsgtype = kAbnormalReadingMessage;
    // Taken once, so ftimestamp and edit_dt of the message are equal.
    const DateTime now = nowToSecond();
    row.ftimestamp = now;
    row.edit_dt = now;
    row.other_param = "";
    row.other_param2 = "";
    row.vehicleid = vehicleid;
    // Rows inserted by these operations carry local_status 1, while the vehicle updates set 2.
    row.local_status = 1;
    row.fid = QorVar::NewNoticeId();
    return emitMessage(sqliteParameters, row, "");
}

// ---- Check-out statements ---------------------------------------------------------------

struct CheckoutUnit {
    // Taken from the stored unit and goes into every row of the check-out; it is also the key of
    // the vehicle update.
    std::optional<int> vehicleid;
    std::optional<std::string> vehiclename;
    // The status the unit had before the check-out. It is written to prev_status and decides
    // whether a status message is due.
    std::optional<int> prevStatus;
    // The readings as stored at check-out. They are copied to the history rows, while the vehicle
    // update does not write them.
    std::optional<double> odometer;
    std::optional<double> hour;
    // Set by CheckoutVehicle when the unit had a driver before; CheckoutTrailer leaves it false,
    // so a trailer's check-out adds no closing check-in row.
    bool closePreviousUse = false;
};

// Fills what check-in and check-out rows have in common. The caller still has to set checkin_time
// or checkout_time and pick the matching column list. Each call draws a new id and a new qorguid,
// so the two rows of one check-out stay distinct.
checkout_history historyRow(RowIds& ids, const CheckoutUnit& unit, const std::string& account, const DateTime& at) {
    checkout_history row;
    row.id = ids.next();
    row.vehicleid = unit.vehicleid;
    row.vehiclename = unit.vehiclename;
    row.create_by = account;
    row.create_dt = at;
    row.edit_by = account;
    row.edit_dt = at;
    row.odometer = unit.odometer;
    row.hour = unit.hour;
    row.qorguid = QorVar::NewGuid();
    row.local_status = 1;
    return row;
}

// The check-out's statements: the checkout row, the unit in service, the check-in row that
// closes a previous use, the check-out row and the status message of the state written.
// False when a row id could not be made.
bool queueCheckout(Batch& batch, RowIds& ids, const CheckoutUnit& unit, const std::string& account,
                   const DateTime& at) {
    // Without a previous use to close, three statements are queued, and a status message makes
    // four; closing a previous use adds one more. Nothing is run here: the caller passes the batch
    // on only if the result is true.
    checkout taken;
    taken.id = ids.next();
    taken.vehicleid = unit.vehicleid;
    taken.vehiclename = unit.vehiclename;
    taken.create_by = account;
    taken.create_dt = at;
    taken.edit_by = account;
    taken.edit_dt = at;
    taken.qorguid = QorVar::NewGuid();
    taken.local_status = 1;
    SqliteParameters checkoutParameters;
    std::string checkoutSql = taken.GetInsertPartSql(checkoutParameters, kCheckoutColumns);
    batch.add(std::move(checkoutSql), std::move(checkoutParameters));

    vehicle update;
    // Not in the column list of the update, but named as its key, so it has to be set for the
    // statement to find the unit's row.
    update.vehicleid = unit.vehicleid;
    update.status = kInService;
    update.driver = account;
    update.edit_by = account;
    update.edit_dt = at;
    update.local_status = 2;
    // Comes from the caller's view of the unit, so the row keeps the state the check-out started
    // from next to the new one.
    update.prev_status = unit.prevStatus;
    SqliteParameters updateParameters;
    std::string updateSql = update.GetUpdatePartSql(updateParameters, kCheckoutVehicleColumns, "vehicleid");
    batch.add(std::move(updateSql), std::move(updateParameters));

    // The closing row is signed by the account now taking the unit, not by the driver who had it,
    // and carries the same time and readings as the check-out row. It is queued first, so the
    // previous use ends before the new one begins.
    if (unit.closePreviousUse) {
        checkout_history checkIn = historyRow(ids, unit, account, at);
        checkIn.checkin_time = at;
        SqliteParameters parameters;
        std::string sql = checkIn.GetInsertPartSql(parameters, kCheckInRowColumns);
        batch.add(std::move(sql), std::move(parameters));
    }

    checkout_history checkOut = historyRow(ids, unit, account, at);
    checkOut.checkout_time = at;
    SqliteParameters historyParameters;
    std::string historySql = checkOut.GetInsertPartSql(historyParameters, kCheckOutRowColumns);
    batch.add(std::move(historySql), std::move(historyParameters));

    // The new status is always in service here, so a message arises only when the unit was out of
    // service before. A unit that was available (3) gets none.
    queueStatusMessage(batch, statusMessageRow(unit.vehicleid, unit.vehiclename.value_or(""), kInService,
                                               unit.prevStatus, account, at, ""));
    // Checked after all rows are built, so one failed id among them rejects the whole check-out.
    return ids.ok;
}

}  // namespace

std::optional<trigger_message> statusMessageRow(std::optional<int> vehicleid, const std::string& vehiclename,
                                                std::optional<int> status, std::optional<int> prevStatus,
                                                const std::optional<std::string>& sender,
                                                const std::optional<DateTime>& at, const std::string& forwardto) {
    // The word decides whether there is a message at all. It is looked up first, so no notice id
    // is drawn for a change that needs no message.
    const std::optional<std::string> word = vehicleStatusWord(status, prevStatus);
    if (!word) return std::nullopt;
    trigger_message row;
    // For the unit "T12" going from status 1 to 2 this gives "Unit T12 status changed to Out of
    // service ", with the blank at the end. The content repeats the title.
    row.ftitle = "Unit " + vehiclename + " status changed to " + *word + " ";
    row.fcontent = row.ftitle;
    row.fsender = sender;
    row.frecipient = "";
    row.fmsgtype = kStatusMessage;
    // Sender and time are passed on as received and may be empty when they come from a stored
    // vehicle row without them.
    row.ftimestamp = at;
    row.edit_dt = at;
    row.other_param = forwardto;
    row.other_param2 = "";
    row.vehicleid = vehicleid;
    row.local_status = 1;
    row.fid = QorVar::NewNoticeId();
    return row;
}

// ---- Readings report --------------------------------------------------------------------

namespace {

void onReadingReply(const std::any& reply) {
    // The pointer form of any_cast gives null for a reply of another type instead of throwing, so
    // such a reply is dropped like an empty one or a web error.
    const auto* text = std::any_cast<std::string>(&reply);
    if (!text || StringUtil::Trimmed(*text).empty() || AppTool::IsWWWError(*text)) return;
    boost::system::error_code ec;
    // Passing an error code makes parse report malformed text through ec rather than by an
    // exception.
    const boost::json::value value = boost::json::parse(*text, ec);
    if (ec || !value.is_object()) return;
    const boost::json::object& object = value.as_object();
    const boost::json::value* success = object.if_contains("success");
    // Only the JSON boolean true passes; a number 1 or the text "true" is turned away.
    if (!success || !success->is_bool() || !success->as_bool()) return;
    std::string result;
    if (const boost::json::value* r = object.if_contains("result")) {
        // A text result is echoed without its JSON quotes; a result of another kind is written
        // back as JSON. If there is no result, the echo shows just the prefix.
        result = r->is_string() ? std::string(r->as_string()) : boost::json::serialize(*r);
    }
    platform::consoleEcho("result--------" + result);
}

}  // namespace

void ReportUnitReadings(std::optional<int32_t> vehicleid, std::optional<double> odometer, std::optional<double> hours,
                        const std::string& caller) {
    // The request runs as a routine of this component, so without it the report is dropped with a
    // warning. Callers get no result either way.
    platform::Component* host = QorVar::unDestoryWrapper;
    if (!host) {
        FileTool::FileLog(caller + ": no host to report the readings from", LogLevel::Warn);
        return;
    }
    App_VehicleOdometerAndHour record;
    record.id = vehicleid;
    record.odometer = odometer;
    record.hours = hours;
    // Made before the task is handed over, so the closure owns the finished text and needs neither
    // the record nor the arguments. It holds the host by plain pointer, so the host has to exist
    // until the closure has run.
    std::string body = record.JsonStr();
    UiTool::RunMethodAsync(
        host,
        [host, body = std::move(body)] {
            host->startRoutine(HttpUtil::postDataSync(QorApi::setOdometerAndHourUrl, body,
                                                      [](std::any reply) { onReadingReply(reply); }, 60));
        },
        true);
}

// ---- Rules ------------------------------------------------------------------------------

std::optional<double> storedOdometerLimit() { return SceneBase::StoredOdometerHugeHeight(); }
std::optional<double> storedHourLimit() { return SceneBase::StoredHourHugeHeight(); }

// Needs both limits present and above zero; otherwise nothing counts as abnormal.
// buildAbnormalReadingMessage tests the limits too, because it must know whether they apply before
// it calls a reading missing.
bool isAbnormalReading(std::optional<double> odometerLimit, std::optional<double> hourLimit, double odometer,
                       double hour, double previousOdometer, double previousHour) {
    if (!odometerLimit || !hourLimit) return false;
    if (!(*odometerLimit > 0) || !(*hourLimit > 0)) return false;
    // A jump in either direction counts, and it has to exceed the limit. With limits of 500 and
    // 20, going from 1000 to 1600 on the odometer is abnormal (600 > 500), while 1000 to 1500 with
    // hours going from 50 to 70 is not, since both changes only equal their limits.
    return std::fabs(odometer - previousOdometer) > *odometerLimit || std::fabs(hour - previousHour) > *hourLimit;
}

// Only moves into or out of the out-of-service state have a word. An ordinary check-out (3 to 1),
// its return (1 to 3), an unchanged status and a missing value all give nullopt, and so no
// message.
std::optional<std::string> vehicleStatusWord(std::optional<int> status, std::optional<int> prevStatus) {
    if (!status || !prevStatus) return std::nullopt;
    if (*status == kOutOfService && (*prevStatus == kAvailable || *prevStatus == kInService)) return "Out of service";
    if (*status == kAvailable && *prevStatus == kOutOfService) return "Available";
    if (*status == kInService && *prevStatus == kOutOfService) return "In Service";
    return std::nullopt;
}

// ---- Status messages --------------------------------------------------------------------

std::string addtriggermessageforvehicle(SqliteParameters* sqliteParameters, std::optional<int> cur_vehicleid,
                                        const std::string& cur_vehiclename, const std::string& forwardto) {
    // Sender, time and both statuses come from the stored row, so the status write has to have
    // been run before this call. An update that is still waiting in the caller's statement list is
    // not seen here.
    const std::optional<vehicle> stored =
        SelectDataFromSqliteDB<vehicle>("select * from vehicle where vehicleid = @vehicleid limit 1",
                                        "addtriggermessageforvehicle", {}, {{"@vehicleid", cur_vehicleid}});
    if (!stored) return "";
    const std::optional<trigger_message> row = statusMessageRow(
        stored->vehicleid, cur_vehiclename, stored->status, stored->prev_status, stored->edit_by, stored->edit_dt,
        forwardto);
    // A unit without a row and a change without a word both return "", which a caller collecting
    // statements must not add to its list.
    if (!row) return "";
    return emitMessage(sqliteParameters, *row, "addtriggermessageforvehicle");
}

std::string addtriggermessageforOdometer2(SqliteParameters* sqliteParameters, std::optional<int> cur_vehicleid,
                                          const std::string& vehiclename, const std::string& account,
                                          std::optional<double> myodometer, std::optional<double> myhour,
                                          std::optional<double> previous_odometer,
                                          std::optional<double> previous_hour) {
    // The caller gets "" both when nothing is due and when a reading is missing; the second case
    // is told only by the log line.
    std::string error;
    std::string sql = buildAbnormalReadingMessage(sqliteParameters, cur_vehicleid, vehiclename, account, myodometer,
                                                  myhour, previous_odometer, previous_hour, error);
    if (!error.empty()) FileTool::FileLog("addtriggermessageforOdometer2 " + error, LogLevel::Error);
    return sql;
}

void addtriggermessageforOdometer(std::optional<int> cur_vehicleid, const std::string& account) {
    // Shared by both reads, since each finds its row by the same vehicle id.
    const SqliteParameters parameters{{"@vehicleid", cur_vehicleid}};
    const std::optional<vehicle> stored = SelectDataFromSqliteDB<vehicle>(
        "select * from vehicle where vehicleid = @vehicleid limit 1", "addtriggermessageforOdometer", {}, parameters);
    if (!stored) return;
    // The vehicle row supplies the readings, and the view supplies the display name used in the
    // message. Without a view row no message is made.
    const std::optional<v_vehicleinfo> shown =
        SelectDataFromSqliteDB<v_vehicleinfo>("select * from v_vehicleinfo1 where vehicleid = @vehicleid limit 1",
                                              "addtriggermessageforOdometer", {}, parameters);
    if (!shown) {
        FileTool::FileLog("addtriggermessageforOdometer the unit view has no row for the unit", LogLevel::Error);
        return;
    }
    std::string error;
    // The null list makes emitMessage run the insert at once, so the returned text is not needed.
    // The stored previous_odometer and previous_hour are what the new readings are measured
    // against.
    buildAbnormalReadingMessage(nullptr, stored->vehicleid, shown->name.value_or(""), account, stored->odometer,
                                stored->hour, stored->previous_odometer, stored->previous_hour, error);
    if (!error.empty()) FileTool::FileLog("addtriggermessageforOdometer " + error, LogLevel::Error);
}

// ---- Check-in ---------------------------------------------------------------------------

bool updateVehicleStatus(int status, const std::string& driver, const std::string& /*vehicleid*/,
                         const std::string& edit_by, const std::vector<tmpvehiclesum>& tmpvehiclesums) {
    // An empty list counts as done and returns before the account is looked up, so it succeeds
    // even for an account without a user row.
    if (tmpvehiclesums.empty()) return true;
    std::optional<RowIds> ids = RowIds::forAccount(edit_by, "updateVehicleStatus");
    if (!ids) return false;
    // Taken once before the loop, so all units checked in by one call share the same time.
    const DateTime now = nowToSecond();

    Batch batch;
    // Statements for all units are gathered first and run together. A unit without a row ends the
    // call with false, and the statements gathered for the units before it are dropped as well.
    for (const tmpvehiclesum& reading : tmpvehiclesums) {
        // The left join keeps a unit that the view does not list. Its name is then empty: the
        // messages use "", while the history row takes the empty optional as it is.
        const std::optional<vehicleEx> unit = SelectDataFromSqliteDB<vehicleEx>(
            "select v.*, vi.name as name from vehicle v left join v_vehicleinfo1 vi on vi.vehicleid = v.vehicleid "
            "where v.vehicleid = @vehicleid limit 1",
            "updateVehicleStatus 0", {}, {{"@vehicleid", reading.vehicleid}});
        if (!unit) {
            FileTool::FileLog("updateVehicleStatus: a listed unit has no vehicle row; nothing was written",
                              LogLevel::Error);
            return false;
        }
        const std::string name = unit->name.value_or("");

        vehicle update;
        update.vehicleid = unit->vehicleid;
        update.status = status;
        update.edit_by = edit_by;
        update.edit_dt = now;
        update.local_status = 2;
        update.driver = driver;
        // The new readings replace the stored ones, and the abnormal check further down compares
        // them with the previous values carried by the reading, not with the stored row.
        update.odometer = reading.odometer;
        update.hour = reading.hour;
        SqliteParameters updateParameters;
        std::string updateSql = update.GetUpdatePartSql(updateParameters, kCheckInVehicleColumns, "vehicleid");
        batch.add(std::move(updateSql), std::move(updateParameters));

        SqliteParameters messageParameters;
        // The parameter list is passed, so the message is only built here and is written together
        // with the check-in. An empty text means that nothing is due or a reading was missing;
        // neither stops the check-in.
        std::string messageSql =
            addtriggermessageforOdometer2(&messageParameters, unit->vehicleid, name, edit_by, reading.odometer,
                                          reading.hour, reading.previous_odometer, reading.previous_hour);
        if (!messageSql.empty()) batch.add(std::move(messageSql), std::move(messageParameters));

        checkout_history checkIn;
        checkIn.id = ids->next();
        checkIn.vehicleid = unit->vehicleid;
        checkIn.vehiclename = unit->name;
        checkIn.create_by = edit_by;
        checkIn.create_dt = now;
        checkIn.edit_by = edit_by;
        checkIn.edit_dt = now;
        checkIn.checkin_time = now;
        checkIn.odometer = reading.odometer;
        checkIn.hour = reading.hour;
        checkIn.qorguid = QorVar::NewGuid();
        checkIn.local_status = 1;
        SqliteParameters historyParameters;
        std::string historySql = checkIn.GetInsertPartSql(historyParameters, kCheckInRowColumns);
        batch.add(std::move(historySql), std::move(historyParameters));

        // Built from the row as stored before this check-in's statements run: it tells of the
        // unit's previous status write, with that write's sender and time.
        queueStatusMessage(batch, statusMessageRow(unit->vehicleid, name, unit->status, unit->prev_status,
                                                   unit->edit_by, unit->edit_dt, ""));
    }
    // Tested before anything is run, so a check-in with a failed row id writes nothing for any
    // unit.
    if (!ids->ok) return false;
    // The readings below are reported only after the local write has succeeded.
    if (!updateDataToSqliteDB(batch.sql, "qor70", batch.params)) return false;

    // The connection is asked for again before each unit, so a report can be skipped partway
    // through the list. The check-in still returns true, since the rows are already stored.
    for (const tmpvehiclesum& reading : tmpvehiclesums)
        if (AppTool::LocalNetConnectionStatus())
            ReportUnitReadings(reading.vehicleid, reading.odometer, reading.hour, "updateVehicleStatus");
    return true;
}

// ---- Check-out --------------------------------------------------------------------------

bool CheckoutVehicle(std::optional<int> vehicleid, const std::string& vehiclename, const std::string& account,
                     std::optional<int> m_oldstatus, const std::string& olddriver) {
    // The stored row is needed for its id and readings. Name, old status and old driver are taken
    // from the arguments.
    const std::optional<vehicle> stored =
        SelectDataFromSqliteDB<vehicle>("select * from vehicle where vehicleid = @vehicleid limit 1",
                                        "CheckoutVehicle", {}, {{"@vehicleid", vehicleid}});
    if (!stored) {
        FileTool::FileLog("CheckoutVehicle: the unit has no vehicle row; nothing was written", LogLevel::Error);
        return false;
    }
    std::optional<RowIds> ids = RowIds::forAccount(account, "CheckoutVehicle");
    if (!ids) return false;
    const DateTime now = nowToSecond();

    CheckoutUnit unit;
    unit.vehicleid = stored->vehicleid;
    unit.vehiclename = vehiclename;
    // The caller's old status is used even where the stored row has another one, so prev_status
    // and the status message follow what the caller passed.
    unit.prevStatus = m_oldstatus;
    unit.odometer = stored->odometer;
    unit.hour = stored->hour;
    // A former driver means the unit was still in use, so that use gets a check-in row before the
    // new check-out.
    unit.closePreviousUse = !olddriver.empty();
    Batch batch;
    if (!queueCheckout(batch, *ids, unit, account, now)) return false;
    return updateDataToSqliteDB(batch.sql, "qor106_2", batch.params);
}

// Appends the trailer's statements to the caller's lists, so that they can run in one transaction
// with others; the caller has to run them. When it returns false, the lists are as they were
// before the call.
bool CheckoutTrailer(std::optional<int> vehicleid, const std::string& account, std::vector<std::string>& sqlList,
                     std::vector<SqliteParameters>& sqlParamsList) {
    const std::optional<trailerEx> trailer = GetTrailer(vehicleid);
    if (!trailer) {
        FileTool::FileLog("CheckoutTrailer: no live trailer or attachment with that id; nothing was written",
                          LogLevel::Error);
        return false;
    }
    std::optional<RowIds> ids = RowIds::forAccount(account, "CheckoutTrailer");
    if (!ids) return false;
    const DateTime now = nowToSecond();

    CheckoutUnit unit;
    // GetTrailer selects d.id under the name id and joins it to v.vehicleid, so this is the unit's
    // vehicle id.
    unit.vehicleid = trailer->id;
    unit.vehiclename = trailer->name;
    unit.prevStatus = trailer->status;
    unit.odometer = trailer->odometer;
    unit.hour = trailer->hour;
    // Built apart from the caller's lists and moved over only once queueCheckout has succeeded,
    // which keeps a half-made check-out out of them.
    Batch batch;
    if (!queueCheckout(batch, *ids, unit, account, now)) return false;
    for (size_t i = 0; i < batch.sql.size(); ++i) {
        sqlList.push_back(std::move(batch.sql[i]));
        sqlParamsList.push_back(std::move(batch.params[i]));
    }
    return true;
}

// Runs the same statements by themselves, for a trailer checked out alone.
bool CheckoutTrailer(std::optional<int> vehicleid, const std::string& account) {
    std::vector<std::string> sqlList;
    std::vector<SqliteParameters> sqlParamsList;
    if (!CheckoutTrailer(vehicleid, account, sqlList, sqlParamsList)) return false;
    return updateDataToSqliteDB(sqlList, "qor106_2", sqlParamsList);
}

std::optional<trailerEx> GetTrailer(std::optional<int> vehicleid) {
    // kTrailerSelect ends in "vc.", so the text added next has to begin with a column of
    // vehicle_category. The same holds for kAvailableSelect and the lists built on it.
    const std::string sql = std::string(kTrailerSelect) + TruckTrailerInd::getTrailerAndAttachmentsSQL() +
                            " and vc.vehicleid = @vehicleid limit 1";
    return SelectDataFromSqliteDB<trailerEx>(sql, "GetTrailer", {}, {{"@vehicleid", vehicleid}});
}

// ---- Unit lists -------------------------------------------------------------------------

namespace {

std::vector<v_vehicleinfoEx> markBookings(std::vector<v_vehicleinfoEx> units) {
    // Read once for the whole list rather than once per unit.
    const std::vector<booking> current = getBookingVehicles();
    for (v_vehicleinfoEx& unit : units) {
        for (const booking& b : current) {
            // A booking without a vehicle is passed over first, because two empty optionals
            // compare equal and it would otherwise mark any unit that has no id.
            if (!b.vehicleid || b.vehicleid != unit.vehicleid) continue;
            unit.booking_today = true;
            unit.booking_user = b.create_by;
            // The bookings come with the highest id first, so stopping at the first match names
            // the user of the latest entered booking when several overlap.
            break;
        }
    }
    return units;
}

}  // namespace

std::vector<v_vehicleinfoEx> getAvailableVehiches(const std::string& /*myvehicle*/) {
    // The fixed part of the query leaves out deleted units but does not test the status, so the
    // caller has to look at the status itself.
    const std::string sql = std::string(kAvailableSelect) + TruckTrailerInd::excludeTrailerSQL();
    return markBookings(SelectDatasFromSqliteDB<v_vehicleinfoEx>(sql, "qor106_1"));
}

std::vector<v_vehicleinfoEx> getAvailableVehichesByName(const std::string& myvehiclename, bool containsTrailer) {
    std::string sql = std::string(kAvailableSelect) +
                      (containsTrailer ? TruckTrailerInd::containsTrailerSQL() : TruckTrailerInd::excludeTrailerSQL());
    SqliteParameters parameters;
    // A blank name adds no filter and lists all units of the chosen kind. Otherwise the name is
    // used with its blanks, may match anywhere in the unit's name, and any % or _ in it acts as a
    // wildcard.
    if (!StringUtil::Trimmed(myvehiclename).empty()) {
        sql += " and d.name like @name";
        parameters.emplace_back("@name", "%" + myvehiclename + "%");
    }
    return markBookings(SelectDatasFromSqliteDB<v_vehicleinfoEx>(sql, "initAvailableVehichesByName", {}, parameters));
}

std::vector<booking> getBookingVehicles() {
    // Both ends are exclusive: a booking from 08:00 to 10:00 is current at 08:00:01 but not at
    // exactly 08:00:00 or 10:00:00. markBookings relies on the descending id order.
    return SelectDatasFromSqliteDB<booking>(
        "select vehicleid, create_by from booking where delete_dt is null "
        "and datetime(fromdatetime) < datetime(@now) and datetime(enddatetime) > datetime(@now) order by id desc",
        "getBookingVehicles", {}, {{"@now", sqlTime(nowToSecond())}});
}

std::optional<booking> getBookingVehicle(const std::string& account) {
    // Looks for a booking that starts within half an hour of now, on either side: one from 09:00
    // is found from 08:30 to 09:30, both included. The start must also fall on today's date, so
    // one from 00:10 is not found at 23:50 the evening before. Only vehicleid is filled in the
    // result.
    return SelectDataFromSqliteDB<booking>(
        "select vehicleid from booking where delete_dt is null and create_by = @account "
        "and date(fromdatetime) = date(@now) and datetime(fromdatetime, '-0.5 hour') <= datetime(@now) "
        "and datetime(fromdatetime, '+0.5 hour') >= datetime(@now) order by id desc limit 1",
        "getBookingVehicle", {}, {{"@account", account}, {"@now", sqlTime(nowToSecond())}});
}

std::optional<v_vehicleinfo> getCategorySameVehicle(const std::string& account) {
    // The innermost part gathers up to two units, the one in the account's last entered booking
    // and the one in its user row. If both are in the view, the category of the higher vehicleid
    // is used. The outer query then takes one unit of that category, without an order, and it may
    // be one of those two.
    return SelectDataFromSqliteDB<v_vehicleinfo>(
        "select vehicleid from v_vehicleinfo1 where category = ("
        "select category from v_vehicleinfo1 where vehicleid in ("
        "(select vehicleid from booking where create_by = @account order by id desc limit 1), "
        "(select fvehicleid from t_user where lower(faccount) = lower(@account) limit 1)) "
        "order by vehicleid desc limit 1) limit 1",
        "getCategorySameVehicle", {}, {{"@account", account}});
}

std::optional<v_vehicleinfo> GetRecommendVehicle(const std::string& category, const std::string& vehicleid) {
    SqliteParameters parameters{{"@category", category}};
    std::string sql = "select * from v_vehicleinfo1 where category = @category";
    const std::string names = bindIdList(vehicleid, "id", parameters);
    // The exclusion works on the view's id column. An element that is not a whole number is bound
    // as text and excludes nothing, and a blank list leaves the condition out.
    if (!names.empty()) sql += " and id not in (" + names + ")";
    sql += " order by id desc limit 1";
    return SelectDataFromSqliteDB<v_vehicleinfo>(sql, "v_vehicleinfo", {}, parameters);
}

bool isOutofServiceVehicle(std::optional<int> vehicleid) {
    // Without an id there is no unit to ask about, so the answer is false and no query is run.
    if (!vehicleid) return false;
    return SelectDataFromSqliteDB<v_vehicleinfo>(
               "select vehicleid from v_vehicleinfo1 where vehicleid = @vehicleid and status = 2 limit 1",
               "isOutofServiceVehicle", {}, {{"@vehicleid", vehicleid}})
        .has_value();
}

namespace {

SqliteParameters tripParameters(const std::string& account, const std::string& status) {
    SqliteParameters parameters{{"@account", account}};
    // SQLite does not hold the number 1 and the text '1' equal unless a column's type converts one
    // of them, so a numeric status is bound as a number. Other text is bound unchanged.
    if (const auto number = parseId(status)) parameters.emplace_back("@status", *number);
    else parameters.emplace_back("@status", status);
    return parameters;
}

constexpr std::string_view kTripSelect =
    "select name, vehicleid, category from v_vehicleinfo1 where status = @status and driver = @account "
    "order by edit_dt desc";

}  // namespace

// The shared select puts the last edited unit first, so the limit picks the account's most recent
// one in that status.
std::optional<v_vehicleinfo> getTripVehicleInfo(const std::string& account, const std::string& status) {
    return SelectDataFromSqliteDB<v_vehicleinfo>(std::string(kTripSelect) + " limit 1", "getTripVehicleInfo", {},
                                                 tripParameters(account, status));
}

std::vector<v_vehicleinfo> getAllTripVehicleInfo(const std::string& account, const std::string& status) {
    // The select names three columns, so the other fields of each returned unit do not come from
    // the view.
    return SelectDatasFromSqliteDB<v_vehicleinfo>(std::string(kTripSelect), "getAllTripVehicleInfo", {},
                                                  tripParameters(account, status));
}

std::vector<devices> initDevices() {
    // The join with vehicle_category gives one row per category entry, so distinct keeps a device
    // with several of them from being listed twice.
    return SelectDatasFromSqliteDB<devices>(
        "select distinct d.id as id, d.name as name from devices d join vehicle v on v.vehicleid = d.id "
        "join vehicle_category vc on vc.vehicleid = d.id join category c on c.id = vc.categoryid "
        "where v.delete_dt is null and vc." +
            TruckTrailerInd::containsTrailerSQL() + " order by d.name asc",
        "qor92");
}

// Works in two reads: first the trailers, then the inspection templates they name, which are
// attached to the trailers in memory.
std::vector<trailerEx> initLicEx(bool isall) {
    std::string sql = std::string(kTrailerSelect) + TruckTrailerInd::getTrailerAndAttachmentsSQL();
    // Added only for the short list; with isall set, trailers are returned whatever their status.
    if (!isall) sql += " and v." + TruckTrailerInd::getTrailerInservice();
    sql += " order by v.tractorlic asc";
    std::vector<trailerEx> trailers = SelectDatasFromSqliteDB<trailerEx>(sql, "qor94");

    SqliteParameters parameters;
    std::string names;
    std::vector<int> seen;
    for (const trailerEx& trailer : trailers) {
        if (!trailer.defaulttemplateid) continue;
        // Each template is asked for once. Trailers naming templates 7, none, 7 and 9 bind @t0 as
        // 7 and @t1 as 9.
        if (std::find(seen.begin(), seen.end(), *trailer.defaulttemplateid) != seen.end()) continue;
        seen.push_back(*trailer.defaulttemplateid);
        const std::string name = "@t" + std::to_string(seen.size() - 1);
        if (!names.empty()) names += ",";
        names += name;
        parameters.emplace_back(name, *trailer.defaulttemplateid);
    }
    // No trailer names a template, so the second read is not needed.
    if (names.empty()) return trailers;
    std::vector<inspection_templateEx> templates = SelectDatasFromSqliteDB<inspection_templateEx>(
        "select * from inspection_template where templateid in (" + names + ")", "qor94", {}, parameters);
    // Has to come before the loop below, which hands the templates to the trailers as they are at
    // that point.
    for (inspection_templateEx& t : templates) t.FixedOptions();
    for (trailerEx& trailer : trailers) {
        if (!trailer.defaulttemplateid) continue;
        for (const inspection_templateEx& t : templates) {
            // A trailer whose template row is not found keeps its defaulttemplateEx as it was
            // read.
            if (t.templateid != trailer.defaulttemplateid) continue;
            trailer.defaulttemplateEx = t;
            break;
        }
    }
    return trailers;
}

// Takes a comma-separated id list. Units without a row are missing from the result, and its order
// need not follow the list, so callers should match rows by vehicleid.
std::vector<vehicle> getOdomandHour(const std::string& vehicleid) {
    SqliteParameters parameters;
    const std::string names = bindIdList(vehicleid, "id", parameters);
    if (names.empty()) return {};
    std::vector<vehicle> rows = SelectDatasFromSqliteDB<vehicle>(
        "select * from vehicle where vehicleid in (" + names + ")", "getOdomandHour", {}, parameters);
    for (vehicle& row : rows) {
        // A missing reading is given as 0, so callers can use both values without testing them;
        // they can no longer tell it from a stored 0.
        if (!row.odometer) row.odometer = 0.0;
        if (!row.hour) row.hour = 0.0;
    }
    return rows;
}

std::vector<checkout> getCheckoutHistorys(const std::string& account) {
    // max() makes the row kept for each unit its newest one.
    return SelectDatasFromSqliteDB<checkout>(
        "select *, max(datetime(edit_dt)) as newest_edit from checkout where edit_by = @account "
        "and datetime(edit_dt) > datetime(@now, '-60 days') group by vehicleid order by newest_edit desc",
        "getCheckoutHistory", {}, {{"@account", account}, {"@now", sqlTime(nowToSecond())}});
}

// Tells whether the item was already inspected on this unit within the last days. A period of 0 or
// a missing kind gives false at once, without a query.
bool hasCheckedInLastDays(std::optional<int> vehicleid, std::optional<int> itemid,
                          std::optional<int> truckTrailerInd, int days) {
    if (days == 0 || !truckTrailerInd) return false;
    std::string unitCondition;
    // The value 3 follows the truck rule: the unit must be the report's vehicle, and the item must
    // carry code '1' or the driver's mark.
    if (*truckTrailerInd == TruckTrailerInd::TRUCK || *truckTrailerInd == 3) {
        unitCondition = "(b.code = '1' or b.driver0 = 1) and a.vehicleid = @vehicleid";
    } else if (*truckTrailerInd == TruckTrailerInd::TRAILER1 || *truckTrailerInd == TruckTrailerInd::TRAILER2) {
        // A trailer can stand in either position of a report, and each position is tested with its
        // own check and driver columns. A mark for the first trailer therefore does not count for
        // the second.
        unitCondition =
            "(((b.check1 = 1 or b.driver1 = 1) and a.trailer1id = @vehicleid) or "
            "((b.check2 = 1 or b.driver2 = 1) and a.trailer2id = @vehicleid))";
    } else {
        return false;
    }
    // With days at 7, an item created exactly seven days ago no longer counts; it has to be later
    // than this time.
    const DateTime cutOff = nowToSecond().addDays(-days);
    return SelectDataFromSqliteDB<inspection_object>(
               "select b.inspobjectid from inspection_object b join inspection_report a on a.inspectionid = "
               "b.inspectionid where b.delete_dt is null and a.delete_dt is null and b.itemid = @itemid "
               "and datetime(b.create_dt) > datetime(@cutoff) and " +
                   unitCondition + " limit 1",
               "hasCheckedInLastDays", {},
               {{"@itemid", itemid}, {"@cutoff", sqlTime(cutOff)}, {"@vehicleid", vehicleid}})
        .has_value();
}

int getColor(const std::string& inspobjectid, std::optional<int> vehicleid, std::optional<int> itemid,
             std::optional<int> itemtype) {
    // Counts the notes of this item on this unit within one inspection object; a single note is
    // enough to give a color.
    const int notes = getCountTable("inspection_notes",
                                    "inspobjectid = @inspobjectid and itemid = @itemid and vehicleid = @vehicleid",
                                    {{"@inspobjectid", inspobjectid}, {"@itemid", itemid}, {"@vehicleid", vehicleid}});
    // 0 stands for no color: there are no notes, the item type is missing, or it is a type not
    // handled below. With notes present, types 0 and 2 give 1, and type 1 gives 2.
    if (notes == 0 || !itemtype) return 0;
    if (*itemtype == 0 || *itemtype == 2) return 1;
    if (*itemtype == 1) return 2;
    return 0;
}

}  // namespace QorSqliteTool
