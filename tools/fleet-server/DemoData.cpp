#include "fleet-server/DemoData.h"

#include "fleet-server/Codec.h"
#include "fleet-server/Documents.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace fleet {

namespace {

struct Unit {
    int id;
    const char* name;
    int category;  // 1 tractor, 2 straight truck, 0 trailer, -1 dolly
    int department;
    int templateId;
    const char* plate;
    const char* make;
    const char* model;
    const char* year;
    double odometer;
    double hour;
    int status;  // 1 in service, 2 out of service, 3 available
    const char* driver;
};

const Unit kUnits[] = {
    {101, "T-101", 1, 2, 1, "PRX-4101", "Northline", "NL-860", "2021", 412345.6, 15234.5, 3, ""},
    {102, "T-102", 1, 2, 1, "PRX-4102", "Northline", "NL-860", "2022", 298110.2, 11020.0, 3, ""},
    {103, "T-103", 1, 2, 1, "PRX-4103", "Ridgeway", "RW-T9", "2019", 655002.9, 24801.3, 2, ""},
    {104, "ST-201", 2, 3, 2, "CTY-2201", "Ridgeway", "RW-S4", "2020", 187220.0, 8032.7, 3, ""},
    {105, "ST-202", 2, 3, 2, "CTY-2202", "Ridgeway", "RW-S4", "2023", 54310.4, 2105.1, 1, "driver2"},
    {201, "TR-501", 0, 2, 3, "TRL-7501", "Cargoway", "Dry van 53", "2018", 0, 0, 3, ""},
    {202, "TR-502", 0, 2, 3, "TRL-7502", "Cargoway", "Dry van 53", "2018", 0, 0, 3, ""},
    {203, "TR-503", 0, 2, 3, "TRL-7503", "Polarhaul", "Reefer 53", "2021", 0, 0, 3, ""},
    {204, "TR-504", 0, 3, 3, "TRL-7504", "Cargoway", "Flatbed 48", "2016", 0, 0, 3, ""},
    {301, "D-701", -1, 2, 3, "DLY-9701", "Cargoway", "Converter dolly", "2017", 0, 0, 3, ""},
};

struct Item {
    int id;
    const char* name;
    const char* nsc;
    int category;
    int trailer;
    std::vector<std::pair<const char*, int>> subcodes;  // name, default type (0 minor, 1 major)
};

const std::vector<Item>& items() {
    static const std::vector<Item> list = {
        {1, "Air brake system", "1", 1, 0,
         {{"Audible air leak", 0}, {"Slow air pressure build-up", 0}, {"Pushrod stroke beyond the adjustment limit", 1},
          {"Air loss rate above the limit", 1}}},
        {2, "Cab", "2", 2, 0, {{"Door does not open", 0}, {"Door does not close securely", 1}}},
        {3, "Cargo securement", "3", 6, 1, {{"Load covering loose", 0}, {"Cargo not secured", 1}}},
        {4, "Coupling devices", "4", 5, 1,
         {{"Loose or missing fastener on coupler", 0}, {"Coupler displaced", 1}, {"Safety chain missing or damaged", 1}}},
        {5, "Driver controls", "6", 2, 0, {{"Gauge or control not working", 0}, {"Accelerator sticks", 1}}},
        {6, "Driver seat", "7", 2, 0, {{"Seat does not hold its position", 0}, {"Seat belt missing or not working", 1}}},
        {7, "Emergency equipment and safety devices", "9", 2, 0, {{"Emergency equipment missing or damaged", 0}}},
        {8, "Exhaust system", "10", 7, 0, {{"Exhaust leak", 0}, {"Exhaust gas enters the cab", 1}}},
        {9, "Frame and cargo body", "11", 6, 1, {{"Body damaged", 0}, {"Frame cracked or shifted", 1}}},
        {10, "Fuel system", "12", 7, 0, {{"Fuel cap missing", 0}, {"Fuel leak", 1}}},
        {11, "Glass and mirrors", "14", 2, 0, {{"Mirror missing or broken", 0}, {"Windshield cracked in view", 0}}},
        {12, "Heater and defroster", "15", 2, 0, {{"Heater not working", 0}, {"Defroster does not clear the view", 1}}},
        {13, "Horn", "16", 2, 0, {{"Horn not working", 0}}},
        {14, "Lamps and reflectors", "18", 3, 1,
         {{"Required lamp not working", 0}, {"Both low beams out", 1}, {"Both rear turn signals out", 1}}},
        {15, "Steering", "19", 2, 0, {{"Steering lash above normal", 0}, {"Steering loose or unresponsive", 1}}},
        {16, "Suspension system", "20", 4, 1,
         {{"Air suspension leak", 0}, {"Broken spring leaf", 0}, {"Axle positioning part missing", 1}}},
        {17, "Tires", "21", 4, 1,
         {{"Tread or sidewall damaged", 0}, {"Tire leaking", 0}, {"Flat tire", 1}, {"Tread depth below the limit", 1}}},
        {18, "Wheels, hubs and fasteners", "22", 4, 1,
         {{"Hub oil or grease leak", 0}, {"Wheel fastener loose or missing", 1}, {"Cracked wheel", 1}}},
        {19, "Windshield wiper and washer", "23", 2, 0, {{"Wiper or washer not working", 0}, {"Wiper blade worn", 0}}},
        {20, "Trailer air lines", "1", 1, 1, {{"Air line chafed or leaking", 0}, {"Air line disconnected", 1}}},
    };
    return list;
}

int subcodeId(int item, int index) { return item * 10 + index + 1; }

std::string subcodeLetter(int index) { return std::string(1, static_cast<char>('a' + index)); }

// Numeric row ids in the phone's form (a lead digit, the user's id in four digits and a
// millisecond count since 2020) but with lead digit 1, so they never meet ids a phone makes.
std::string rowId(int fid, WallSeconds when, int seq) {
    static const WallSeconds kEpoch = *parseWallTime("2020-01-01 00:00:00");
    char buf[48];
    std::snprintf(buf, sizeof buf, "1%04d%lld", fid, static_cast<long long>((when - kEpoch) * 1000 + seq));
    return buf;
}

std::string reportName(int fid, WallSeconds when) {
    static const WallSeconds kEpoch = *parseWallTime("2020-01-01 00:00:00");
    return "B" + std::to_string(fid) + "-" + std::to_string((when - kEpoch) * 1000).substr(0, 8);
}

std::string compact(WallSeconds t) {
    std::string s = formatWallTime(t);  // yyyy-MM-dd HH:mm:ss
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

class Seeder {
public:
    explicit Seeder(FleetModel& model) : model_(model), now_(model.clock().now()) {
        today_ = now_ - now_ % 86400;
    }

    std::string at(int daysAgo, int hour, int minute = 0) const {
        return formatWallTime(today_ - daysAgo * 86400LL + hour * 3600 + minute * 60);
    }
    WallSeconds atSeconds(int daysAgo, int hour, int minute = 0) const {
        return today_ - daysAgo * 86400LL + hour * 3600 + minute * 60;
    }

    void put(const std::string& table, const Json& partial) {
        Json row = partial;
        const auto* columns = tableColumns(table);
        const auto has = [columns](const char* c) {
            return columns && std::find(columns->begin(), columns->end(), c) != columns->end();
        };
        if (!row.contains("qorguid") && has("qorguid")) row["qorguid"] = newGuid();
        for (const char* stamp : {"create_dt", "edit_dt"})
            if (!row.contains(stamp) && has(stamp)) row[stamp] = at(30, 9);
        for (const char* who : {"create_by", "edit_by"})
            if (!row.contains(who) && has(who)) row[who] = "admin";
        rows_[table].push_back(completeRow(table, row));
    }

    void commit() {
        for (auto& [table, list] : rows_) model_.upsertRows(table, list);
    }

    FleetModel& model_;
    WallSeconds now_;
    WallSeconds today_;
    std::map<std::string, std::vector<Json>> rows_;
};

const Unit& unit(int id) {
    for (const auto& u : kUnits)
        if (u.id == id) return u;
    return kUnits[0];
}

std::vector<int> templateItems(int templateId) {
    std::vector<int> out;
    for (const auto& item : items()) {
        if (templateId == 1 || (templateId == 2 && !item.trailer) || (templateId == 3 && item.trailer))
            out.push_back(item.id);
    }
    return out;
}

// One earlier report with its item rows; defects maps item id to (unit index, sub-code index).
struct EarlierReport {
    std::string id;
    std::string name;
    int vehicle;
    int trailer1 = -1;
    int daysAgo;
    int hour;
    int triptype;
    const char* driver;
    int userid;
    int result;  // 0 none, 1 minor, 2 major
    std::map<int, std::pair<int, int>> defects;
    std::string attachment;  // a scan report's photo
    const char* location;
};

// Returns the inspobjectid of each item row by item id.
std::map<int, std::string> addReport(Seeder& s, const EarlierReport& r) {
    const Unit& power = unit(r.vehicle);
    const std::string when = s.at(r.daysAgo, r.hour, 12);
    const bool scan = !r.attachment.empty();
    Json report = {
        {"inspectionid", r.id},
        {"vehicleid", r.vehicle},
        {"vehiclename", power.name},
        {"companyname", "Demo Freight Lines"},
        {"address", "1200 Industrial Road"},
        {"reporttype", scan ? 1 : 0},
        {"triptype", r.triptype},
        {"inspectiontime", when},
        {"odometer", power.odometer - 350.0 * r.daysAgo},
        {"hour", power.hour - 9.0 * r.daysAgo},
        {"location", r.location},
        {"tractorlic0", power.plate},
        {"jurisdiction0", "ON"},
        {"hight0", 4.1},
        {"width0", 2.6},
        {"tractorlic1", r.trailer1 > 0 ? Json(unit(r.trailer1).plate) : Json("")},
        {"jurisdiction1", r.trailer1 > 0 ? Json("ON") : Json("")},
        {"trailer1id", r.trailer1},
        {"tractorlic2", ""},
        {"jurisdiction2", ""},
        {"trailer2id", -1},
        {"otherdefect", ""},
        {"enroutedefect", ""},
        {"inspectresult", r.result},
        {"deficiencytype", r.result == 0 ? 1 : 0},
        {"inspector", r.driver},
        {"status", 2},
        {"attatchment", scan ? Json(r.attachment) : Json("")},
        {"repairresult", r.result == 0 ? 2 : 0},
        {"repairer", r.driver},
        {"userid", r.userid},
        {"create_dt", when},
        {"assignuserid", r.userid},
        {"inspectionname", r.name},
        {"create_by", r.driver},
        {"edit_by", r.driver},
        {"edit_dt", when},
        {"change_his", "Inspection completed at " + when + " by " + r.driver + "<br/>"},
        {"operator_", r.driver},
        {"employee", r.userid == 11 ? "E1001" : "E1002"},
        {"cvip", std::string("CV-") + power.plate},
        {"driver", r.driver},
        {"cvipexpiration", s.at(-200, 0)},
    };
    s.put("inspection_report", report);
    std::map<int, std::string> objectIds;
    if (scan) return objectIds;
    int n = 0;
    for (int itemId : templateItems(power.templateId)) {
        const auto& item = items()[static_cast<std::size_t>(itemId - 1)];
        const std::string objectId = rowId(r.userid, s.atSeconds(r.daysAgo, r.hour, 12), 100 + n++);
        objectIds[itemId] = objectId;
        Json row = {{"inspectionid", r.id}, {"itemid", itemId}, {"userid", r.userid}, {"inspobjectid", objectId},
                    {"create_by", r.driver}, {"create_dt", when},  {"edit_by", r.driver},    {"edit_dt", when},
                    {"templateid", power.templateId}, {"forwardto", 1}};
        const bool onTrailer = item.trailer && r.trailer1 > 0;
        row["code"] = item.trailer && power.templateId == 1 ? "0" : "1";
        row["check1"] = onTrailer ? 1 : 0;
        row["check2"] = 0;
        for (int u = 0; u < 3; ++u) {
            row["driver" + std::to_string(u)] = 0;
            row["repairer" + std::to_string(u)] = 0;
            row["nc" + std::to_string(u)] = Json();
        }
        if (!item.trailer || power.templateId != 1) row["nc0"] = item.nsc;
        if (onTrailer) row["nc1"] = item.nsc;
        if (const auto d = r.defects.find(itemId); d != r.defects.end()) {
            const auto [unitIndex, sub] = d->second;
            const std::string u = std::to_string(unitIndex);
            row["driver" + u] = 1;
            row["nc" + u] = std::string(item.nsc) + "/" + subcodeLetter(sub);
            row["dsubcodemm" + u] = std::to_string(subcodeId(itemId, sub)) + "|1|" +
                                    std::to_string(item.subcodes[static_cast<std::size_t>(sub)].second) + "|" +
                                    compact(s.atSeconds(r.daysAgo, r.hour, 10));
        }
        s.put("inspection_object", row);
    }
    return objectIds;
}

}  // namespace

const std::vector<DemoAccount>& demoAccounts() {
    static const std::vector<DemoAccount> accounts = {
        {"driver1", "driver123", "linehaul driver, default unit T-101"},
        {"driver2", "driver123", "city driver, has ST-202 checked out"},
        {"driver3", "welcome1", "still on the initial password: the app asks for a new one"},
        {"mechanic1", "mech123", "maintenance department"},
        {"admin", "admin123", "fleet administrator"},
        {"locked1", "driver123", "locked: sign-in answers \"1\""},
        {"inactive1", "driver123", "inactive: sign-in answers \"1\""},
    };
    return accounts;
}

void seedDemoFleet(FleetModel& model) {
    Seeder s(model);
    auto lock = model.hold();

    for (const auto& [id, name, description] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "Maintenance", "Shop and repairs"},
             {2, "Linehaul", "Long-distance tractors and trailers"},
             {3, "City Delivery", "Straight trucks in town"}})
        s.put("department", {{"name", name}, {"description", description}, {"id", id}});
    for (const auto& [id, name, symbol] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "Tractor", "TR"}, {2, "Straight Truck", "ST"}, {0, "Trailer", "TL"}, {-1, "Converter Dolly", "DL"}})
        s.put("category", {{"name", name}, {"description", name}, {"symbol", symbol}, {"id", id}});

    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{1, "Tractor Trip Inspection"},
                                                                          {2, "Straight Truck Trip Inspection"},
                                                                          {3, "Trailer Inspection"}})
        s.put("inspection_template", {{"templateid", id}, {"name", name}, {"desc", name}, {"status", 1}, {"cancheckout", 1}});

    int vehicleTemplateId = 1;
    for (const auto& u : kUnits) {
        s.put("devices", {{"id", u.id}, {"name", u.name}, {"category", u.category > 0 ? "power unit" : "trailer"},
                          {"uniqueid", std::string("DEV-") + std::to_string(u.id)}, {"disabled", 0}, {"groupid", u.department}});
        s.put("vehicle", {{"id", u.id},
                          {"vehicleid", u.id},
                          {"vin", std::string("1DEMO") + std::to_string(u.id * 7919)},
                          {"type", u.category},
                          {"cvip", std::string("CV-") + u.plate},
                          {"cvipexpiration", s.at(-200, 0)},
                          {"unitnumber", std::to_string(u.id)},
                          {"year", u.year},
                          {"make", u.make},
                          {"model", u.model},
                          {"odometer", u.odometer},
                          {"hour", u.hour},
                          {"address", "1200 Industrial Road"},
                          {"platenumber", u.plate},
                          {"status", u.status},
                          {"driver", u.driver},
                          {"companyname", "Demo Freight Lines"},
                          {"tractorlic", u.plate},
                          {"jurisdiction", "ON"},
                          {"hight", u.category > 0 ? 4.1 : 4.0},
                          {"width", 2.6},
                          {"local_status", 0},
                          {"prev_status", 3},
                          {"defaulttemplateid", u.templateId},
                          {"previous_odometer", u.odometer},
                          {"previous_hour", u.hour}});
        s.put("vehicle_category", {{"vehicleid", u.id}, {"categoryid", u.category}});
        s.put("vehicle_department", {{"vehicleid", u.id}, {"departmentid", u.department}});
        s.put("vehicle_template", {{"vehicleid", u.id}, {"templateid", u.templateId}, {"id", vehicleTemplateId++}});
        if (u.category == 0)
            s.put("trailer", {{"id", u.id}, {"name", u.name}, {"trailerlic", u.plate}, {"jurisdiction", "ON"},
                              {"hight", 4.0}, {"width", 2.6}});
    }

    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{1, "Brakes"},
                                                                          {2, "Cab and Controls"},
                                                                          {3, "Lights and Electrical"},
                                                                          {4, "Tires, Wheels and Suspension"},
                                                                          {5, "Coupling"},
                                                                          {6, "Body and Frame"},
                                                                          {7, "Engine and Fuel"}})
        s.put("checklist_item_category", {{"id", id}, {"name", name}, {"desc", name}});
    for (const auto& item : items()) {
        s.put("checklist_item", {{"itemid", item.id}, {"name", item.name}, {"desc", item.name}, {"type", 0},
                                 {"itemtype_def", 0}, {"nsc", item.nsc}, {"categoryid", item.category}, {"enabled", 1},
                                 {"trailer", item.trailer}, {"custom", 0}, {"local_status", 0}});
        for (std::size_t i = 0; i < item.subcodes.size(); ++i)
            s.put("checklist_item_subcodes", {{"subcodeid", subcodeId(item.id, static_cast<int>(i))},
                                              {"subcode", subcodeLetter(static_cast<int>(i))},
                                              {"name", item.subcodes[i].first},
                                              {"defaultmm", item.subcodes[i].second},
                                              {"itemid", item.id}});
    }
    int templateObjectId = 1;
    for (int templateId : {1, 2, 3}) {
        int order = 1;
        for (int itemId : templateItems(templateId)) {
            // The trailer template counts a leaking tire as major: a trailer cannot be topped up on the road.
            const std::string subcodes = templateId == 3 && itemId == 17 ? std::to_string(subcodeId(17, 1)) + "|1" : "";
            s.put("template_object", {{"templateobjectid", templateObjectId++}, {"templateid", templateId},
                                      {"itemid", itemId}, {"deficiencytype", 0}, {"forwardto", 1},
                                      {"local_status", 0}, {"subcodemm", subcodes}, {"listorder", order++}});
        }
    }
    int helpId = 1;
    for (const auto& [itemId, group, groupId, text] : std::vector<std::tuple<int, const char*, int, const char*>>{
             {1, "Default", -1, "Build pressure to governor cut-out, then check the leak-down rate with the engine off."},
             {1, "Linehaul", 2, "Linehaul units: also check the spring brake release on every drive axle."},
             {4, "Default", -1, "Look for a gap between fifth wheel and trailer apron; tug test before leaving."},
             {14, "Default", -1, "Walk around with lamps and four-way flashers on; clean every reflector."},
             {17, "Default", -1, "Check inflation on every tire with a gauge; tread depth at least 3 mm."},
             {17, "City Delivery", 3, "City units: check the inner duals for curb damage."}})
        s.put("item_help", {{"id", helpId++}, {"itemid", itemId}, {"notes", text}, {"groupid", groupId},
                            {"groupname", group}, {"local_status", 0}});

    const std::vector<NewUser> users = {
        {1, "admin", "admin123", "Fleet", "Admin", "1", "E0001", std::nullopt, "", false, false, false},
        {11, "driver1", "driver123", "Dana", "Miller", "2", "E1001", 101, "T-101", false, false, false},
        {12, "driver2", "driver123", "Sam", "Okafor", "3", "E1002", 105, "ST-202", false, false, false},
        {13, "driver3", "welcome1", "Lee", "Novak", "2", "E1003", 102, "T-102", false, false, true},
        {21, "mechanic1", "mech123", "Rita", "Alvarez", "1", "M2001", std::nullopt, "", false, false, false},
        {31, "locked1", "driver123", "Chris", "Locke", "2", "E1031", std::nullopt, "", true, false, false},
        {32, "inactive1", "driver123", "Pat", "Idle", "2", "E1032", std::nullopt, "", false, true, false},
    };
    for (const auto& user : users) model.addUser(user);
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{1, "Driver"}, {2, "Mechanic"}, {3, "Administrator"}})
        s.put("t_sys_role", {{"fid", id}, {"frole_name", name}, {"frole_desc", name}, {"fissys", id == 3}});
    int roleLink = 1;
    for (const auto& [account, role] : std::vector<std::pair<const char*, const char*>>{
             {"driver1", "Driver"}, {"driver2", "Driver"}, {"driver3", "Driver"}, {"mechanic1", "Mechanic"},
             {"admin", "Administrator"}, {"locked1", "Driver"}, {"inactive1", "Driver"}})
        s.put("t_sys_user_role", {{"fid", roleLink++}, {"fuser_account", account}, {"frole_name", role}});

    for (const auto& [id, address] : std::vector<std::pair<int, const char*>>{{1, "Main Yard, 1200 Industrial Road"},
                                                                             {2, "North Terminal, 45 Depot Street"},
                                                                             {3, "Westfield Distribution Centre"}})
        s.put("inspection_local", {{"id", id}, {"address", address}, {"description", address}});

    // Earlier reports: a major brake defect that took T-103 out of service, a minor lamp
    // defect on a trailer, a clean report and a photographed paper report.
    const std::string brakePhoto = newHexGuid() + "photo.jpg";
    const std::string lampPhoto = newHexGuid() + "photo.jpg";
    const std::string scanPhoto = newHexGuid() + "photo.jpg";
    model.putFile(FileKind::Attachment, brakePhoto, makeJpegPhoto(640, 480, 1));
    model.putFile(FileKind::Attachment, lampPhoto, makeJpegPhoto(640, 480, 2));
    model.putFile(FileKind::Attachment, scanPhoto, makeJpegPhoto(480, 640, 3));

    const std::string r1 = rowId(11, s.atSeconds(2, 6), 1);
    const std::string r2 = rowId(11, s.atSeconds(1, 17), 2);
    const std::string r3 = rowId(12, s.atSeconds(4, 7), 3);
    const std::string r4 = rowId(11, s.atSeconds(5, 6), 4);
    auto brakeObjects = addReport(s, {r1, reportName(11, s.atSeconds(2, 6)), 103, -1, 2, 6, 0, "driver1", 11, 2,
                                      {{1, {0, 2}}}, "", "North Terminal, 45 Depot Street"});
    auto lampObjects = addReport(s, {r2, reportName(11, s.atSeconds(1, 17)), 101, 201, 1, 17, 1, "driver1", 11, 1,
                                     {{14, {1, 0}}}, "", "Main Yard, 1200 Industrial Road"});
    addReport(s, {r3, reportName(12, s.atSeconds(4, 7)), 104, -1, 4, 7, 0, "driver2", 12, 0, {}, "",
                  "Westfield Distribution Centre"});
    addReport(s, {r4, reportName(11, s.atSeconds(5, 6)), 102, -1, 5, 6, 0, "driver1", 11, 0, {}, scanPhoto,
                  "Main Yard, 1200 Industrial Road"});

    s.put("inspection_notes", {{"id", rowId(11, s.atSeconds(2, 6, 20), 1)}, {"inspobjectid", brakeObjects[1]},
                               {"notes", "Left rear drive axle pushrod past the limit. Unit parked, shop called."},
                               {"notetype", 1}, {"create_by", "driver1"}, {"create_dt", s.at(2, 6, 20)},
                               {"edit_by", "driver1"}, {"edit_dt", s.at(2, 6, 20)}, {"forwardto", 1}, {"templateid", 1},
                               {"itemid", 1}, {"vehicleid", 103}, {"local_status", 0}, {"photos", brakePhoto},
                               {"isopenitem", 0}});
    s.put("inspection_notes", {{"id", rowId(11, s.atSeconds(1, 17, 25), 2)}, {"inspobjectid", lampObjects[14]},
                               {"notes", "Right rear marker lamp out on the trailer."}, {"notetype", 1},
                               {"create_by", "driver1"}, {"create_dt", s.at(1, 17, 25)}, {"edit_by", "driver1"},
                               {"edit_dt", s.at(1, 17, 25)}, {"forwardto", 1}, {"templateid", 1}, {"itemid", 14},
                               {"vehicleid", 201}, {"local_status", 0}, {"photos", lampPhoto}, {"isopenitem", 0}});
    s.put("t_report_additional_info",
          {{"id", 1}, {"inspectionid", r1}, {"ftype", 0}, {"create_by", "driver1"}, {"create_dt", s.at(2, 6, 30)},
           {"edit_by", "driver1"}, {"edit_dt", s.at(2, 6, 30)}, {"local_status", 0},
           {"info", Json{{"additional_driver", ""},
                         {"notes", "driver1 " + s.at(2, 6, 30) + "<br/>Parked at the north terminal, keys at the gate.<br/>"}}
                        .dump()}});

    // Open maintenance requests: two raised from the reports above, one entered by the shop.
    const std::string brakeDefect = std::to_string(subcodeId(1, 2)) + "|1|1|" + compact(s.atSeconds(2, 6, 10));
    const std::string lampDefect = std::to_string(subcodeId(14, 0)) + "|1|0|" + compact(s.atSeconds(1, 17, 10));
    s.put("maintenance_request",
          {{"requestid", "5001"}, {"workorder", "WO-5001"}, {"desc", "Air brake system: pushrod stroke beyond the limit"},
           {"vehicleid", 103}, {"vehiclename", "T-103"}, {"prioritytype", 2}, {"itemtype", 1}, {"inspectionid", r1},
           {"create_by", "driver1"}, {"create_dt", s.at(2, 6, 15)}, {"edit_by", "mechanic1"}, {"edit_dt", s.at(1, 8)},
           {"status", 2}, {"mechanicid", 21}, {"mechanicname", "Alvarez,Rita"}, {"templateid", 1}, {"reqtype", 0},
           {"local_status", 0}, {"change_his", "Created by driver1<br>Assigned to mechanic1"}, {"requestnum", "MR-5001"},
           {"relinspid", "-1"}, {"forwardto", 1}});
    s.put("maintenance_request",
          {{"requestid", "5002"}, {"workorder", "WO-5002"}, {"desc", "Lamps and reflectors: required lamp not working"},
           {"vehicleid", 201}, {"vehiclename", "TR-501"}, {"prioritytype", 1}, {"itemtype", 0}, {"inspectionid", r2},
           {"create_by", "driver1"}, {"create_dt", s.at(1, 17, 30)}, {"edit_by", "driver1"}, {"edit_dt", s.at(1, 17, 30)},
           {"status", 0}, {"templateid", 1}, {"reqtype", 0}, {"local_status", 0}, {"change_his", "Created by driver1"},
           {"requestnum", "MR-5002"}, {"relinspid", "-1"}, {"forwardto", 1}});
    s.put("maintenance_request",
          {{"requestid", "5003"}, {"workorder", "WO-5003"}, {"desc", "Replace worn wiper blades"}, {"vehicleid", 105},
           {"vehiclename", "ST-202"}, {"prioritytype", 0}, {"itemtype", 2}, {"inspectionid", "-1"},
           {"create_by", "mechanic1"}, {"create_dt", s.at(3, 10)}, {"edit_by", "mechanic1"}, {"edit_dt", s.at(3, 10)},
           {"status", 1}, {"mechanicid", 21}, {"mechanicname", "Alvarez,Rita"}, {"reqtype", 1}, {"local_status", 0},
           {"change_his", "Created by mechanic1"}, {"requestnum", "MR-5003"}, {"relinspid", "-1"}, {"forwardto", 1}});
    s.put("request_object", {{"reqobjectid", "6001"}, {"requestid", "5001"}, {"itemid", 1}, {"create_by", "driver1"},
                             {"create_dt", s.at(2, 6, 15)}, {"noted", 0}, {"local_status", 0}, {"status", 0},
                             {"inspobjectid", brakeObjects[1]}, {"rsubcodemm0", ""}, {"rsubcodemm1", ""}, {"rsubcodemm2", ""}});
    s.put("request_object", {{"reqobjectid", "6002"}, {"requestid", "5002"}, {"itemid", 14}, {"create_by", "driver1"},
                             {"create_dt", s.at(1, 17, 30)}, {"noted", 0}, {"local_status", 0}, {"status", 0},
                             {"inspobjectid", lampObjects[14]}, {"rsubcodemm0", ""}, {"rsubcodemm1", ""}, {"rsubcodemm2", ""}});
    s.put("request_object", {{"reqobjectid", "6003"}, {"requestid", "5003"}, {"itemid", 19}, {"create_by", "mechanic1"},
                             {"create_dt", s.at(3, 10)}, {"noted", 0}, {"local_status", 0}, {"status", 0},
                             {"rsubcodemm0", ""}, {"rsubcodemm1", ""}, {"rsubcodemm2", ""}});
    s.put("insp_req_obj_link", {{"vehicleid", 103}, {"inspobjectid", std::stoll(brakeObjects[1])}, {"reqobjectid", 6001},
                                {"upload_dt", s.at(2, 6, 15)}, {"local_status", 0}, {"dsubcodemm", brakeDefect},
                                {"create_by", "driver1"}, {"create_dt", s.at(2, 6, 15)}});
    s.put("insp_req_obj_link", {{"vehicleid", 201}, {"inspobjectid", std::stoll(lampObjects[14])}, {"reqobjectid", 6002},
                                {"upload_dt", s.at(1, 17, 30)}, {"local_status", 0}, {"dsubcodemm", lampDefect},
                                {"create_by", "driver1"}, {"create_dt", s.at(1, 17, 30)}});
    s.put("maintenance_notes", {{"id", "7001"}, {"requestid", "5001"}, {"itemid", 1},
                                {"notes", "Slack adjuster ordered, expected tomorrow morning."}, {"userid", 21},
                                {"create_dt", s.at(1, 8)}, {"create_by", "mechanic1"}, {"inspobjectid", brakeObjects[1]},
                                {"isignore", 0}, {"forwardto", 1}, {"templateid", 1}, {"vehicleid", 103}, {"notetype", 0}});

    s.put("t_message", {{"fid", 1}, {"ftitle", "Welcome"}, {"fcontent", "Welcome to the fleet app demo.<br/>Drive safe."},
                        {"fsender", "admin"}, {"frecipient", "public"}, {"fstate", 0}, {"ftimestamp", s.at(0, 0, 5)},
                        {"ftype", 0}, {"local_status", 0}});
    s.put("t_message", {{"fid", 2}, {"ftitle", "T-101 brake lights"},
                        {"fcontent", "Please look at the brake lights of T-101 on your pre-trip."}, {"fsender", "mechanic1"},
                        {"frecipient", "driver1"}, {"fstate", 0}, {"ftimestamp", s.at(0, 0, 10)}, {"ftype", 0},
                        {"local_status", 0}});
    s.put("booking", {{"id", 1}, {"vehicleid", 102}, {"vehiclename", "T-102"}, {"fromdatetime", s.at(-1, 8)},
                      {"enddatetime", s.at(-1, 17)}, {"create_by", "driver2"}, {"create_dt", s.at(1, 15)},
                      {"edit_by", "driver2"}, {"edit_dt", s.at(1, 15)}});
    s.put("booking", {{"id", 2}, {"vehicleid", 101}, {"vehiclename", "T-101"}, {"fromdatetime", s.at(-3, 6)},
                      {"enddatetime", s.at(-4, 18)}, {"create_by", "driver1"}, {"create_dt", s.at(1, 16)},
                      {"edit_by", "driver1"}, {"edit_dt", s.at(1, 16)}});
    s.put("checkout", {{"id", rowId(12, s.atSeconds(0, 0, 30), 1)}, {"vehicleid", 105}, {"vehiclename", "ST-202"},
                       {"create_by", "driver2"}, {"create_dt", s.at(0, 0, 30)}, {"edit_by", "driver2"},
                       {"edit_dt", s.at(0, 0, 30)}, {"local_status", 0}});
    s.put("checkout_history", {{"id", rowId(12, s.atSeconds(0, 0, 30), 2)}, {"vehicleid", 105},
                               {"vehiclename", "ST-202"}, {"create_by", "driver2"}, {"create_dt", s.at(0, 0, 30)},
                               {"edit_by", "driver2"}, {"edit_dt", s.at(0, 0, 30)}, {"checkout_time", s.at(0, 0, 30)},
                               {"odometer", 54310.4}, {"hour", 2105.1}, {"local_status", 0}});
    s.put("documents", {{"fid", 1}, {"fvehicleid", 101}, {"fvehiclename", "T-101"}, {"fcreatetime", s.at(60, 9)},
                        {"fname", "Registration T-101"}, {"fdescription", "Vehicle registration"},
                        {"furl", "documents/T-101-registration.pdf"}, {"edit_dt", s.at(60, 9)}});
    s.commit();
}

std::size_t generateLargeDataSet(FleetModel& model, const LargeDataSet& set) {
    const std::size_t perReport = std::max<std::size_t>(1, set.itemsPerReport);
    const std::size_t reports = (set.itemRows + perReport - 1) / perReport;
    const WallSeconds now = model.clock().now();
    std::uint64_t state = set.seed * 0x9E3779B97F4A7C15ull + 1;
    const auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const auto guid = [&next] {
        const std::uint64_t a = next(), b = next();
        char buf[40];
        std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                      static_cast<unsigned long long>(a >> 32), static_cast<unsigned long long>((a >> 16) & 0xFFFF),
                      static_cast<unsigned long long>(a & 0xFFFF), static_cast<unsigned long long>(b >> 48),
                      static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
        return std::string(buf);
    };
    const int powerUnits[] = {101, 102, 103, 104, 105};
    // Rows are filled into complete templates: building each from scratch costs more than
    // the rest of the generation together.
    Json reportTemplate = completeRow("inspection_report", {{"reporttype", 0},
                                                            {"trailer1id", -1},
                                                            {"trailer2id", -1},
                                                            {"tractorlic1", ""},
                                                            {"tractorlic2", ""},
                                                            {"inspectresult", 0},
                                                            {"status", 2},
                                                            {"attatchment", ""},
                                                            {"userid", 11},
                                                            {"create_by", "driver1"},
                                                            {"edit_by", "driver1"},
                                                            {"local_status", 0},
                                                            {"driver", "driver1"}});
    Json objectTemplate = completeRow("inspection_object", {{"code", "1"},
                                                            {"userid", 11},
                                                            {"repairer0", 0},
                                                            {"driver1", 0},
                                                            {"repairer1", 0},
                                                            {"driver2", 0},
                                                            {"repairer2", 0},
                                                            {"create_by", "driver1"},
                                                            {"edit_by", "driver1"},
                                                            {"templateid", 1},
                                                            {"local_status", 0},
                                                            {"check1", 0},
                                                            {"check2", 0},
                                                            {"forwardto", 1}});
    std::vector<std::pair<std::string, std::string>> reportRows, objectRows;
    reportRows.reserve(reports);
    objectRows.reserve(set.itemRows);
    std::size_t made = 0;
    for (std::size_t r = 0; r < reports; ++r) {
        const int vehicle = powerUnits[r % 5];
        const WallSeconds when = now - static_cast<WallSeconds>((r % 365) * 86400 + (r % 600) * 60);
        const std::string whenText = formatWallTime(when);
        const std::string reportId = "9" + std::to_string(1000000000ull + r);
        const std::string reportGuid = guid();
        Json& report = reportTemplate;
        report["inspectionid"] = reportId;
        report["vehicleid"] = vehicle;
        report["vehiclename"] = unit(vehicle).name;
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
            const int itemId = static_cast<int>(i % items().size()) + 1;
            const auto& item = items()[static_cast<std::size_t>(itemId - 1)];
            const bool defect = next() % 50 == 0;
            const std::string objectGuid = guid();
            Json& object = objectTemplate;
            object["inspectionid"] = reportId;
            object["itemid"] = itemId;
            object["inspobjectid"] = reportId + std::to_string(100 + i);
            object["driver0"] = defect ? 1 : 0;
            object["qorguid"] = objectGuid;
            object["create_dt"] = whenText;
            object["edit_dt"] = whenText;
            object["nc0"] = defect ? std::string(item.nsc) + "/a" : std::string(item.nsc);
            object["dsubcodemm0"] =
                defect ? Json(std::to_string(subcodeId(itemId, 0)) + "|1|0|" + compact(when)) : Json();
            objectRows.emplace_back(objectGuid, object.dump());
        }
    }
    model.bulkInsertTexts("inspection_report", reportRows);
    model.bulkInsertTexts("inspection_object", objectRows);
    return reports;
}

}  // namespace fleet
