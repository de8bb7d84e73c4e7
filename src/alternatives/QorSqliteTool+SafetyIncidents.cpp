// Safety-incident records kept on the phone, and the accident reads and soft delete beside
// them. Each write is one statement in its own transaction; "now" is one value per operation.
#include <string>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "data/DateTime.h"
#include "data/IdKey.h"
#include "data/QorVar.h"

namespace QorSqliteTool {
namespace {

std::string nowText() { return DateTime::now().format("yyyy-MM-dd HH:mm:ss"); }

SqlValue idValue(const std::string& id) {
    if (const auto number = WholeNumberOf(id)) return *number;
    return id;
}

// The incident's changed columns, shared by the insert and the update.
SqliteParameters incidentValues(int type, const std::string& notes, double lat, double lng,
                                const std::string& create_by, const std::string& edit_by,
                                const std::string& vehicleid, const std::string& now) {
    // The position goes in as bound numbers, never as text, so no number format of the device
    // can reach the statement.
    return {{"@type", type},         {"@notes", notes},     {"@lat", lat},
            {"@lng", lng},           {"@create_by", create_by}, {"@edit_by", edit_by},
            {"@now", now},           {"@vehicleid", idValue(vehicleid)}};
}

}  // namespace

std::vector<driver_saftyincident> getTripSafetyIncident(const std::string& vehicleid) {
    return SelectDatasFromSqliteDB<driver_saftyincident>(
        "select * from driver_saftyincident where vehicleid = @vehicleid and delete_dt is null "
        "order by create_dt desc",
        "qor75", {}, {{"@vehicleid", idValue(vehicleid)}});
}

std::optional<driver_saftyincident> getTripSafetyIncidentById(const std::string& id) {
    return SelectDataFromSqliteDB<driver_saftyincident>(
        "select * from driver_saftyincident where id = @id order by create_dt desc limit 1", "qor81", {},
        {{"@id", idValue(id)}});
}

std::optional<driver_accident> getTripAccidentById(const std::string& id) {
    return SelectDataFromSqliteDB<driver_accident>(
        "select * from driver_accident where id = @id order by create_dt desc limit 1", "qor80", {},
        {{"@id", id}});
}

bool NewSafetyIncident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                       const std::string& edit_by, const std::string& vehicleid) {
    // The table assigns no id: the next one is taken inside the insert, so two writers cannot
    // take the same.
    SqliteParameters parameters = incidentValues(type, notes, lat, lng, create_by, edit_by, vehicleid, nowText());
    parameters.emplace_back("@qorguid", QorVar::NewGuid());
    return updateDataToSqliteDB(
        std::vector<std::string>{
            "insert into driver_saftyincident (id, type, notes, lat, lng, create_by, create_dt, edit_by, edit_dt, "
            "vehicleid, qorguid) select coalesce(max(id), 0) + 1, @type, @notes, @lat, @lng, @create_by, @now, "
            "@edit_by, @now, @vehicleid, @qorguid from driver_saftyincident"},
        "qor84", std::vector<SqliteParameters>{parameters});
}

bool UpdateSafetyIncident(int id, int type, const std::string& notes, double lat, double lng,
                          const std::string& create_by, const std::string& edit_by, const std::string& vehicleid) {
    // The change stamps both times: the creation time becomes the time of the change too.
    SqliteParameters parameters = incidentValues(type, notes, lat, lng, create_by, edit_by, vehicleid, nowText());
    parameters.emplace_back("@id", id);
    return updateDataToSqliteDB(
        std::vector<std::string>{"update driver_saftyincident set type = @type, notes = @notes, lat = @lat, "
                                 "lng = @lng, create_by = @create_by, create_dt = @now, edit_by = @edit_by, "
                                 "edit_dt = @now, vehicleid = @vehicleid where id = @id"},
        "qor85", std::vector<SqliteParameters>{parameters});
}

bool DelSafetyIncident(int id, const std::string& edit_by) {
    const SqliteParameters parameters{{"@id", id}, {"@edit_by", edit_by}, {"@now", nowText()}};
    return updateDataToSqliteDB(
        std::vector<std::string>{
            "update driver_saftyincident set edit_by = @edit_by, edit_dt = @now, delete_dt = @now where id = @id"},
        "qor87", std::vector<SqliteParameters>{parameters});
}

bool DelAccident(int id, const std::string& edit_by) {
    const DateTime clock = DateTime::now();
    const DateTime now = clock.addMilliseconds(-clock.millisecond());
    driver_accident row;
    row.id = std::to_string(id);
    row.edit_by = edit_by;
    row.edit_dt = now;
    row.delete_dt = now;
    // The row's own builder marks it changed (2) unless it still waits to go up as new (1).
    SqliteParameters parameters;
    const std::string sql = row.GetUpdatePartSql(parameters, "edit_by,edit_dt,delete_dt", "id");
    return updateDataToSqliteDB(std::vector<std::string>{sql}, "qor86", std::vector<SqliteParameters>{parameters});
}

}  // namespace QorSqliteTool
