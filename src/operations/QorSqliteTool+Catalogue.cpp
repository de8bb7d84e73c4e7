// The checklist catalogue: categories and items to add, help texts per department with the
// "Default" ones behind them, the trip help list of a report, sub-code lists with their types
// from the unit's templates, the item defect panel's entries and the major/minor decision.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/StringUtil.h"
#include "data/SubcodeMMGroup.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "data/item_help.h"
#include "data/template_object.h"
#include "operations/QorSqliteTool+Queries.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Empty parts are kept and the result has at least one element: "" gives one empty part, "5;"
// gives "5" and "", and "a,,b" gives three parts. Callers can therefore read the first field
// without a size check, but have to deal with empty parts themselves.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Turns the parser's exception into an empty result, so each caller chooses what an unreadable
// number means: initMaintenanceItems binds it as text, getItemTypeByID stops, getTypeforItem moves
// on to the next entry.
std::optional<int64_t> readInt64(std::string_view text) {
    try {
        return ValueText::parseInt64(StringUtil::Trimmed(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "@p0,@p1,..." for the ids, each a parameter of its own.
std::string bindInts(const std::vector<int>& ids, SqliteParameters& parameters) {
    // For the ids 7 and 9 the result is "@item0,@item1", and parameters gains @item0 = 7 and
    // @item1 = 9. Names and values are built in the same pass so that they cannot drift apart.
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string name = "@item" + std::to_string(i);
        if (i) names += ",";
        names += name;
        parameters.emplace_back(name, ids[i]);
    }
    return names;
}

// The help rows of the item for the unit's department, else the "Default" ones.
std::vector<item_help> helpRows(std::optional<int> itemid, std::optional<int> vehicleid, const std::string& tag1,
                                const std::string& tag2) {
    // A unit without a department row and a department without a name both leave the first help
    // query out and lead straight to the "Default" one.
    const std::optional<department> unitDepartment = SelectDataFromSqliteDB<department>(
        "select name from v_vehicledepartment where vehicleid = @vehicleid limit 1", tag1, {},
        {{"@vehicleid", vehicleid}});
    constexpr const char* kHelp =
        "select notes, groupname from item_help where delete_dt is null and itemid = @itemid "
        "and groupname = @groupname";
    // The fallback is all or nothing: a single row for the department, even one with empty notes,
    // keeps the "Default" rows out. The two groups are never mixed.
    std::vector<item_help> rows;
    if (unitDepartment && unitDepartment->name)
        rows = SelectDatasFromSqliteDB<item_help>(kHelp, tag1, {},
                                                  {{"@itemid", itemid}, {"@groupname", *unitDepartment->name}});
    if (rows.empty())
        rows = SelectDatasFromSqliteDB<item_help>(kHelp, tag2, {},
                                                  {{"@itemid", itemid}, {"@groupname", std::string("Default")}});
    return rows;
}

// The help notes onto the row: each non-empty note followed by the separator (the last one
// dropped unless keepLast), and the group of the last help row as categoryname.
void putHelp(triphelp& row, const std::vector<item_help>& help, const std::string& separator, bool keepLast) {
    // With notes "A" and "B", the separator "\r\n" and keepLast false the row gets "A\r\nB"; with
    // "<br/>" and keepLast true it gets "A<br/>B<br/>".
    std::string notes;
    for (const item_help& h : help)
        if (h.notes && !h.notes->empty()) notes += *h.notes + separator;
    // Non-empty text ends with a separator at this point, so cutting its length removes exactly
    // that one. The emptiness test is needed because 0 minus the separator's length would wrap
    // around to a huge position and make erase throw.
    if (!keepLast && !notes.empty()) notes.erase(notes.size() - separator.size());
    row.notes = notes;
    // Without help rows categoryname keeps what the query selected: the category's name in
    // getItemHelpList, an empty text in the trip list.
    if (!help.empty()) row.categoryname = help.back().groupname;
}

}  // namespace

// ---- Catalogue for adding items -----------------------------------------------------------------

std::vector<department> getItemsGroup() {
    return SelectDatasFromSqliteDB<department>("select * from department where delete_dt is null", "getItemsGroup");
}

// The subquery looks at live items, so a category drops out of the choices once its last item is
// marked deleted.
std::vector<checklist_item_category> initItemCategory() {
    return SelectDatasFromSqliteDB<checklist_item_category>(
        "select * from checklist_item_category where id in "
        "(select categoryid from checklist_item where delete_dt is null) order by name asc",
        "qor102");
}

// Both filters are optional and independent, and each adds its SQL and its parameters together.
// Category 3 with the list "5, 8," ends in "and c.categoryid = @categoryid and c.itemid not in
// (@leaveout0,@leaveout1)".
std::vector<checklist_item> initMaintenanceItems(std::optional<int> categoryid, const std::string& itemids) {
    SqliteParameters parameters;
    // The category name comes from a scalar subquery, not a join, so an item whose category row is
    // missing still appears, with a null categoryname.
    std::string sql =
        "select c.*, (select cc.name from checklist_item_category cc where cc.id = c.categoryid limit 1) "
        "as categoryname from checklist_item c where c.delete_dt is null";
    if (categoryid) {
        sql += " and c.categoryid = @categoryid";
        parameters.emplace_back("@categoryid", categoryid);
    }
    std::string names;
    size_t index = 0;
    for (const std::string& id : split(itemids, ',')) {
        const std::string_view element = StringUtil::Trimmed(id);
        if (element.empty()) continue;
        // The index moves on after the blank test, so skipped elements leave no gap in the
        // parameter names.
        const std::string name = "@leaveout" + std::to_string(index++);
        names += (names.empty() ? "" : ",") + name;
        // Numbers are bound as integers to compare with the item ids as such. Any other text is
        // bound as it stands, so it stays a value and cannot become part of the SQL.
        if (const auto number = readInt64(element)) parameters.emplace_back(name, *number);
        else parameters.emplace_back(name, std::string(element));
    }
    // An empty or blank list yields no names, and the clause is left out: nothing is excluded.
    if (!names.empty()) sql += " and c.itemid not in (" + names + ")";
    return SelectDatasFromSqliteDB<checklist_item>(sql, "qor103", {}, parameters);
}

// ---- Item types and sub-codes ---------------------------------------------------------------------

std::string getItemTypeByID(std::optional<int> itemid, std::optional<int> vehicleid,
                            std::vector<checklist_item_subcodesEx>* subcodes) {
    // One query serves both modes, and the subcodes pointer picks between them: null asks for the
    // item's type word, a list asks for its types to be filled in place.
    const std::optional<template_object> first = SelectDataFromSqliteDB<template_object>(
        "select t.itemid as itemid, t.itemtype as itemtype, t.subcodemm as subcodemm from template_object t "
        "where t.delete_dt is null and t.itemid = @itemid and t.templateid in "
        "(select vt.templateid from vehicle_template vt where vt.vehicleid = @vehicleid) limit 1",
        "getItemTypeByID0", {}, {{"@itemid", itemid}, {"@vehicleid", vehicleid}});
    // When no template of the unit has the item, a list passed in is left as it came.
    if (!first) return "";
    if (!subcodes) return ItemType::returnString(first->itemtype);
    // Each override is "subcodeid|type"; an unreadable one ends the pass, keeping what was set.
    for (const std::string& entry : split(first->subcodemm.value_or(""), ';')) {
        // Empty entries are skipped before the readability test, because a closing ';' or an
        // absent subcodemm produces one and it must not count as unreadable.
        if (entry.empty()) continue;
        const std::vector<std::string> fields = split(entry, '|');
        const std::optional<int64_t> id = readInt64(fields[0]);
        const std::optional<int64_t> type = fields.size() > 1 ? readInt64(fields[1]) : std::nullopt;
        // "12|1;x|2;15|1" sets sub-code 12 to type 1 and stops at "x", so 15 keeps the type it
        // had.
        if (!id || !type) break;
        // The whole list is scanned for each override, so every row with that id gets the type. An
        // id that is not in the list has no effect, and a later override of the same id replaces
        // an earlier one.
        for (auto& subcode : *subcodes)
            if (subcode.subcodeid && *subcode.subcodeid == *id) subcode.itemtype = static_cast<int>(*type);
    }
    return "";
}

// Rows are ordered by code across all the items, not grouped by item, so a caller passing several
// ids has to use itemid to tell them apart.
std::vector<checklist_item_subcodesEx> getItemSubcodesList(const std::vector<int>& itemids) {
    if (itemids.empty()) return {};
    SqliteParameters parameters;
    const std::string names = bindInts(itemids, parameters);
    return SelectDatasFromSqliteDB<checklist_item_subcodesEx>(
        "select subcodeid, subcode, name, itemid from checklist_item_subcodes where delete_dt is null "
        "and itemid in (" +
            names + ") order by subcode",
        "getItemSubcodesList", {}, parameters);
}

// An absent id gives an empty list, not the sub-codes of all items.
std::vector<checklist_item_subcodesEx> getItemSubcodesList(std::optional<int> itemid) {
    if (!itemid) return {};
    return getItemSubcodesList(std::vector<int>{*itemid});
}

std::vector<checklist_item_subcodesEx> getItemSubcodesList(std::optional<int> itemid, std::optional<int> vehicleid) {
    std::vector<checklist_item_subcodesEx> subcodes = getItemSubcodesList(itemid);
    for (auto& subcode : subcodes) {
        // Types are cleared first because getItemTypeByID touches just the sub-codes that have an
        // override; the others leave here without a type.
        subcode.itemtype.reset();
        subcode.itemid = itemid;
    }
    // In list mode the answer is "" and carries nothing; the result arrives through the pointer.
    getItemTypeByID(itemid, vehicleid, &subcodes);
    return subcodes;
}

// The vehicle id has no effect here: the template types that the overload for one item and a unit
// fills in are not looked up.
std::vector<checklist_item_subcodesEx> getItemSubcodesList1(const std::vector<int>& itemids,
                                                            std::optional<int> /*vehicleid*/) {
    return getItemSubcodesList(itemids);
}

std::vector<SubcodeMM> getItemSelSubcodes(const std::string& inspectionid, const std::optional<std::string>& dsubcodemm,
                                          const std::optional<std::string>& rsubcodemm, int useType,
                                          std::optional<int> itemid, std::optional<int> templateid) {
    try {
        // Thrown inside the try, so a missing id takes the same path as every other failure:
        // logged, then an empty list.
        if (!itemid) throw std::invalid_argument("no item id");
        // Marks saved before the item row's last save are locked.
        std::string lockDate;
        const std::vector<inspection_object> rows = getInspectionItem(inspectionid, itemid);
        if (!rows.empty()) {
            // A row without a save time stops the call, since its marks could not be divided into
            // locked and open ones.
            if (!rows.front().edit_dt) throw std::invalid_argument("the item row has no edit_dt");
            // The save time is first written as 14 digits, 2024-03-05 14:07:09 as
            // "20240305140709", and then converted to the form the lock date is passed in.
            lockDate = SubcodeMM::convertQORDtToMMDt(rows.front().edit_dt->format("yyyyMMddHHmmss"));
        }
        SubcodeMMGroup group;
        if (useType == ItemUseType::DEFECT) {
            // The catalogue entries are loaded first, the current defect text is merged onto them,
            // and the lock date is set last.
            group.loadSubcodeFromItemID(itemid, ItemUseType::DEFECT, templateid);
            group.mergeDsubcode(SubcodeMMGroup(dsubcodemm, ItemUseType::DEFECT), false);
            group.setDisableBeforeDate(lockDate);
        } else if (useType == ItemUseType::REPAIR) {
            // Repairs are prepared in a group of their own, in the same order of load, merge and
            // lock. The panel's group is then derived from it and the defect text, so the defects
            // have a say in what can be repaired.
            SubcodeMMGroup repairs;
            repairs.loadSubcodeFromItemID(itemid, ItemUseType::REPAIR, templateid);
            repairs.mergeRsubcode(SubcodeMMGroup(rsubcodemm, ItemUseType::REPAIR), false, false);
            repairs.setDisableBeforeDate(lockDate);
            group = repairs.getGroupBasedOnDlist(dsubcodemm);
        } else {
            throw std::invalid_argument("unknown use " + std::to_string(useType));
        }
        // The array may be absent and its entries may be null. The others are copied by value, so
        // the result does not depend on the group, which ends with this block.
        std::vector<SubcodeMM> entries;
        if (group.subcodeArray)
            for (const auto& entry : *group.subcodeArray)
                if (entry) entries.push_back(*entry);
        return entries;
    } catch (const std::exception& e) {
        // The caller cannot tell an error from a panel without entries by the return value; the
        // log is where they differ.
        FileTool::FileLog(std::string("getItemSelSubcodes") + e.what(), LogLevel::Error);
        return {};
    }
}

// Entries read "id|checked|type". "12|1|0;15|1|1" is MAJOR through 15, while "12|1|0;15|0|1" is
// MINOR because 15 is not checked. One checked major entry outweighs any number of minor ones.
int getTypeforItem(const std::optional<std::string>& dsubcodemm, std::optional<int> /*previousType*/) {
    if (!dsubcodemm || dsubcodemm->empty()) return ItemType::MINOR;
    std::string_view text = *dsubcodemm;
    // Reading the last character relies on the empty text having been answered above.
    if (text.back() == ';') text.remove_suffix(1);
    for (const std::string& entry : split(text, ';')) {
        const std::vector<std::string> fields = split(entry, '|');
        if (fields.size() < 3) continue;
        const auto id = readInt64(fields[0]);
        const auto checked = readInt64(fields[1]);
        const auto type = readInt64(fields[2]);
        // The id must be numeric for the entry to count, although its value plays no part in the
        // decision.
        if (!id || !checked || !type) continue;
        if (*checked == 1 && *type == ItemType::MAJOR) return ItemType::MAJOR;
    }
    return ItemType::MINOR;
}

// ---- Help texts -------------------------------------------------------------------------------------

std::vector<triphelp> getItemHelpList(std::optional<int> itemid, std::optional<int> vehicleid) {
    // The inner join leaves out an item without a category row. The empty itemtype and notes are
    // placeholders that the loop below fills.
    std::vector<triphelp> rows = SelectDatasFromSqliteDB<triphelp>(
        "select c.itemid as itemid, c.name as name, c.categoryid as categoryid, c.nsc as nsc, "
        "c.create_by as create_by, c.create_dt as create_dt, cc.name as categoryname, '' as itemtype, '' as notes "
        "from checklist_item c join checklist_item_category cc on cc.id = c.categoryid "
        "where c.itemid = @itemid order by c.itemid",
        "getItemHelpList0", {}, {{"@itemid", itemid}});
    for (auto& row : rows) {
        putHelp(row, helpRows(row.itemid, vehicleid, "getItemHelpList1", "getItemHelpList2"), "\r\n", false);
        // The null list asks getItemTypeByID for the type word.
        row.itemtype = getItemTypeByID(row.itemid, vehicleid, nullptr);
    }
    return rows;
}

int getItemHelpListAll(std::vector<triphelp>& list, const std::string& inspectionid, std::optional<int> vehicleid,
                       int unitIndex) {
    try {
        // The index becomes part of column names, which cannot be bound as parameters, so it is
        // checked before any SQL is built. Index 1 reads driver1 and repairer1: found by the
        // driver and not yet repaired.
        if (unitIndex < 0 || unitIndex > 2) throw std::invalid_argument("unit index " + std::to_string(unitIndex));
        // Column names come from this fixed set only.
        const std::string n = std::to_string(unitIndex);
        // Distinct covers the creator and creation time too, so an item recorded twice with
        // different stamps gives two rows.
        std::vector<triphelp> rows = SelectDatasFromSqliteDB<triphelp>(
            "select distinct c.itemid as itemid, c.name as name, o.create_by as create_by, o.create_dt as create_dt, "
            "-1 as categoryid, '' as notes, '' as nsc, '' as categoryname, '' as notetypename, '' as itemtype "
            "from inspection_object o join checklist_item c on c.itemid = o.itemid "
            "where o.delete_dt is null and o.inspectionid = @inspectionid and o.driver" +
                n + " = 1 and o.repairer" + n + " = 0 order by c.itemid",
            "getItemHelpListAll", {}, {{"@inspectionid", inspectionid}});
        for (auto& row : rows) {
            putHelp(row, helpRows(row.itemid, vehicleid, "getItemHelpListAll", "getItemHelpListAll"), "<br/>", true);
            // Rows are appended one by one, so a failure part way answers 0 but leaves the earlier
            // rows in the list.
            list.push_back(std::move(row));
        }
        return 1;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("getItemHelpListAll: ") + e.what(), LogLevel::Error);
        return 0;
    }
}

std::vector<triphelp> getItemHelpListAll(std::optional<int> vehicleid, const std::string& inspectionid) {
    std::vector<triphelp> list;
    const std::optional<int64_t> report = readInt64(inspectionid);
    if (!report || *report < 0) return list;
    const std::optional<inspection_report> units = SelectDataFromSqliteDB<inspection_report>(
        "select trailer1id, trailer2id from inspection_report where inspectionid = @inspectionid limit 1",
        "getItemHelpListAll", {}, {{"@inspectionid", inspectionid}});
    // The result is ignored on purpose of keeping the units independent: when one unit fails, the
    // rows of the others still reach the caller. This call also runs when the report row was not
    // found.
    getItemHelpListAll(list, inspectionid, vehicleid, 0);
    // Reports write -1 for a trailer they do not have.
    if (units && units->trailer1id.value_or(0) > 0) getItemHelpListAll(list, inspectionid, units->trailer1id, 1);
    // Each trailer passes its own id, so its help texts follow the trailer's department and not
    // that of the towing unit.
    if (units && units->trailer2id.value_or(0) > 0) getItemHelpListAll(list, inspectionid, units->trailer2id, 2);
    return list;
}

}  // namespace QorSqliteTool
