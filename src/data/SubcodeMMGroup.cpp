/*
 * Holds a list of sub-code marks and converts it from and to two stored texts, with entries
 * separated by ";": defects as id|checked|type|date and repairs as id|status|type|repairer|date.
 * Lists come from such texts or from the database, are then merged by id or marked, and are
 * written back by writers that keep only entries of their own useType, so useType has to be right
 * before writing. A missing list is not the same as an empty one: the database loaders leave it
 * missing when they find no rows. Entries are shared pointers, and the append operations share
 * them between groups, while addobject copies.
 */
#include "data/SubcodeMMGroup.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/ReqObjStatus.h"
#include "data/ValueText.h"
#include "data/checklist_itemEx2.h"
#include "data/checklist_item_subcodes.h"
#include "data/template_object.h"

namespace {

// Fourteen digits do not fit into 32 bits, which is why dates are handled as int64_t.
constexpr std::string_view kCompactFormat = "yyyyMMddHHmmss";
// Marks dated at or before this moment predate the app's sub-code texts and never count as
// the latest repair or action.
constexpr std::string_view kBaseDate = "20200101000000";

// The pieces between separators, empty ones included ("a;;b" has three).
std::vector<std::string_view> split(std::string_view text, char separator) {
    // The pieces are views into the given text, which has to stay alive and unchanged while they
    // are used.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// An id or type field: empty reads as 0; anything else must be a whole number.
int32_t readIntField(std::string_view field) {
    // A malformed field throws from here and ends the reading of the whole text, unlike
    // tryReadInt, which turns the failure into an absent value.
    if (field.empty()) return 0;
    return ValueText::parseInt32(field);
}

std::optional<int32_t> tryReadInt(std::string_view field) {
    try {
        return ValueText::parseInt32(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

SubcodeMM readDefectEntry(const std::vector<std::string_view>& fields) {
    // Needs at least two fields, which readText checks. "7|1|3|20210304050607" gives id 7,
    // checked, type 3 and that date. A text without the third field keeps the default type, and
    // code and name stay empty because the text does not carry them.
    SubcodeMM entry;
    entry.id = readIntField(fields[0]);
    // Only the exact "1" marks a defect: that is all the writers ever put there.
    entry.isChk = fields[1] == "1";
    if (fields.size() > 2) entry.mmType = readIntField(fields[2]);
    if (fields.size() > 3) entry.actionDate = std::string(fields[3]);
    entry.useType = ItemUseType::DEFECT;
    return entry;
}

SubcodeMM readRepairEntry(const std::vector<std::string_view>& fields) {
    SubcodeMM entry;
    entry.id = readIntField(fields[0]);
    // An unreadable status is an open repair, not a broken text: the rest is still read.
    entry.status = tryReadInt(fields[1]).value_or(0);
    // The check mark is not stored in a repair text; it is derived from the status. The repairer
    // comes before the date, so the date sits one field later than in a defect text.
    entry.isChk = ReqObjStatus::isRepaire(entry.status);
    if (fields.size() > 2) entry.mmType = readIntField(fields[2]);
    if (fields.size() > 3) entry.repairer = std::string(fields[3]);
    if (fields.size() > 4) entry.actionDate = std::string(fields[4]);
    entry.useType = ItemUseType::REPAIR;
    return entry;
}

// The entries of a stored text; throws on a malformed id or type field, giving nothing.
std::vector<SubcodeMMGroup::Entry> readText(const std::optional<std::string>& text, int useType) {
    std::vector<SubcodeMMGroup::Entry> entries;
    if (!text || text->empty()) return entries;
    for (std::string_view piece : split(*text, ';')) {
        const auto fields = split(piece, '|');
        // Drops the empty pieces that doubled or trailing separators leave: "7|1;;8|0;" gives two
        // entries.
        if (fields.size() < 2) continue;
        entries.push_back(std::make_shared<SubcodeMM>(useType == ItemUseType::REPAIR ? readRepairEntry(fields)
                                                                                   : readDefectEntry(fields)));
    }
    return entries;
}

std::string nowCompact() { return DateTime::now().format(kCompactFormat); }

std::string dateOrNow(const std::string& actionDate, const std::string& now) {
    return actionDate.empty() ? now : actionDate;
}

// Item type ranking of a group: MAJOR over MINOR, otherwise the last type seen.
class TypeRanking {
public:
    void consider(int type) {
        if (type == ItemType::MAJOR) major_ = true;
        else if (type == ItemType::MINOR) minor_ = true;
        // Recorded for every type, but result() falls back on it only when neither MAJOR nor MINOR
        // was seen.
        last_ = type;
    }
    int result() const {
        if (major_) return ItemType::MAJOR;
        if (minor_) return ItemType::MINOR;
        return last_;
    }

private:
    bool major_ = false;
    bool minor_ = false;
    // Remains -1 when no entry was considered, the same "no type" value that foldTypes returns.
    int last_ = -1;
};

// Folding of report types: MAJOR over MINOR over MAINTENANCE, anything else is no type.
int foldTypes(std::initializer_list<int> types) {
    const auto has = [&](int t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    if (has(ItemType::MAJOR)) return ItemType::MAJOR;
    if (has(ItemType::MINOR)) return ItemType::MINOR;
    if (has(ItemType::MAINTENANCE)) return ItemType::MAINTENANCE;
    return -1;
}

void checkIndex(int index) {
    // Only a negative index is an error here. Callers deal with an index past the end themselves.
    if (index < 0) throw std::out_of_range("sub-code index " + std::to_string(index) + " is negative");
}

}  // namespace

// ---- Construction and loading ---------------------------------------------------------------

SubcodeMMGroup::SubcodeMMGroup() : subcodeArray(std::in_place) {}

// The list exists from the start, so a useType other than the two leaves an empty group, not a
// missing list. getDsubcodeFromR and getRsubcodeFromD rely on this when they go through the list
// without a test. A malformed text makes the constructor throw.
SubcodeMMGroup::SubcodeMMGroup(const std::optional<std::string>& text, int useType) : subcodeArray(std::in_place) {
    if (useType == ItemUseType::DEFECT) loadFromDsubcodemm(text);
    else if (useType == ItemUseType::REPAIR) loadFromRsubcodemm(text);
}

void SubcodeMMGroup::loadFromDsubcodemm(const std::optional<std::string>& text) {
    // Emptied before reading: if readText throws, the group is left empty instead of keeping its
    // former entries.
    subcodeArray.emplace();
    *subcodeArray = readText(text, ItemUseType::DEFECT);
}

void SubcodeMMGroup::loadFromRsubcodemm(const std::optional<std::string>& text) {
    // Same order as for defects, so a failed read does not leave old repairs behind.
    subcodeArray.emplace();
    *subcodeArray = readText(text, ItemUseType::REPAIR);
}

bool SubcodeMMGroup::loadSubcodeFromItemID(std::optional<int32_t> itemid, int useType,
                                           std::optional<int32_t> templateid) {
    // Dropped before the queries, so an item without sub-codes ends with a missing list and a
    // result of true.
    subcodeArray.reset();
    try {
        // Type by sub-code id as the template sets it; it stays empty when no template is given.
        std::map<int32_t, int32_t> templateTypes;
        if (templateid) {
            const auto rows = QorSqliteTool::SelectDatasFromSqliteDB<template_object>(
                "select * from template_object where templateid=@templateid and itemid=@itemid and delete_dt is null",
                "loadSubcodeFromItemID0", {}, {{"@templateid", templateid}, {"@itemid", itemid}});
            for (const auto& row : rows) {
                if (!row.subcodemm || row.subcodemm->empty()) continue;
                for (std::string_view piece : split(*row.subcodemm, ';')) {
                    const auto fields = split(piece, '|');
                    if (fields.size() < 2) continue;
                    // A template text holds id|type pairs, so the type is the second field, not
                    // the third as in stored marks: "12|3;15|1" maps 12 to 3 and 15 to 1. The map
                    // spans all rows of the query.
                    const int32_t id = ValueText::parseInt32(fields[0]);
                    const int32_t type = ValueText::parseInt32(fields[1]);
                    // Two types for one sub-code: the template is inconsistent, so none of it is used.
                    if (!templateTypes.emplace(id, type).second)
                        throw std::runtime_error("the template gives sub-code " + std::to_string(id) +
                                                 " more than one type");
                }
            }
        }
        const auto subcodes = QorSqliteTool::SelectDatasFromSqliteDB<checklist_item_subcodes>(
            "select * from checklist_item_subcodes where itemid=@itemid and delete_dt is null", "loadSubcodeFromItemID",
            {}, {{"@itemid", itemid}});
        if (!subcodes.empty()) {
            subcodeArray.emplace();
            for (const auto& row : subcodes) {
                if (!row.subcodeid) throw std::runtime_error("a sub-code of the item has no subcodeid");
                // The default type is required even where the template overrides it, because this
                // test comes before the lookup.
                if (!row.defaultmm)
                    throw std::runtime_error("sub-code " + std::to_string(*row.subcodeid) + " has no defaultmm");
                const auto overridden = templateTypes.find(*row.subcodeid);
                // The template wins over the sub-code's own default: with a default of 1 and a
                // template type of 3, the entry gets 3.
                const int32_t type = overridden != templateTypes.end() ? overridden->second : *row.defaultmm;
                // New entries are unchecked and have no date. If one is written while still
                // undated, the writer fills in the current time.
                subcodeArray->push_back(std::make_shared<SubcodeMM>(*row.subcodeid, row.subcode.value_or(""),
                                                                    row.name.value_or(""), type, false, false, useType,
                                                                    "", ""));
            }
        }
        // Success means that the queries and rows could be read, not that sub-codes were found;
        // getSize() tells that.
        return true;
    } catch (const std::exception& e) {
        // Exceptions end here: the caller sees only false, and the reason goes to the log.
        FileTool::FileLog(std::string("loadSubCodeFromItemID") + e.what(), VarnuEnum::LogLevel::Error);
        return false;
    }
}

bool SubcodeMMGroup::loadFromItemIDForNonSubcode(std::optional<int32_t> itemid, int useType,
                                                 std::optional<int32_t> templateid) {
    subcodeArray.reset();
    try {
        std::vector<checklist_itemEx2> items;
        // With a template, its conditions are in the ON part of the left join. An item outside the
        // template therefore still comes back, with toitemtype absent; in the WHERE part they
        // would remove it.
        if (templateid) {
            // A deleted template row no longer puts the item in the template, so it gives no type.
            items = QorSqliteTool::SelectDatasFromSqliteDB<checklist_itemEx2>(
                "select checklist_item.*, template_object.itemtype as toitemtype from checklist_item "
                "left join template_object on template_object.itemid=checklist_item.itemid "
                "and template_object.templateid=@templateid and template_object.delete_dt is null "
                "where checklist_item.itemid=@itemid and checklist_item.delete_dt is null",
                "loadFromItemIDForNonSubcode", {}, {{"@templateid", templateid}, {"@itemid", itemid}});
        } else {
            items = QorSqliteTool::SelectDatasFromSqliteDB<checklist_itemEx2>(
                "select * from checklist_item where itemid=@itemid and delete_dt is null",
                "loadFromItemIDForNonSubcode", {}, {{"@itemid", itemid}});
        }
        // An item that is not found is no failure: the list stays missing and the result is true.
        if (items.empty()) return true;
        subcodeArray.emplace();
        for (const auto& item : items) {
            // The type is taken from the template, else from the item's default, else it is MINOR.
            const int32_t type = item.toitemtype.value_or(item.itemtype_def.value_or(ItemType::MINOR));
            // Id 0 marks an entry that represents the item itself and not a sub-code. hasSubCodes
            // and getNSCFromD test for this id.
            subcodeArray->push_back(
                std::make_shared<SubcodeMM>(0, "0", item.name.value_or(""), type, false, false, useType, "", ""));
        }
        return true;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("loadFromItemIDForNonSubcode") + e.what(), VarnuEnum::LogLevel::Error);
        return false;
    }
}

bool SubcodeMMGroup::loadFromItemID(std::optional<int32_t> itemid, int useType, std::optional<int32_t> templateid) {
    // The result is ignored on purpose of the fallback: the size of the list decides. When it
    // holds no entries, the item itself is loaded, and that load starts by dropping the list
    // again.
    loadSubcodeFromItemID(itemid, useType, templateid);
    if (getSize() > 0) return true;
    return loadFromItemIDForNonSubcode(itemid, useType, templateid);
}

// ---- Queries and simple changes ---------------------------------------------------------------

bool SubcodeMMGroup::hasSubCodes() const {
    // Looks at the first entry alone, which suffices as long as a group does not mix the id 0
    // entry with real sub-codes.
    return subcodeArray && !subcodeArray->empty() && subcodeArray->front()->id != 0;
}

int SubcodeMMGroup::getSize() const { return subcodeArray ? static_cast<int>(subcodeArray->size()) : 0; }

int SubcodeMMGroup::getCheckedSize() const {
    if (!subcodeArray) return 0;
    return static_cast<int>(
        std::count_if(subcodeArray->begin(), subcodeArray->end(), [](const Entry& e) { return e->isChk; }));
}

SubcodeMMGroup::Entry SubcodeMMGroup::getObject(int index) const {
    checkIndex(index);
    // An index past the end gives null, while a negative one has already thrown. Otherwise the
    // caller gets the shared entry itself, so changes made through it show in this group.
    if (index >= getSize()) return nullptr;
    return (*subcodeArray)[static_cast<size_t>(index)];
}

void SubcodeMMGroup::addobject(const SubcodeMM& entry) {
    if (!subcodeArray) subcodeArray.emplace();
    // A new plain entry is stored, so later changes to the argument do not reach the group, and
    // members that a derived entry adds are left behind.
    auto copy = std::make_shared<SubcodeMM>();
    copy->copyFrom(entry);
    subcodeArray->push_back(std::move(copy));
}

void SubcodeMMGroup::copyObjectFrom(int index, const SubcodeMM& entry) {
    checkIndex(index);
    // An index past the end is ignored. A valid one is overwritten in place, so others who hold
    // the same entry see the new values.
    if (index >= getSize()) return;
    (*subcodeArray)[static_cast<size_t>(index)]->copyFrom(entry);
}

void SubcodeMMGroup::setObjectsUseType(int useType) {
    if (!subcodeArray) return;
    // Only the label changes; status and check mark stay. The label decides which of the two
    // writers will include the entry.
    for (const Entry& e : *subcodeArray) e->useType = useType;
}

std::string SubcodeMMGroup::getJSON() const {
    // A missing list gives an empty text, while an empty list gives "[]".
    if (!subcodeArray) return "";
    std::string out = "[";
    for (size_t i = 0; i < subcodeArray->size(); ++i) {
        if (i) out += ',';
        out += (*subcodeArray)[i]->JsonStr();
    }
    out += ']';
    return out;
}

std::string SubcodeMMGroup::getDsubcodemm() const {
    std::string out;
    if (!subcodeArray) return out;
    // Read once, so all undated entries of one text get the same moment.
    const std::string now = nowCompact();
    for (const Entry& e : *subcodeArray) {
        if (e->useType != ItemUseType::DEFECT) continue;
        // Entries of another use type are skipped, so the separator depends on what has been
        // written, not on the position in the list; otherwise the text could begin with ";".
        if (!out.empty()) out += ';';
        out += std::to_string(e->id) + '|' + (e->isChk ? "1" : "0") + '|' + std::to_string(e->mmType) + '|' +
               dateOrNow(e->actionDate, now);
    }
    return out;
}

std::string SubcodeMMGroup::getRsubcodemm() const {
    std::string out;
    if (!subcodeArray) return out;
    const std::string now = nowCompact();
    for (const Entry& e : *subcodeArray) {
        if (e->useType != ItemUseType::REPAIR) continue;
        if (!out.empty()) out += ';';
        // Writes status and not the check mark, so a change to isChk alone does not reach the
        // text; setChecked moves both. The repairer is written as it stands and must contain
        // neither "|" nor ";", which the reader takes as separators.
        out += std::to_string(e->id) + '|' + std::to_string(e->status) + '|' + std::to_string(e->mmType) + '|' +
               e->repairer + '|' + dateOrNow(e->actionDate, now);
    }
    return out;
}

// The new group holds copies, so it can be relabelled or merged without touching this one. A
// missing list gives an empty group.
SubcodeMMGroup SubcodeMMGroup::getCheckedGroup() const {
    SubcodeMMGroup group;
    if (!subcodeArray) return group;
    for (const Entry& e : *subcodeArray)
        if (e->isChk) group.addobject(*e);
    return group;
}

std::string SubcodeMMGroup::getLastRepairer() const {
    // Starting at the base date means a mark has to be later than it to count. If none is, the
    // result is an empty text.
    int64_t best = SubcodeMM::getMMDateInLong(std::string(kBaseDate));
    std::string repairer;
    if (!subcodeArray) return repairer;
    for (const Entry& e : *subcodeArray) {
        if (!e->isChk || e->actionDate.empty()) continue;
        const int64_t date = e->getActionDateInLong();
        // The strict comparison lets the first of several equal dates win. An unreadable date
        // counts as 0 and never gets here.
        if (date > best) {
            best = date;
            repairer = e->repairer;
        }
    }
    return repairer;
}

std::string SubcodeMMGroup::getLastActionDate() const {
    int64_t best = SubcodeMM::getMMDateInLong(std::string(kBaseDate));
    std::string dateText(kBaseDate);
    if (!subcodeArray) return dateText;
    for (const Entry& e : *subcodeArray) {
        // Unchecked entries count here, unlike in getLastRepairer. Without a later date the base
        // date itself is returned, so the result is never empty.
        if (e->actionDate.empty()) continue;
        const int64_t date = e->getActionDateInLong();
        if (date > best) {
            best = date;
            dateText = e->actionDate;
        }
    }
    return dateText;
}

std::optional<std::string> SubcodeMMGroup::getNSCFromD(const std::optional<std::string>& nsc) const {
    if (!subcodeArray || subcodeArray->empty()) return nsc;
    std::optional<std::string> result = nsc;
    bool first = true;
    for (const Entry& e : *subcodeArray) {
        if (e->id == 0 || !e->isChk) continue;
        // The first checked code follows a "/", the others a ",": "12" with codes A and B checked
        // becomes "12/A,B", the form setChecked takes apart. If nothing is checked the input comes
        // back unchanged, an absent one included.
        result = result.value_or("") + (first ? "/" : ",") + e->code;
        first = false;
    }
    return result;
}

// ---- Merging and marking ---------------------------------------------------------------------

void SubcodeMMGroup::mergeDsubcode(const SubcodeMMGroup& dgroup, bool fullCopy) {
    if (!subcodeArray || !dgroup.subcodeArray) return;
    // Copied first: the other group may be this one, or share entries with it.
    const std::vector<Entry> others = *dgroup.subcodeArray;
    for (const Entry& other : others) {
        // Every entry with the same id is updated, and an id that this group lacks is ignored:
        // merging never adds entries. If the other group repeats an id, its last entry wins.
        for (const Entry& e : *subcodeArray) {
            if (e->id != other->id) continue;
            if (fullCopy) {
                e->copyFrom(*other);
            } else {
                // The partial form leaves code and name alone. Entries read from a stored text
                // have neither, so a full copy from them would blank both.
                e->isChk = other->isChk;
                e->mmType = other->mmType;
                e->actionDate = other->actionDate;
            }
            // Set after the copy, because copyFrom also brings over the other entry's use type.
            e->useType = ItemUseType::DEFECT;
        }
    }
}

bool SubcodeMMGroup::mergeRsubcode(const SubcodeMMGroup& rgroup, bool fullCopy,
                                   bool onlyUpdateWhenOriginalUnchecked) {
    if (!subcodeArray) return false;
    if (!rgroup.subcodeArray) return false;
    bool updated = false;
    // A separate list of the pointers, so the loop is unaffected if both groups are the same one.
    const std::vector<Entry> others = *rgroup.subcodeArray;
    for (const Entry& other : others) {
        for (const Entry& e : *subcodeArray) {
            if (e->id != other->id) continue;
            // In this mode the one accepted change is from unchecked to checked: a repair already
            // recorded here is not overwritten, and an open one brings nothing new.
            if (onlyUpdateWhenOriginalUnchecked && (e->isChk || !other->isChk)) continue;
            if (fullCopy) {
                e->copyFrom(*other);
            } else {
                e->isChk = other->isChk;
                e->mmType = other->mmType;
                e->status = other->status;
                e->actionDate = other->actionDate;
                e->repairer = other->repairer;
            }
            e->useType = ItemUseType::REPAIR;
            // Reports that an entry was matched and written, even if its values were the same
            // before.
            updated = true;
        }
    }
    return updated;
}

void SubcodeMMGroup::mergeDSubcodeMM(const std::optional<std::string>& text) {
    // Partial merge, since a group parsed from text has no codes or names to give.
    mergeDsubcode(SubcodeMMGroup(text, ItemUseType::DEFECT), false);
}

bool SubcodeMMGroup::mergeRSubcodeMM(const std::optional<std::string>& text) {
    return mergeRsubcode(SubcodeMMGroup(text, ItemUseType::REPAIR), false, false);
}

void SubcodeMMGroup::appendRsubcode(const SubcodeMMGroup& rgroup) {
    if (!subcodeArray) subcodeArray.emplace();
    if (!rgroup.subcodeArray) return;
    // The list is copied first because inserting a vector's own range into itself is not allowed.
    // The entries stay shared with the other group, and ids are not compared, so duplicates can
    // arise.
    const std::vector<Entry> others = *rgroup.subcodeArray;
    subcodeArray->insert(subcodeArray->end(), others.begin(), others.end());
}

bool SubcodeMMGroup::compareAppendRsubcode(const SubcodeMMGroup& rgroup) {
    if (!subcodeArray) subcodeArray.emplace();
    if (!rgroup.subcodeArray) return false;
    bool appended = false;
    const std::vector<Entry> others = *rgroup.subcodeArray;
    for (const Entry& other : others) {
        // Tested against the growing list, so an id that occurs twice in the other group is
        // appended once.
        const bool known = std::any_of(subcodeArray->begin(), subcodeArray->end(),
                                       [&](const Entry& e) { return e->id == other->id; });
        if (known) continue;
        // The entry is shared and not copied: a change made through either group shows in both.
        subcodeArray->push_back(other);
        appended = true;
    }
    return appended;
}

bool SubcodeMMGroup::mergeRsubcodeForRequest(const SubcodeMMGroup& rgroup) {
    // Both steps run before their results are joined; as operands of one || the merge would be
    // skipped once something had been appended. A newly appended entry that meets itself in the
    // merge stays as it is, because the unchecked-to-checked rule cannot hold for one entry.
    const bool appended = compareAppendRsubcode(rgroup);
    const bool merged = mergeRsubcode(rgroup, false, true);
    return appended || merged;
}

void SubcodeMMGroup::setDisableBeforeDate(const std::optional<std::string>& compareDate) {
    if (!subcodeArray || !compareDate || compareDate->empty()) return;
    const int64_t limit = SubcodeMM::getMMDateInLong(compareDate);
    for (const Entry& e : *subcodeArray) {
        if (e->actionDate.empty()) continue;
        // The limit itself is included. An unreadable entry date counts as 0 and so falls before a
        // normal limit. Entries are only ever disabled here; a later date does not enable them
        // again.
        if (e->getActionDateInLong() <= limit && e->isChk) e->isDisabled = true;
    }
}

void SubcodeMMGroup::setChecked(const std::optional<std::string>& nsc, bool checked,
                                const std::optional<DateTime>& date) {
    std::vector<std::string_view> codes;
    const std::string_view text = nsc ? std::string_view(*nsc) : std::string_view();
    const size_t slash = text.rfind('/');
    // The codes are what follows the last "/": "12/A,B" selects A and B. Without a slash, or with
    // nothing after it, the list stays empty, and an empty list means all entries below.
    if (slash != std::string_view::npos && slash + 1 < text.size()) codes = split(text.substr(slash + 1), ',');
    if (!subcodeArray) return;
    const std::string stamp = date ? date->format(kCompactFormat) : std::string();
    for (const Entry& e : *subcodeArray) {
        if (!codes.empty() && std::find(codes.begin(), codes.end(), e->code) == codes.end()) continue;
        e->setChecked(checked);
        // Without a date the entries keep the one they have.
        if (date) e->actionDate = stamp;
    }
}

SubcodeMMGroup SubcodeMMGroup::getGroupBasedOnDlist(const std::optional<std::string>& dtext) const {
    const SubcodeMMGroup defects(dtext, ItemUseType::DEFECT);
    // Starts from copies of the checked defects, relabels them as repairs and then overlays this
    // group's entries. Because the merge adds nothing, a repair whose defect is not checked in the
    // text is left out. A defect without a repair here keeps the status 0 it was read with.
    SubcodeMMGroup group = defects.getCheckedGroup();
    group.setObjectsUseType(ItemUseType::REPAIR);
    // Full copy, so that code and name come along too; the entries parsed from the defect text
    // lack them.
    group.mergeRsubcode(*this, true, false);
    return group;
}

// Gives -1 when the list is missing or no entry qualifies.
int SubcodeMMGroup::getItemType(bool checkedOnly) const {
    TypeRanking ranking;
    if (subcodeArray)
        for (const Entry& e : *subcodeArray)
            if (!checkedOnly || e->isChk) ranking.consider(e->mmType);
    return ranking.result();
}

int SubcodeMMGroup::getItemType(const SubcodeMMGroup& rgroup) const {
    TypeRanking ranking;
    if (!subcodeArray) return ranking.result();
    for (const Entry& e : *subcodeArray) {
        if (!e->isChk) continue;
        // A defect counts as repaired when a checked repair has the same id. With defect 7 as
        // MAJOR, defect 8 as MINOR and a checked repair of 7, only 8 is ranked and the result is
        // MINOR.
        const bool repaired =
            rgroup.subcodeArray && std::any_of(rgroup.subcodeArray->begin(), rgroup.subcodeArray->end(),
                                               [&](const Entry& r) { return r->isChk && r->id == e->id; });
        if (!repaired) ranking.consider(e->mmType);
    }
    return ranking.result();
}

// ---- Text operations ---------------------------------------------------------------------------

int SubcodeMMGroup::consolidateItemType(int start, const std::optional<std::string>& text0,
                                        const std::optional<std::string>& text1,
                                        const std::optional<std::string>& text2, bool checkedOnly) {
    // The texts are read as repairs, so checkedOnly selects by the repair status and not by a
    // defect mark.
    const int t0 = SubcodeMMGroup(text0, ItemUseType::REPAIR).getItemType(checkedOnly);
    const int t1 = SubcodeMMGroup(text1, ItemUseType::REPAIR).getItemType(checkedOnly);
    const int t2 = SubcodeMMGroup(text2, ItemUseType::REPAIR).getItemType(checkedOnly);
    return foldTypes({start, t0, t1, t2});
}

int SubcodeMMGroup::consolidateItemType(int start, const std::optional<std::string>& dtext,
                                        const std::optional<std::string>& rtext) {
    const SubcodeMMGroup defects(dtext, ItemUseType::DEFECT);
    // Only defects still open contribute. If there are none this is -1, which foldTypes drops, so
    // a start of MAINTENANCE remains MAINTENANCE; an open MAJOR defect raises it to MAJOR.
    const int t = defects.getItemType(SubcodeMMGroup(rtext, ItemUseType::REPAIR));
    return foldTypes({start, t});
}

std::string SubcodeMMGroup::getDsubcodeFromR(const std::optional<std::string>& rtext, const std::string& createDt) {
    SubcodeMMGroup group(rtext, ItemUseType::REPAIR);
    for (const Entry& e : *group.subcodeArray) {
        // The repair status plays no part: every entry becomes a checked defect dated createDt, so
        // "7|0|3||20210304050607" turns into "7|1|3|" plus that date. The use type has to change
        // as well, or getDsubcodemm would skip the entry. With an empty createDt the writer puts
        // in the current time.
        e->isChk = true;
        e->actionDate = createDt;
        e->useType = ItemUseType::DEFECT;
    }
    return group.getDsubcodemm();
}

std::string SubcodeMMGroup::getRsubcodeFromD(const std::optional<std::string>& dtext) {
    SubcodeMMGroup group(dtext, ItemUseType::DEFECT);
    for (const Entry& e : *group.subcodeArray) {
        // Unchecked defects are turned into repairs too. Their status is still the default 0,
        // since defect texts carry none, and the defect's date is kept: "7|1|3|20210304050607"
        // becomes "7|0|3||20210304050607".
        e->useType = ItemUseType::REPAIR;
        e->isChk = false;
        e->repairer.clear();
    }
    return group.getRsubcodemm();
}

std::string SubcodeMMGroup::clearCheckedFlag(const std::optional<std::string>& text, int useType) {
    SubcodeMMGroup group(text, useType);
    // The empty text selects all entries, and no date is given, so existing dates stay. For
    // repairs setChecked also sets status to 0, which is the value getRsubcodemm writes; the
    // repairer remains in the text.
    group.setChecked(std::string(), false);
    return useType == ItemUseType::DEFECT ? group.getDsubcodemm() : group.getRsubcodemm();
}
