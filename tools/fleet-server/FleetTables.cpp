/*
 * Holds the column lists of the fleet's tables and the lists of tables that are exchanged. The
 * columns are kept as text and split into a map on first use; tableColumns() looks names up there,
 * and completeRow() and defaultUploadList() build on that lookup. The upload and download lists
 * are written out separately, so a new table needs an entry in kTables and in whichever of the two
 * it belongs to.
 */
#include "fleet-server/FleetTables.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace fleet {

namespace {

using Columns = std::vector<std::string>;

// Each table's columns in one text, separated by blanks: plain strings compile in a moment,
// where the same lists written as std::string initialisers took most of this file's compile
// time.
struct TableText {
    const char* name;
    const char* columns;
};

// The compiler joins neighbouring string literals with nothing between them, so each piece but the
// last must end in a blank; without it booking would get one column "edit_dtdelete_dt" in place of
// two. Column order is the order in which completeRow() fills a row. The order of the tables has
// no effect, as they go into a map.
constexpr TableText kTables[] = {
    {"booking",
     "id vehicleid vehiclename fromdatetime enddatetime create_by create_dt edit_by edit_dt "
     "delete_dt qorguid"},
    {"category", "name description symbol id edit_dt qorguid"},
    {"checklist_item",
     "itemid name desc type itemtype_def nsc categoryid enabled trailer delete_dt create_by "
     "create_dt edit_by edit_dt custom qorguid local_status options"},
    {"checklist_item_category", "id name desc edit_dt qorguid create_by create_dt edit_by delete_dt"},
    {"checklist_item_subcodes",
     "subcodeid subcode name defaultmm create_by create_dt edit_by edit_dt delete_dt qorguid "
     "itemid"},
    {"checkout",
     "id vehicleid vehiclename create_by create_dt edit_by edit_dt delete_dt qorguid "
     "local_status"},
    {"checkout_history",
     "id vehicleid vehiclename create_by create_dt edit_by edit_dt delete_dt checkin_time "
     "checkout_time odometer hour qorguid local_status"},
    {"config", "id SafetyIncidentUrl LaserficheUrl OdometerHugeHeight HourHugeHeight"},
    {"defect_codes", "id code name desc userid qorguid create_by create_dt edit_by edit_dt delete_dt"},
    {"department", "name description id edit_dt qorguid create_by create_dt edit_by delete_dt"},
    {"devices",
     "id name lastupdate positionid groupid attributes phone model contact category uniqueid "
     "disabled status edit_dt qorguid edit_by delete_dt"},
    {"documents", "fid fvehicleid fvehiclename fcreatetime fname fdescription furl edit_dt qorguid"},
    {"driver_accident",
     "id type notes lat lng create_by create_dt edit_by edit_dt delete_dt vehicleid qorguid "
     "local_status"},
    {"driver_saftyincident",
     "id type notes lat lng create_by create_dt edit_by edit_dt delete_dt vehicleid qorguid"},
    {"guid_rel", "table0 guid0 table1 guid1 edit_dt local_status"},
    {"insp_req_obj_link",
     "vehicleid inspobjectid reqobjectid upload_dt local_status dsubcodemm confirm_repair "
     "confirmed_by confirmed_dt create_by create_dt edit_by edit_dt delete_dt qorguid"},
    {"inspection_local", "id address description create_by qorguid create_dt edit_by edit_dt delete_dt"},
    {"inspection_notes",
     "id inspobjectid notes notetype create_by create_dt edit_by edit_dt delete_dt forwardto "
     "templateid itemid vehicleid qorguid local_status photos isopenitem"},
    {"inspection_object",
     "inspectionid itemid code status userid inspobjectid driver0 repairer0 driver1 repairer1 "
     "driver2 repairer2 create_by qorguid create_dt edit_by edit_dt delete_dt templateid "
     "local_status check1 check2 nc0 nc1 nc2 dsubcodemm0 dsubcodemm1 dsubcodemm2 rsubcodemm0 "
     "rsubcodemm1 rsubcodemm2 forwardto"},
    {"inspection_report",
     "inspectionid vehicleid vehiclename companyname address reporttype triptype "
     "inspectiontime odometer hour location tractorlic0 jurisdiction0 hight0 width0 "
     "tractorlic1 jurisdiction1 trailer1id hight1 width1 tractorlic2 jurisdiction2 trailer2id "
     "hight2 width2 otherdefect enroutedefect inspectresult deficiencytype inspector status "
     "attatchment repairresult repairer userid create_dt assignuserid inspectionname create_by "
     "edit_by edit_dt delete_dt qorguid local_status change_his operator_ employee cvip driver "
     "cvipexpiration"},
    {"inspection_template",
     "templateid name desc status cancheckout delete_dt create_by create_dt edit_by edit_dt "
     "qorguid options"},
    {"item_help",
     "id itemid notes groupid groupname create_by create_dt edit_by edit_dt delete_dt qorguid "
     "local_status"},
    {"maintenance_notes",
     "id requestid itemid notes userid create_dt create_by edit_dt edit_by delete_dt "
     "inspobjectid isignore forwardto templateid vehicleid notetype qorguid"},
    {"maintenance_request",
     "requestid workorder desc vehicleid vehiclename prioritytype itemtype inspectionid "
     "delete_dt create_by create_dt edit_by edit_dt qorguid status mechanicid mechanicname "
     "templateid reqtype rejectreason local_status change_his requestnum relinspid forwardto"},
    {"request_object",
     "reqobjectid requestid itemid create_by create_dt edit_by edit_dt delete_dt qorguid noted "
     "local_status status inspobjectid rsubcodemm0 rsubcodemm1 rsubcodemm2"},
    {"t_message",
     "fid ftitle fcontent fsender frecipient fstate frsrv1 frsrv2 ftimestamp ftype furl "
     "frandom edit_dt qorguid local_status delete_dt"},
    {"t_report_additional_info",
     "id inspectionid info ftype edit_by edit_dt delete_dt qorguid create_by create_dt "
     "local_status"},
    {"t_sys_role", "fid frole_name frole_desc fissys edit_dt qorguid"},
    {"t_sys_user_role", "fid fuser_account frole_name edit_dt qorguid"},
    {"t_user",
     "fid faccount fpassword ffirst_name flast_name femail fgender fcontact faddress fstate "
     "delete_dt edit_dt edit_by create_by create_dt finitpassword frsrv2 ftimestamp ffullname "
     "fpostalcode fphone ffax fgroup fdigitalsignature qorguid femployee fvehicleid "
     "fvehiclename local_status locked"},
    {"template_object",
     "templateobjectid templateid itemid deficiencytype delete_dt edit_dt edit_by create_by "
     "create_dt itemtype forwardto inspectionid qorguid local_status subcodemm listorder "
     "options"},
    {"trailer",
     "id name trailerlic jurisdiction hight width delete_dt edit_dt edit_by create_by "
     "create_dt qorguid"},
    {"trigger_message",
     "ftitle fcontent fsender frecipient fmsgtype ftimestamp other_param vehicleid "
     "local_status edit_dt fid other_param2"},
    {"vehicle",
     "id vehicleid vin type weight cvip cvipexpiration unitnumber year make model odometer "
     "hour address postalcode phonenumber platenumber purchasedate insuranceexpiration "
     "regexpiration solddate status driver companyname create_by create_dt edit_by edit_dt "
     "delete_dt tractorlic jurisdiction hight width local_status qorguid prev_status "
     "deficiency_desc defaulttemplateid previous_odometer previous_hour"},
    {"vehicle_category", "vehicleid categoryid edit_dt qorguid create_by create_dt edit_by delete_dt"},
    {"vehicle_department", "vehicleid departmentid edit_dt qorguid create_by create_dt edit_by delete_dt"},
    {"vehicle_summary",
     "vehicleid vehiclename distance averagespeed maxspeed spentfuel startodometer endodometer "
     "enginehours fix_distance fix_hours edit_dt local_status qorguid previous_odometer "
     "previous_hour edit_by"},
    {"vehicle_template", "vehicleid templateid edit_dt id qorguid edit_by delete_dt"},
};

// Splits the texts on the first call; C++ runs the initialisation of a local static once even when
// several threads arrive together. The map is never changed afterwards, which is why
// tableColumns() can give out pointers into it.
const std::map<std::string, Columns>& schema() {
    static const std::map<std::string, Columns> tables = [] {
        std::map<std::string, Columns> out;
        for (const TableText& t : kTables) {
            Columns columns;
            const std::string_view text = t.columns;
            // Walks from blank to blank. In "id name" the first find gives 2, so "id" is taken and
            // at becomes 3. The next finds nothing, min turns npos into the size 7, "name" is
            // taken, and at becomes 8, which ends the loop. Two blanks in a row would produce a
            // column with an empty name.
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t end = std::min(text.find(' ', at), text.size());
                columns.emplace_back(text.substr(at, end - at));
                at = end + 1;
            }
            // A name listed twice would keep its first column list, since emplace does not replace
            // an entry.
            out.emplace(t.name, std::move(columns));
        }
        return out;
    }();
    return tables;
}

}  // namespace

// Throws when the text is not one complete JSON value, the empty text included, so a caller with
// unchecked input must catch, as the server does when it logs a request body.
Json parseJson(std::string_view text) { return Json::parse(text); }

// Returns null for a name that is not in kTables, so callers must check. Names are compared
// exactly, case included. The vector belongs to the static map and must not be freed.
const std::vector<std::string>* tableColumns(const std::string& table) {
    const auto& s = schema();
    const auto it = s.find(table);
    return it == s.end() ? nullptr : &it->second;
}

// Brings a row to the table's full set of columns. For category, {"name": "Van", "colour": "red"}
// gives name "Van", then description, symbol, id, edit_dt and qorguid as null, and last colour
// "red". A row of an unknown table comes back unchanged.
Json completeRow(const std::string& table, const Json& partial) {
    const auto* columns = tableColumns(table);
    if (!columns) return partial;
    Json row = Json::object();
    // Json() is null, so a column without a value is present as null and not absent.
    for (const auto& column : *columns) row[column] = partial.contains(column) ? partial.at(column) : Json();
    // Keys the table does not list are kept, and the contains test leaves the columns filled above
    // alone.
    for (const auto& [key, value] : partial.items())
        if (!row.contains(key)) row[key] = value;
    return row;
}

// Five of these tables are not in phoneDownloadTables(): defect_codes, vehicle_summary, guid_rel,
// config and trigger_message. The order carries over into defaultUploadList().
const std::vector<std::string>& phoneUploadTables() {
    static const std::vector<std::string> tables = {
        "t_user", "booking", "category", "checklist_item", "checklist_item_category", "checkout", "defect_codes",
        "department", "devices", "documents", "driver_accident", "driver_saftyincident", "inspection_local",
        "inspection_notes", "inspection_object", "inspection_report", "inspection_template", "item_help",
        "maintenance_notes", "maintenance_request", "request_object", "template_object", "vehicle",
        "vehicle_category", "vehicle_department", "trailer", "vehicle_template", "vehicle_summary", "t_sys_role",
        "t_sys_user_role", "guid_rel", "config", "t_message", "trigger_message", "checkout_history",
        "insp_req_obj_link", "t_report_additional_info"};
    return tables;
}

// checklist_item_subcodes is here but not in the upload list, so neither list can stand in for the
// other.
const std::vector<std::string>& phoneDownloadTables() {
    static const std::vector<std::string> tables = {
        "booking", "category", "checklist_item", "checklist_item_category", "checklist_item_subcodes", "checkout",
        "checkout_history", "department", "devices", "documents", "driver_accident", "driver_saftyincident",
        "insp_req_obj_link", "inspection_local", "inspection_notes", "inspection_object", "inspection_report",
        "inspection_template", "item_help", "maintenance_notes", "maintenance_request", "request_object",
        "t_message", "t_report_additional_info", "t_sys_role", "t_sys_user_role", "t_user", "template_object",
        "trailer", "vehicle", "vehicle_category", "vehicle_department", "vehicle_template"};
    return tables;
}

// Narrows phoneUploadTables() to the tables with a local_status column and keeps their order:
// t_user has one and comes first, booking and category have none and drop out, and checklist_item
// follows.
std::vector<std::string> defaultUploadList() {
    std::vector<std::string> out;
    for (const auto& table : phoneUploadTables()) {
        // This table does have a local_status column and would pass the test below, so it has to
        // be ruled out by name.
        if (table == "trigger_message") continue;
        const auto* columns = tableColumns(table);
        // The null test covers a name without an entry in kTables; such a table is left out
        // without notice.
        if (columns && std::find(columns->begin(), columns->end(), "local_status") != columns->end())
            out.push_back(table);
    }
    return out;
}

// Returns a copy, which the caller may change without touching the shared list. There is no
// local_status filter on this side, so booking stays in.
std::vector<std::string> defaultDownloadList() { return phoneDownloadTables(); }

}  // namespace fleet
