// The earlier request queries and small writers: the custom checklist item, template objects,
// the date-based report name, the major-defect test of a stored report, the one-call request,
// the request reads and the unit look-up by licence plate.
#include <exception>
#include <stdexcept>
#include <utility>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMGroup.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "data/vehicle.h"
#include "operations/QorSqliteTool+Queries.h"
#include "operations/QorSqliteTool+Statements.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// This is SQL text spliced into the statements, not a bound value: SQLite evaluates the call when
// the row is written, whereas a bound string would be stored as these very characters.
constexpr const char* kDbNow = "datetime('now','localtime')";

// The link of a child row to its parent, stamped with the database's local time.
void addLink(StatementBatch& batch, const char* parentTable, const std::string& parentGuid, const char* childTable,
             const std::string& childGuid) {
    // The parent goes to table0/guid0 and the child to table1/guid1. The call only appends to the
    // batch; the link is written when the caller runs that batch, along with the rows it joins. It
    // starts with local_status 1, as the other rows inserted by these writers do.
    batch.add(std::string("insert into guid_rel (table0,guid0,table1,guid1,edit_dt,local_status) "
                          "values(@table0,@guid0,@table1,@guid1,") +
                  kDbNow + ",1)",
              {{"@table0", parentTable}, {"@guid0", parentGuid}, {"@table1", childTable}, {"@guid1", childGuid}});
}

// The non-empty pieces of a comma list.
std::vector<std::string> listPieces(const std::string& list) {
    // "12,,15," gives "12" and "15". An empty text or one of commas alone gives an empty vector,
    // so callers can test for "no ids" with empty(). Repeated pieces are kept.
    std::vector<std::string> pieces;
    for (std::string& piece : StringUtil::Split(list, ','))
        if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// "(@p0,@p1,...)" over the values, each bound.
std::string inList(const std::vector<std::string>& values, const std::string& prefix, SqliteParameters& parameters) {
    // Values 7 and 9 with the prefix "o" give "(@o0,@o1)" and add two entries to the parameters.
    // Entries already there stay, so several lists can share one set as long as their prefixes
    // differ; with the same prefix both would claim @o0.
    std::string text = "(";
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string name = "@" + prefix + std::to_string(i);
        text += (i ? "," : "") + name;
        parameters.emplace_back(name, values[i]);
    }
    return text + ")";
}

}  // namespace

// Adds a checklist item, its help note and the link between them as one batch, and returns whether
// that batch was written. The statements must stay in this order, because the note reads the
// item's row.
bool NewMaintenanceItem(const std::string& name, const std::string& nsc, const std::string& desc,
                        const std::string& notes, int type, int categoryid, int trailer, int custom,
                        const std::string& create_by) {
    // The item's id is taken inside its insert, and the help note finds the item by the
    // qorguid made here: an identical earlier item is never mistaken for this one.
    const std::string itemGuid = QorVar::NewGuid();
    const std::string helpGuid = QorVar::NewGuid();
    StatementBatch batch;
    // The number is one above the highest itemid: 42 after 41, and 1 in an empty table, where
    // max() yields NULL and coalesce turns it into 0.
    batch.add(std::string("insert into checklist_item (itemid,name,desc,type,nsc,categoryid,trailer,create_by,"
                          "create_dt,edit_by,edit_dt,custom,qorguid,local_status) "
                          "values((select coalesce(max(itemid),0)+1 from checklist_item),@name,@desc,@type,@nsc,"
                          "@categoryid,@trailer,@create_by,") +
                  kDbNow + ",@create_by," + kDbNow + ",@custom,@qorguid,1)",
              {{"@name", name},
               {"@desc", desc},
               {"@type", type},
               {"@nsc", nsc},
               {"@categoryid", categoryid},
               {"@trailer", trailer},
               {"@create_by", create_by},
               {"@custom", custom},
               {"@qorguid", itemGuid}});
    // An insert from a select, so the note copies the itemid that the item really received.
    // Working out max+1 again would now give a number one too high. Were the item's row absent,
    // the select would yield no row and the note would be skipped without an SQL error.
    batch.add(std::string("insert into item_help (itemid,notes,groupid,groupname,create_by,create_dt,edit_by,edit_dt,"
                          "qorguid,local_status) select itemid,@notes,-1,'Default',@create_by,") +
                  kDbNow + ",@create_by," + kDbNow + ",@qorguid,1 from checklist_item where qorguid=@itemguid",
              {{"@notes", notes}, {"@create_by", create_by}, {"@qorguid", helpGuid}, {"@itemguid", itemGuid}});
    addLink(batch, "checklist_item", itemGuid, "item_help", helpGuid);
    return updateDataToSqliteDB(batch.sql, "qor104_1", batch.params);
}

// Writes one row per object in a single batch. An empty list returns false before anything reaches
// the database, so false covers both "nothing to write" and a failed write.
bool NewTemplateObjects(const std::vector<template_object>& objects) {
    if (objects.empty()) return false;
    StatementBatch batch;
    for (const template_object& o : objects) {
        // Absent inspectionid, create_by and edit_by values are stored as empty text, not as NULL;
        // queries on these rows have to compare with ''. Each row gets a guid of its own made
        // here.
        batch.add(std::string("insert into template_object (inspectionid,templateid,itemid,create_by,edit_by,create_dt,"
                              "edit_dt,itemtype,forwardto,qorguid,local_status) values(@inspectionid,@templateid,"
                              "@itemid,@create_by,@edit_by,") +
                      kDbNow + "," + kDbNow + ",@itemtype,@forwardto,@qorguid,1)",
                  {{"@inspectionid", o.inspectionid.value_or("")},
                   {"@templateid", o.templateid},
                   {"@itemid", o.itemid},
                   {"@create_by", o.create_by.value_or("")},
                   {"@edit_by", o.edit_by.value_or("")},
                   {"@itemtype", o.itemtype},
                   {"@forwardto", o.forwardto},
                   {"@qorguid", QorVar::NewGuid()}});
    }
    return updateDataToSqliteDB(batch.sql, "NewTemplateObjects105", batch.params);
}

// Returns the next report name of the current day. Nothing is reserved: until a report with that
// name is stored, a further call on the same day can return the same name.
std::string createInspectionName() {
    const std::string day = GetCurrentDateStr("yyyyMMdd");
    const std::string first = day + "A0001";
    // An empty table needs no search. The day's first name is also the answer below when other
    // days have reports but this one has none.
    if (getCountTable("inspection_report") == 0) return first;
    // Only names of the form day + "A" + four digits count, so the number always reads.
    std::string highest;
    // max() compares text here, which agrees with the numeric order only because the matches share
    // the same day and "A" and have four digits with leading zeros. The length of 13 is 8 for the
    // day, 1 for the letter and 4 for the number.
    SelectDatasFromSqliteDB(
        "select max(inspectionname) from inspection_report where length(inspectionname)=13 and "
        "inspectionname glob @pattern",
        "qor101_1",
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            // max() over no matching rows still returns one row, holding NULL, so a successful
            // Read() alone does not mean that a name was found.
            if (reader->Read() && !reader->IsDBNull(0)) highest = reader->GetString(0);
            reader->Close();
        },
        {{"@pattern", day + "A[0-9][0-9][0-9][0-9]"}});
    if (highest.empty()) return first;
    // Positions 0 to 7 hold the day and 8 the letter, so the number starts at 9. A highest name
    // ending in A0017 gives "0017", then 17, then 18, which the padding below turns into A0018.
    const int next = ValueText::parseInt32(highest.substr(9, 4)) + 1;
    std::string digits = std::to_string(next);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return day + "A" + digits;
}

// Folds the defect types of the report's stored objects into one and tells whether the outcome is
// MAJOR. The type starts at -1 and keeps that value when the report has no rows.
bool confirmMajor(const std::string& inspectionid) {
    int type = -1;
    try {
        const std::vector<inspection_object> rows = SelectDatasFromSqliteDB<inspection_object>(
            "select itemid,dsubcodemm0,dsubcodemm1,dsubcodemm2,rsubcodemm0,rsubcodemm1,rsubcodemm2 "
            "from inspection_object where inspectionid=@inspectionid",
            "confirmMajor", {}, {{"@inspectionid", inspectionid}});
        for (const inspection_object& row : rows) {
            // Each call takes the type reached so far and returns the new one, so the value runs
            // through the three code slots and on into the next row. The D and R codes passed
            // together must come from the same slot.
            type = SubcodeMMGroup::consolidateItemType(type, row.dsubcodemm0, row.rsubcodemm0);
            type = SubcodeMMGroup::consolidateItemType(type, row.dsubcodemm1, row.rsubcodemm1);
            type = SubcodeMMGroup::consolidateItemType(type, row.dsubcodemm2, row.rsubcodemm2);
        }
    } catch (const std::exception& e) {
        // The exception stops here. The answer is then judged on the type reached before it, which
        // is still -1 when the read itself threw.
        FileTool::FileLog(std::string("confirm major") + e.what(), LogLevel::Error);
    }
    return type == ItemType::MAJOR;
}

std::string confirmMajorStr(const std::string& inspectionid) { return confirmMajor(inspectionid) ? "true" : "false"; }

// Writes a request with its objects and links as one batch. For ids "12,,15" that is five
// statements: the request, then an object and a link for each of the two items. Empty ids leave a
// request without objects.
bool createMaintenaceRequest(const std::string& inspname, const std::string& inspid, const std::string& vehicleid,
                             const std::string& vehiclename, const std::string& templateid,
                             const std::string& itemtype, const std::string& ids, const std::string& create_by) {
    try {
        // Both keys are made before the batch because the children need them: the objects store
        // requestid, while the links in guid_rel store the guid.
        const std::string requestid = QorVar::getRuleNumStrByAccount(create_by);
        const std::string requestGuid = QorVar::NewGuid();
        StatementBatch batch;
        // The work order is the inspection name behind a "w". The status starts at 0, which is
        // within the range below 6 that getRequestOpenItemInspobjs accepts.
        batch.add(std::string("insert into maintenance_request (requestid,workorder,vehicleid,vehiclename,inspectionid,"
                              "templateid,create_by,create_dt,edit_by,edit_dt,itemtype,reqtype,status,local_status,"
                              "qorguid) values(@requestid,@workorder,@vehicleid,@vehiclename,@inspectionid,"
                              "@templateid,@create_by,") +
                      kDbNow + ",@create_by," + kDbNow + ",@itemtype,0,0,1,@qorguid)",
                  {{"@requestid", requestid},
                   {"@workorder", "w" + inspname},
                   {"@vehicleid", vehicleid},
                   {"@vehiclename", vehiclename},
                   {"@inspectionid", inspid},
                   {"@templateid", templateid},
                   {"@create_by", create_by},
                   {"@itemtype", itemtype},
                   {"@qorguid", requestGuid}});
        for (const std::string& itemid : listPieces(ids)) {
            // The guid is kept in a variable because it is used twice, in the object's row and as
            // the child end of its link.
            const std::string objectGuid = QorVar::NewGuid();
            batch.add(std::string("insert into request_object (reqobjectid,requestid,itemid,create_by,create_dt,"
                                  "edit_by,edit_dt,local_status,qorguid) values(@reqobjectid,@requestid,@itemid,"
                                  "@create_by,") +
                          kDbNow + ",@create_by," + kDbNow + ",1,@qorguid)",
                      {{"@reqobjectid", QorVar::getRuleNumStrByAccount(create_by)},
                       {"@requestid", requestid},
                       {"@itemid", itemid},
                       {"@create_by", create_by},
                       {"@qorguid", objectGuid}});
            addLink(batch, "maintenance_request", requestGuid, "request_object", objectGuid);
        }
        return updateDataToSqliteDB(batch.sql, "qor105_1", batch.params);
    } catch (const std::exception& e) {
        // This also catches what the number and guid calls throw, so callers see false for an
        // exception as well as for a failed write.
        FileTool::FileLog(std::string("qor105_1 the request was not written: ") + e.what(), LogLevel::Error);
        return false;
    }
}

std::vector<inspection_objectEx> getRequestOpenItemInspobjs(const std::string& vehicleid,
                                                            const std::string& templateid) {
    if (vehicleid.empty()) return {};
    // The inner joins drop request objects whose request or inspection object is not found. Two
    // open request objects on the same inspection object give two entries, told apart by
    // reqobjectid. The two aliased columns supply what io.* lacks.
    return SelectDatasFromSqliteDB<inspection_objectEx>(
        "select io.*, ro.reqobjectid as reqobjectid, ro.requestid as requestid from request_object ro "
        "join maintenance_request mr on mr.requestid=ro.requestid "
        "join inspection_object io on io.inspobjectid=ro.inspobjectid "
        "where ro.delete_dt is null and ro.status=0 and mr.delete_dt is null and mr.vehicleid=@vehicleid and "
        "mr.status<6 and io.templateid=@templateid",
        "getRequestOpenItemIds", {}, {{"@vehicleid", vehicleid}, {"@templateid", templateid}});
}

std::string GetRequestNumByInspObjIds(const std::string& inspobjectidstr, const std::string& itemidstr) {
    const std::vector<std::string> objects = listPieces(inspobjectidstr);
    const std::vector<std::string> items = listPieces(itemidstr);
    // With either list empty there is nothing to match, and returning here also avoids building an
    // empty "in ()".
    if (objects.empty() || items.empty()) return "";
    SqliteParameters parameters;
    // The lists are matched independently, not as pairs: objects "5,6" with items "1,2" also
    // accept object 5 with item 2. C++ does not fix which inList call runs first; that is harmless
    // since values are tied to their names and the prefixes keep @o0 and @i0 apart.
    const std::string sql =
        "select distinct mr.requestnum from maintenance_request mr join request_object ro on ro.requestid=mr.requestid "
        "where ro.inspobjectid in " +
        inList(objects, "o", parameters) + " and ro.itemid in " + inList(items, "i", parameters);
    std::string numbers;
    SelectDatasFromSqliteDB(
        sql, "GetRequestNumByInspObjIds",
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            while (reader->Read()) {
                // A request without a number adds nothing, so the result has no empty piece
                // between commas.
                if (reader->IsDBNull(0)) continue;
                numbers += (numbers.empty() ? "" : ",") + reader->GetString(0);
            }
            reader->Close();
        },
        parameters);
    return numbers;
}

std::vector<request_objectEx> getOpenAndCloseNotedRequestItems(std::optional<int> vehicleid,
                                                               std::optional<int> mitemid,
                                                               std::optional<int> templateid) {
    // The order of these checks matters: without a vehicle the result is empty even if the
    // template is missing too, and only a given vehicle makes a missing template an error.
    if (!vehicleid) return {};
    if (!templateid) throw std::invalid_argument("getOpenAndCloseNotedRequestItems: no template was given");
    // The empty dsubcodemm0 and nsc0 columns are placeholders that the loop fills in. The template
    // does not narrow this query; it is used only when the item's codes are loaded.
    std::vector<request_objectEx> rows = SelectDatasFromSqliteDB<request_objectEx>(
        "select ro.reqobjectid as reqobjectid, ro.status as status, ro.requestid as requestid, ro.itemid as itemid, "
        "ro.rsubcodemm0 as rsubcodemm0, ro.create_by as create_by, ro.create_dt as create_dt, '' as dsubcodemm0, "
        "'' as nsc0 from request_object ro join maintenance_request mr on mr.requestid=ro.requestid "
        "where mr.vehicleid=@vehicleid and ro.itemid=@itemid and ro.delete_dt is null and ro.status in (0,3)",
        "getOpenAndCloseNotedRequestItems", {}, {{"@vehicleid", vehicleid}, {"@itemid", mitemid}});
    for (request_objectEx& row : rows) {
        // One undated row ends the whole call, so the caller gets no partial list. The date is
        // needed to derive the D code from the R code below.
        if (!row.create_dt)
            throw std::invalid_argument("getOpenAndCloseNotedRequestItems: request object " +
                                        row.reqobjectid.value_or("") + " has no create_dt");
        const std::string dated = SubcodeMM::convertQORDtToMMDt(row.create_dt->format("yyyyMMddHHmmss"));
        SubcodeMMGroup group;
        // Load, merge, then read: the group first holds the item's own codes, then takes in the
        // code derived from the row's R code. Both values stored in the row come from the merged
        // group.
        group.loadFromItemID(row.itemid, ItemUseType::DEFECT, templateid);
        group.mergeDsubcode(SubcodeMMGroup(SubcodeMMGroup::getDsubcodeFromR(row.rsubcodemm0, dated), ItemUseType::DEFECT),
                            false);
        row.dsubcodemm0 = group.getDsubcodemm();
        row.nsc0 = group.getNSCFromD(getNSCFromChecklistItemID(row.itemid));
    }
    return rows;
}

// Returns empty text both when no row matches and when the matching row has no reqobjectid.
// Without an "order by", SQLite is free to choose which of several matches is returned.
std::string getRequestObjectID(const std::string& inspobjectid) {
    const std::optional<request_object> row = SelectDataFromSqliteDB<request_object>(
        "select ro.reqobjectid as reqobjectid from request_object ro where ro.inspobjectid=@inspobjectid and "
        "ro.status=0 and exists (select 1 from maintenance_request mr where mr.requestid=ro.requestid) limit 1",
        "getRequestObjectID", {}, {{"@inspobjectid", inspobjectid}});
    return row ? row->reqobjectid.value_or("") : "";
}

request_object getrequestobject(const std::string& requestid, const std::string& itemid) {
    std::optional<request_object> row = SelectDataFromSqliteDB<request_object>(
        "select * from request_object where delete_dt is null and requestid=@requestid and itemid=@itemid limit 1",
        "getrequestobject", {}, {{"@requestid", requestid}, {"@itemid", itemid}});
    // No match gives a default-constructed object instead of an error, so callers have to look at
    // its fields to tell whether anything was found.
    return row ? std::move(*row) : request_object();
}

// The plate is compared with tractorlic among vehicles not marked deleted. An empty plate and an
// unknown one both give -1, not an empty optional, so has_value() does not tell whether a vehicle
// was found.
std::optional<int> getTrailerIDFromLicense(const std::string& license) {
    if (license.empty()) return -1;
    const std::optional<vehicle> row = SelectDataFromSqliteDB<vehicle>(
        "select vehicleid from vehicle where delete_dt is null and tractorlic=@license limit 1",
        "getTrailerIDFromLicense", {}, {{"@license", license}});
    if (!row) return -1;
    return row->vehicleid;
}

}  // namespace QorSqliteTool
