// The phone-side maintenance-request chain: the defects of the user's recent reports become
// maintenance requests (one per report, unit and forward-to group), request objects (one per
// defective item) and a notification of each new request; the requests' description, item
// type and priority follow their objects.
#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/RequestPriority.h"
#include "data/StringUtil.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMGroup.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "data/devices.h"
#include "data/maintenance_request.h"
#include "data/requestobject_2.h"
#include "data/trigger_message.h"
#include "operations/QorSqliteTool+Statements.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Walks from a user's reports down to single defects and writes back up again. The one-argument
// generateMaintenanceObjects picks the reports and calls the four-argument overload for the
// vehicle and its trailers; that one merges a defect into an open request object or adds a new
// object, inserting a request only when one is needed. Objects must be written before
// updateRequestBasedonObjects and addtriggermessageforrequest run, because both read them back
// from the database. State passes between the steps through the tables and a few local containers.
// Rows inserted here get local_status 1, and updated rows get 2.
constexpr int64_t kFourteenDaysMs = 1209600000;
// Texts in this layout sort in time order, because the largest unit comes first and every part has
// a fixed width. It has no fraction of a second, which is why nowToSecond drops the milliseconds.
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Names the columns that insertRequest writes. The description is not among them: it is filled in
// later by updateRequestBasedonObjects, once the request has objects to take it from.
constexpr std::string_view kRequestColumns =
    "requestid,requestnum,vehicleid,vehiclename,inspectionid,templateid,create_by,create_dt,edit_by,edit_dt,itemtype,"
    "reqtype,status,local_status,qorguid,prioritytype,workorder,relinspid,change_his,mechanicid,forwardto";
// The columns for createRequestObject; a field set on the row there needs its name in this list
// too.
constexpr std::string_view kRequestObjectColumns =
    "reqobjectid,requestid,itemid,create_by,create_dt,edit_by,edit_dt,local_status,qorguid,status,rsubcodemm0,"
    "rsubcodemm1,rsubcodemm2,inspobjectid,noted";
constexpr std::string_view kMessageColumns =
    "ftitle,fcontent,fsender,frecipient,fmsgtype,ftimestamp,other_param,vehicleid,edit_dt,local_status,other_param2,fid";

DateTime nowToSecond() {
    const DateTime now = DateTime::now();
    // Subtracting the millisecond part leaves a whole second: 10:15:30.742 becomes 10:15:30.000.
    return now.addMilliseconds(-now.millisecond());
}

// The group of an item or request by its forward-to value; items without one form the group "".
std::string forwardKey(const std::optional<int32_t>& forwardto) {
    // A forward-to value of 0 gives "0", so it stays apart from the "" group of items that have
    // none.
    return forwardto ? std::to_string(*forwardto) : std::string();
}

// Carries both keys of a new request, since later steps use different ones: requestid links the
// objects, and qorguid finds the request for its notification.
struct CreatedRequest {
    std::string requestid;
    std::string qorguid;
};

// The request row as createMaintenanceRequest writes it; none when it was not written.
std::optional<CreatedRequest> insertRequest(std::optional<int> vehicleId, const std::string& inspectionid,
                                            std::optional<int> templateid, const std::string& username) {
    try {
        // One time value serves the creation date, the edit date and the history text, so the
        // three agree.
        const DateTime now = nowToSecond();
        maintenance_request row;
        row.requestid = std::to_string(QorVar::getRuleNumByAccount(username));
        row.requestnum = QorVar::createRequestNum(username);
        row.vehicleid = vehicleId;
        row.vehiclename = getVehicleNameFromID(vehicleId);
        row.inspectionid = inspectionid;
        row.templateid = templateid;
        row.create_by = username;
        row.create_dt = now;
        row.edit_by = username;
        row.edit_dt = now;
        // Item type and priority are starting values. When generateMaintenanceObjects adds the
        // objects, updateRequestBasedonObjects replaces both with values worked out from them.
        row.itemtype = ItemType::MINOR;
        row.reqtype = 0;
        row.status = 0;
        row.local_status = 1;
        row.qorguid = QorVar::NewGuid();
        row.prioritytype = RequestPriority::LOW;
        row.workorder = "";
        row.relinspid = "-1";
        // The first history entry. Later entries are appended to this text by
        // updateRequestBasedonObjects, so it ends with its own line break.
        row.change_his = "Request created at " + now.format(kTimeFormat) + " by " + username + " <br> ";
        row.mechanicid = 0;
        row.forwardto = -1;
        SqliteParameters parameters;
        const std::string sql = row.GetInsertPartSql(parameters, kRequestColumns);
        // A refused write and an exception both end as an empty result, so callers have a single
        // failure case to test.
        if (!updateDataToSqliteDB(sql, "createMaintenanceRequest", parameters)) return std::nullopt;
        return CreatedRequest{*row.requestid, *row.qorguid};
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("createMaintenanceRequest ") + e.what(), LogLevel::Error);
        return std::nullopt;
    }
}

// The request objects of the unit's open requests, first by item.
std::map<int32_t, request_object> openObjectsByItem(std::optional<int> vehicleid) {
    // Only objects that are not deleted and whose request has a status below 6 count as open. The
    // search covers all of the unit's requests, not just those of the current report, so a defect
    // that is reported again finds its earlier object.
    std::map<int32_t, request_object> index;
    for (request_object& row : SelectDatasFromSqliteDB<request_object>(
             "select ro.* from request_object ro join maintenance_request mr on mr.requestid=ro.requestid "
             "where ro.delete_dt is null and mr.vehicleid=@vehicleid and mr.status<6 order by ro.rowid",
             "generateMaintenanceObjects", {}, {{"@vehicleid", vehicleid}}))
        if (row.itemid && !index.count(*row.itemid)) index.emplace(*row.itemid, std::move(row));
    return index;
}

// How many request objects of the unit's requests record this repair text for this item row.
int64_t objectsWithText(std::optional<int> vehicleid, const std::optional<std::string>& inspobjectid,
                        const std::string& rtext) {
    // Unlike openObjectsByItem, this query filters neither on request status nor on deletion, so a
    // repair recorded in a finished request still counts. That keeps a later run from opening a
    // new request for the same repair text. The count stays 0 when no reader is given.
    int64_t count = 0;
    SelectDatasFromSqliteDB(
        "select count(*) from request_object ro join maintenance_request mr on mr.requestid=ro.requestid "
        "where mr.vehicleid=@vehicleid and ro.inspobjectid=@inspobjectid and ro.rsubcodemm0=@rsubcodemm0",
        "generateMaintenanceObjects",
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            if (reader->Read() && !reader->IsDBNull(0)) count = reader->GetInt64(0);
            reader->Close();
        },
        {{"@vehicleid", vehicleid}, {"@inspobjectid", inspobjectid}, {"@rsubcodemm0", rtext}});
    return count;
}

}  // namespace

bool generateMaintenanceObjects(const std::string& username) {
    // The window is 14 days of 86,400,000 ms each, 1,209,600,000 ms in all, counted back from the
    // current second. An edit exactly at the cutoff is outside, as the query compares with a
    // strict "greater than".
    const std::string cutoff = nowToSecond().addMilliseconds(-kFourteenDaysMs).format(kTimeFormat);
    // The newest report of each unit combination the user edited in the last 14 days, when it
    // holds a defect. A report without a trailer id never joins its group (NULL is not equal
    // to NULL), so it is not taken.
    const std::vector<inspection_report> reports = SelectDatasFromSqliteDB<inspection_report>(
        "select distinct r.inspectionid as inspectionid, r.vehicleid as vehicleid, r.trailer1id as trailer1id, "
        "r.trailer2id as trailer2id from inspection_report r join (select vehicleid, trailer1id, trailer2id, "
        "max(edit_dt) as edit_dt from inspection_report where edit_by=@username and delete_dt is null and "
        "edit_dt>@cutoff group by vehicleid, trailer1id, trailer2id) g on r.vehicleid=g.vehicleid and "
        "r.trailer1id=g.trailer1id and r.trailer2id=g.trailer2id and r.edit_dt=g.edit_dt "
        "where exists (select 1 from inspection_object o where o.inspectionid=r.inspectionid and "
        "(o.driver0=1 or o.driver1=1 or o.driver2=1))",
        "generateMaintenanceObjects", {}, {{"@username", username}, {"@cutoff", cutoff}});
    // A failure in one report is logged and the loop goes on with the next. The query above is
    // outside this try block, so an exception from it reaches the caller.
    for (const inspection_report& report : reports) {
        try {
            const std::string id = report.inspectionid.value_or("");
            generateMaintenanceObjects(username, id, report.vehicleid, 0);
            // The vehicle is always processed, but a trailer only when its id is present and not
            // negative. With trailer1id 12 and trailer2id -1, the report is processed twice, for
            // units 0 and 1.
            if (report.trailer1id && *report.trailer1id >= 0)
                generateMaintenanceObjects(username, id, report.trailer1id, 1);
            if (report.trailer2id && *report.trailer2id >= 0)
                generateMaintenanceObjects(username, id, report.trailer2id, 2);
        } catch (const std::exception& e) {
            FileTool::FileLog("generateMaintenanceObjects error username: " + username + " " + e.what(),
                              LogLevel::Error);
        }
    }
    // True means that the run finished, not that a request was created; the results of the inner
    // calls are not looked at.
    return true;
}

bool generateMaintenanceObjects(const std::string& username, const std::string& inspectionid,
                                std::optional<int> vehicleid, int truckTrailerInd) {
    // Any value other than 1 or 2 is treated as the vehicle itself, which also keeps the index
    // into the three column names in range.
    const int unit = truckTrailerInd == 1 ? 1 : truckTrailerInd == 2 ? 2 : 0;
    static const char* const kDriverColumns[3] = {"driver0", "driver1", "driver2"};
    // Becomes true only when a new request is inserted. A run that merely adds to existing
    // requests returns false, and an exception later on does not reset the flag.
    bool created = false;
    try {
        // Read once before the loop. The map is not changed afterwards, so the pointer to one of
        // its entries that target holds stays valid while the item is processed.
        const std::map<int32_t, request_object> openObjects = openObjectsByItem(vehicleid);

        // Maps a forward-to group to its request id, starting with the open requests this report
        // and unit already have. If two of them share a group, emplace keeps the first one read.
        std::map<std::string, std::string> requestOf;
        for (const maintenance_request& request : SelectDatasFromSqliteDB<maintenance_request>(
                 "select * from maintenance_request where inspectionid=@inspectionid and vehicleid=@vehicleid and "
                 "status<6",
                 "generateMaintenanceObjects", {}, {{"@inspectionid", inspectionid}, {"@vehicleid", vehicleid}}))
            requestOf.emplace(forwardKey(request.forwardto), request.requestid.value_or(""));

        std::vector<CreatedRequest> createdRequests;
        // Each changed request is listed once, in the order of its first change, so a request that
        // gains five objects is recalculated once and not five times.
        std::vector<std::string> touched;
        const auto touch = [&](const std::string& requestid) {
            if (std::find(touched.begin(), touched.end(), requestid) == touched.end()) touched.push_back(requestid);
        };

        // The column name comes from the fixed array because SQL cannot take a column name as a
        // parameter; the report id is a value and is bound as one.
        const std::vector<inspection_object> items = SelectDatasFromSqliteDB<inspection_object>(
            std::string("select * from inspection_object where inspectionid=@inspectionid and delete_dt is null and ") +
                kDriverColumns[unit] + "=1",
            "generateMaintenanceObjects", {}, {{"@inspectionid", inspectionid}});
        for (const inspection_object& o : items) {
            // Each unit has its own repair text, defect text and repairer in the item row. Unit 1
            // reads the fields ending in 1, unit 2 those ending in 2, and the vehicle those ending
            // in 0.
            const std::optional<std::string>& rtext = unit == 1 ? o.rsubcodemm1 : unit == 2 ? o.rsubcodemm2 : o.rsubcodemm0;
            const std::optional<std::string>& dtext = unit == 1 ? o.dsubcodemm1 : unit == 2 ? o.dsubcodemm2 : o.dsubcodemm0;
            const std::optional<int32_t>& repairer = unit == 1 ? o.repairer1 : unit == 2 ? o.repairer2 : o.repairer0;
            const SubcodeMMGroup repairs(rtext, ItemUseType::REPAIR);
            const std::string lastAction = repairs.getLastActionDate();
            const request_object* target = nullptr;
            std::string text;

            // An item without an id is treated like one that has no open object, which leads to
            // the text check below.
            const auto open = o.itemid ? openObjects.find(*o.itemid) : openObjects.end();
            if (open != openObjects.end()) {
                const request_object& existing = open->second;
                const std::string created_dt =
                    SubcodeMM::convertQORDtToMMDt(existing.create_dt ? existing.create_dt->format(kTimeFormat) : "");
                // The open object is touched only if it was created before the last repair action
                // of the report's item. The creation date is first converted to the form that
                // compareMMDT takes.
                if (SubcodeMM::compareMMDT(created_dt, lastAction) < 0) {
                    target = &existing;
                    SubcodeMMGroup merged(existing.rsubcodemm0, ItemUseType::REPAIR);
                    // When the merge reports no change, text stays empty and the item is skipped
                    // below, so the object's edit date and its request are left alone.
                    if (merged.mergeRsubcodeForRequest(repairs)) text = merged.getRsubcodemm();
                }
            } else if (objectsWithText(vehicleid, o.inspobjectid, repairs.getRsubcodemm()) == 0) {
                // A repair whose last entry names someone else is left out of this user's run. The
                // name matters only when the repairer field is 1.
                const bool repairedByAnother = repairer == 1 && repairs.getLastRepairer() != username;
                if (!repairedByAnother) {
                    text = repairs.getRsubcodemm();
                    // Without a repair text the defect text supplies the entries, so a defect
                    // nobody has worked on can still become a request object.
                    if (text.empty()) text = SubcodeMMGroup::getRsubcodeFromD(dtext);
                }
            }
            // An empty text is the common sign for "nothing to write", whichever branch left it
            // so. Testing it before the insert below means that no request is created for such an
            // item.
            if (text.empty()) continue;

            const std::string key = forwardKey(o.forwardto);
            // A request is inserted only for the first item that needs it. Three new items with
            // forward-to 3, 3 and none have the keys "3", "3" and "", which gives two requests if
            // neither key is known yet: the first with two objects, the second with one.
            if (!target && !requestOf.count(key)) {
                const std::optional<CreatedRequest> request = insertRequest(vehicleid, inspectionid, o.templateid, username);
                if (!request) {
                    FileTool::FileLog("generateMaintenanceObjects: no request could be made for item " +
                                          (o.itemid ? std::to_string(*o.itemid) : std::string("(none)")) +
                                          " of report " + inspectionid + "; the item is left for the next run",
                                      LogLevel::Error);
                    continue;
                }
                // Entered at once, so that the next item of the same group finds this request
                // instead of inserting another.
                requestOf.emplace(key, request->requestid);
                createdRequests.push_back(*request);
                created = true;
            }
            if (target) {
                // The two empty texts are passed with skipEmpty set, so those columns keep their
                // stored values and only the merged text is replaced. The request touched here may
                // belong to an earlier report.
                updateRequestObject(target->reqobjectid.value_or(""), text, "", "", true, username);
                touch(target->requestid.value_or(""));
            } else {
                const std::string& requestid = requestOf.at(key);
                createRequestObject(requestid, o.itemid, text, "", "", o.inspobjectid.value_or(""), username);
                touch(requestid);
            }
        }

        // Runs after the item loop because description, type and priority depend on all of a
        // request's objects. A request made in this run gets no "items changed" entry, since its
        // history already says that it was created.
        for (const std::string& requestid : touched) {
            const bool madeHere = std::any_of(createdRequests.begin(), createdRequests.end(),
                                              [&](const CreatedRequest& r) { return r.requestid == requestid; });
            updateRequestBasedonObjects(requestid, username, !madeHere);
        }
        // A new request is announced once its objects are written; one without any is not.
        for (const CreatedRequest& request : createdRequests) {
            // The group is looked up again by request id, because CreatedRequest does not carry
            // it.
            std::string forwardto;
            for (const auto& [key, id] : requestOf)
                if (id == request.requestid) forwardto = key;
            addtriggermessageforrequest(request.qorguid, forwardto);
        }
        return created;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("generateMaintenanceObjects error Unknown error ") + e.what(), LogLevel::Error);
        return created;
    }
}

std::string createMaintenanceRequest(std::optional<int> vehicleId, const std::string& inspectionid,
                                     std::optional<int> templateid, const std::string& username,
                                     const std::string& /*forwardto*/) {
    // The forward-to text serves only the new request's notification, which waits for its
    // objects (addtriggermessageforrequest).
    const std::optional<CreatedRequest> request = insertRequest(vehicleId, inspectionid, templateid, username);
    // Failure is reported as the text "-1", so callers must compare with that and not test for an
    // empty string.
    return request ? request->requestid : "-1";
}

void addtriggermessageforrequest(const std::string& requestguid, const std::string& forwardto) {
    try {
        std::string group = forwardto;
        // One trailing comma is removed, so both "3," and "3" are stored as "3".
        if (!group.empty() && group.back() == ',') group.pop_back();
        if (requestguid.empty()) return;
        const std::optional<maintenance_request> request = SelectDataFromSqliteDB<maintenance_request>(
            "select requestnum, vehiclename, vehicleid, create_dt, edit_by, edit_dt from maintenance_request "
            "where qorguid=@qorguid limit 1",
            "addtriggermessageforrequest", {}, {{"@qorguid", requestguid}});
        if (!request) return;
        // The join on checklist_item supplies the item names and also drops objects whose item has
        // no row there. If none remain, no message is written.
        const std::vector<requestobject_2> objects = SelectDatasFromSqliteDB<requestobject_2>(
            "select ro.reqobjectid as reqobjectid, ro.requestid as requestid, ro.itemid as itemid, ci.name as itemname, "
            "mr.reqtype as reqtype, mr.inspectionid as inspectionid, mr.templateid as templateid, "
            "mr.vehicleid as vehicleid, ro.rsubcodemm0 as rsubcodemm0, ro.rsubcodemm1 as rsubcodemm1, "
            "ro.rsubcodemm2 as rsubcodemm2 from request_object ro join maintenance_request mr on "
            "mr.requestid=ro.requestid join checklist_item ci on ci.itemid=ro.itemid where mr.qorguid=@qorguid "
            "order by ro.rowid",
            "addtriggermessageforrequest", {}, {{"@qorguid", requestguid}});
        if (objects.empty()) return;

        std::string content;
        for (const requestobject_2& object : objects) {
            // The type comes from the first of the three texts that is not empty, in the order 0,
            // 1, 2. An object with no text at all is listed as "Minor".
            std::string type = "Minor";
            for (const std::optional<std::string>* text : {&object.rsubcodemm0, &object.rsubcodemm1, &object.rsubcodemm2})
                if (!text->value_or("").empty()) {
                    // This throws on a malformed entry. The catch block below then ends the whole
                    // message, so a notification with only part of the items is not stored.
                    type = getTypeforItem(**text);
                    break;
                }
            // An item named "Lamp" with a major entry adds "Lamp:Major deficiency<br/>", one line
            // per object.
            content += object.itemname.value_or("") + ":" + type + " deficiency<br/>";
        }

        trigger_message message;
        message.ftitle = "A new maintenance request " + request->requestnum.value_or("") + " has been created for unit " +
                         request->vehiclename.value_or("") + " on " +
                         (request->create_dt ? request->create_dt->format(kTimeFormat) : std::string());
        message.fcontent = content;
        // Sender and time are taken from the stored request, so the message agrees with the row it
        // announces.
        message.fsender = request->edit_by.value_or("");
        message.frecipient = "";
        message.fmsgtype = 1;
        message.ftimestamp = request->edit_dt;
        message.other_param = group;
        message.vehicleid = request->vehicleid;
        message.edit_dt = request->edit_dt;
        message.local_status = 1;
        message.other_param2 = "";
        message.fid = QorVar::NewNoticeId();
        SqliteParameters parameters;
        const std::string sql = message.GetInsertPartSql(parameters, kMessageColumns);
        updateDataToSqliteDB(sql, "", parameters);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("addtriggermessageforrequest") + e.what(), LogLevel::Error);
    }
}

// Reads a text of entries separated by ";", whose fields are separated by "|" and whose third
// field is the type. One major entry decides the result: with M standing for the value of
// ItemType::MAJOR, "a|b|M" gives "Major" whatever follows it.
std::string getTypeforItem(const std::string& rsbm0) {
    if (rsbm0.empty()) return "Minor";
    std::string text = rsbm0;
    // The closing separator is removed so that it cannot produce an empty last entry, which would
    // fail the field check below.
    if (text.back() == ';') text.pop_back();
    for (const std::string& entry : StringUtil::Split(text, ';')) {
        const std::vector<std::string> fields = StringUtil::Split(entry, '|');
        // The third field is read next, so an entry such as "a|b", with two fields, has to stop
        // here. Entries after a major one are not checked, because the loop has already returned.
        if (fields.size() < 3) throw std::runtime_error("getTypeforItem: the entry \"" + entry + "\" has no type");
        if (ValueText::parseInt32(fields[2]) == ItemType::MAJOR) return "Major";
    }
    return "Minor";
}

std::string createRequestObject(const std::string& requestid, std::optional<int> itemid,
                                const std::string& rsubcodemm0, const std::string& rsubcodemm1,
                                const std::string& rsubcodemm2, const std::string& inspobjectid,
                                const std::string& username) {
    // The new object starts with status 0 and the same user and time for creation and edit. It
    // does not update the request it belongs to; the caller has to run updateRequestBasedonObjects
    // afterwards.
    try {
        const DateTime now = nowToSecond();
        request_object row;
        row.reqobjectid = QorVar::getRuleNumStrByAccount(username);
        row.requestid = requestid;
        row.itemid = itemid;
        row.create_by = username;
        row.create_dt = now;
        row.edit_by = username;
        row.edit_dt = now;
        row.local_status = 1;
        row.qorguid = QorVar::NewGuid();
        row.status = 0;
        row.rsubcodemm0 = rsubcodemm0;
        row.rsubcodemm1 = rsubcodemm1;
        row.rsubcodemm2 = rsubcodemm2;
        row.inspobjectid = inspobjectid;
        row.noted = 0;
        SqliteParameters parameters;
        const std::string sql = row.GetInsertPartSql(parameters, kRequestObjectColumns);
        // Returns the new object's id, or "-1" when the write is refused, the same text as after
        // an exception.
        return updateDataToSqliteDB(sql, "createRequestObject", parameters) ? *row.reqobjectid : "-1";
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("createRequestObject ") + e.what(), LogLevel::Error);
        return "-1";
    }
}

bool updateRequestObject(const std::string& reqObjId, const std::string& rsubcodemm0, const std::string& rsubcodemm1,
                         const std::string& rsubcodemm2, bool skipEmpty, const std::string& username) {
    // Only the key, the edit data, both status fields and the repair texts are set; the column
    // list built below decides which of them are written. Exceptions are not caught here and go to
    // the caller.
    request_object row;
    row.reqobjectid = reqObjId;
    row.edit_by = username;
    row.edit_dt = nowToSecond();
    // Every update puts the object's status back to 0, the value a new object starts with.
    row.status = 0;
    row.local_status = 2;
    row.rsubcodemm0 = rsubcodemm0;
    row.rsubcodemm1 = rsubcodemm1;
    row.rsubcodemm2 = rsubcodemm2;
    std::string columns = "edit_by,edit_dt,status,local_status";
    // With skipEmpty an empty text means "leave the column as it is"; without it, an empty text
    // overwrites the stored one. For the texts "x", "" and "" with skipEmpty set, only rsubcodemm0
    // joins the four fixed columns.
    if (!skipEmpty || !rsubcodemm0.empty()) columns += ",rsubcodemm0";
    if (!skipEmpty || !rsubcodemm1.empty()) columns += ",rsubcodemm1";
    if (!skipEmpty || !rsubcodemm2.empty()) columns += ",rsubcodemm2";
    SqliteParameters parameters;
    const std::string sql = row.GetUpdatePartSql(parameters, columns, "reqobjectid");
    return updateDataToSqliteDB(sql, "updateRequestObject", parameters);
}

void updateRequestBasedonObjects(const std::string& requestid, const std::string& username, bool addChangeHistory) {
    try {
        // The starting value -1 means that no type has been found yet. If it is still there after
        // the loop, the priority below becomes ULTRALOW.
        int type = -1;
        std::string desc;
        std::string history;
        SelectDatasFromSqliteDB(
            "select mr.change_his, ro.rsubcodemm0, ro.rsubcodemm1, ro.rsubcodemm2, ro.itemid, ci.name "
            "from request_object ro join maintenance_request mr on mr.requestid=ro.requestid "
            "join checklist_item ci on ci.itemid=ro.itemid where ro.requestid=@requestid order by ro.rowid",
            "updateRequestBasedonObjects",
            [&](SqliteDataReader* reader) {
                if (!reader) return;
                const auto text = [&](int i) {
                    return reader->IsDBNull(i) ? std::optional<std::string>() : reader->GetString(i);
                };
                while (reader->Read()) {
                    // The type so far goes back in with each object's three texts, so the result
                    // covers all rows read and not just the last.
                    type = SubcodeMMGroup::consolidateItemType(type, text(1), text(2), text(3), false);
                    // The description is the first item name that is not empty, in the order the
                    // objects were added; later items do not change it.
                    if (desc.empty()) desc = text(5).value_or("");
                    // The history belongs to the request, so the join repeats the same text in
                    // every row and it does not matter which one is kept.
                    history = text(0).value_or("");
                }
                reader->Close();
            },
            {{"@requestid", requestid}});

        maintenance_request row;
        row.requestid = requestid;
        row.local_status = 2;
        row.desc = desc;
        row.itemtype = type;
        // Priority follows directly from the combined type: major gives MEDIUM, minor gives LOW
        // and anything else ULTRALOW.
        row.prioritytype = type == ItemType::MAJOR   ? RequestPriority::MEDIUM
                           : type == ItemType::MINOR ? RequestPriority::LOW
                                                     : RequestPriority::ULTRALOW;
        const DateTime now = nowToSecond();
        row.edit_by = username;
        row.edit_dt = now;
        std::string columns = "local_status,desc,itemtype,prioritytype,edit_by,edit_dt";
        // The history column is written only on request. Leaving it out of the list keeps the
        // stored text of a request that was just created.
        if (addChangeHistory) {
            row.change_his = history + "Request items changed at " + now.format(kTimeFormat) + " by " + username + ".<br>";
            columns += ",change_his";
        }
        SqliteParameters parameters;
        const std::string sql = row.GetUpdatePartSql(parameters, columns, "requestid");
        // The function returns nothing, so a failed update shows only in the log and the caller
        // goes on with its next request.
        if (!updateDataToSqliteDB(sql, "updateRequestBasedonObjects", parameters))
            FileTool::FileLog("update request objects error request id: " + requestid, LogLevel::Error);
    } catch (const std::exception& e) {
        FileTool::FileLog("update request objects error request id: " + requestid + " " + e.what(), LogLevel::Error);
    }
}

std::string getVehicleNameFromID(std::optional<int> vehicleId) {
    // A vehicle that is not found and one without a name both give an empty text, so insertRequest
    // can still write its row.
    const std::optional<devices> row = SelectDataFromSqliteDB<devices>(
        "select name from devices where id=@id limit 1", "getVehicleNameFromID", {}, {{"@id", vehicleId}});
    return row ? row->name.value_or("") : "";
}

}  // namespace QorSqliteTool
