#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/SubcodeMM.h"

// The ordered sub-code entries of one checklist item on one unit: the content of one defect or
// repair text, or the item's catalogue of sub-codes. Every read and write of sub-code texts
// goes through it, because those texts are synchronised with the server byte for byte.
//
// Entries are shared objects: getObject hands out the entry itself, and appendRsubcode and
// compareAppendRsubcode put the other group's entries themselves into this list, so that a
// change made through either group shows in both. addobject and the merges copy values.
class SubcodeMMGroup {
public:
    using Entry = std::shared_ptr<SubcodeMM>;

    // Absent only after a catalogue load that found nothing or failed before its first entry;
    // every operation reads an absent list as an empty one.
    std::optional<std::vector<Entry>> subcodeArray;

    SubcodeMMGroup();
    // The entries of a defect text (useType DEFECT) or a repair text (REPAIR); any other use
    // gives an empty list. A malformed id or type field throws std::runtime_error.
    SubcodeMMGroup(const std::optional<std::string>& text, int useType);
    virtual ~SubcodeMMGroup() = default;

    // ---- Loading ---------------------------------------------------------------------------

    // The list becomes the entries of the text; no text or "" leaves it empty. A malformed id or
    // type field throws std::runtime_error and leaves the list empty.
    void loadFromDsubcodemm(const std::optional<std::string>& text);
    void loadFromRsubcodemm(const std::optional<std::string>& text);
    // The item's catalogue sub-codes, each with the type the template gives it (when a template
    // is named) or its default type, and use useType. Never throws: a failure is logged and
    // gives false, keeping the entries read before it.
    bool loadSubcodeFromItemID(std::optional<int32_t> itemid, int useType, std::optional<int32_t> templateid);
    // One pseudo sub-code (id 0, code "0") named after the item, typed by the template's item
    // type, else the item's default type, else MINOR. Never throws; false on failure.
    bool loadFromItemIDForNonSubcode(std::optional<int32_t> itemid, int useType, std::optional<int32_t> templateid);
    // The catalogue sub-codes, or the pseudo sub-code when the item has none.
    bool loadFromItemID(std::optional<int32_t> itemid, int useType, std::optional<int32_t> templateid);

    // ---- Queries and simple changes ----------------------------------------------------------

    // Whether the list holds real sub-codes rather than the pseudo one.
    bool hasSubCodes() const;
    int getSize() const;
    int getCheckedSize() const;
    // The entry itself; nullptr at or past the end. A negative index throws std::out_of_range.
    Entry getObject(int index) const;
    void addobject(const SubcodeMM& entry);
    // Nothing at or past the end; a negative index throws std::out_of_range.
    void copyObjectFrom(int index, const SubcodeMM& entry);
    void setObjectsUseType(int useType);
    // The JSON array of the entries; "" when the list is absent.
    std::string getJSON() const;
    // The defect text of the DEFECT entries and the repair text of the REPAIR entries. An entry
    // without a date is written with the current time, the entry itself left undated.
    std::string getDsubcodemm() const;
    std::string getRsubcodemm() const;
    SubcodeMMGroup getCheckedGroup() const;
    // Repairer and date of the latest dated mark after 2020-01-01 00:00:00 (checked marks only
    // for the repairer); "" and "20200101000000" when there is none.
    std::string getLastRepairer() const;
    std::string getLastActionDate() const;
    // The NSC text followed by "/" and the codes of the checked real sub-codes, comma-separated.
    std::optional<std::string> getNSCFromD(const std::optional<std::string>& nsc) const;

    // ---- Merging and marking -----------------------------------------------------------------

    // Entries of this list whose id the other group has take its state; the other group's last
    // entry of an id wins. Entries of the other group without a match are ignored.
    void mergeDsubcode(const SubcodeMMGroup& dgroup, bool fullCopy);
    // True when an entry was updated. With onlyUpdateWhenOriginalUnchecked only unchecked
    // entries take the state of checked ones, so recorded repairs are never undone.
    bool mergeRsubcode(const SubcodeMMGroup& rgroup, bool fullCopy, bool onlyUpdateWhenOriginalUnchecked);
    void mergeDSubcodeMM(const std::optional<std::string>& text);
    bool mergeRSubcodeMM(const std::optional<std::string>& text);
    void appendRsubcode(const SubcodeMMGroup& rgroup);
    // Appends the other group's entries whose id this list lacks; true when any was appended.
    bool compareAppendRsubcode(const SubcodeMMGroup& rgroup);
    bool mergeRsubcodeForRequest(const SubcodeMMGroup& rgroup);
    // Locks the checked entries dated at or before the compact date, so that marks saved before
    // a row's last edit cannot be changed. Dates that are not numbers count as 0.
    void setDisableBeforeDate(const std::optional<std::string>& compareDate);
    // Checks or unchecks the entries whose code the NSC text names after its last "/" (comma-
    // separated), or every entry when it names none; with a date, dates them too.
    void setChecked(const std::optional<std::string>& nsc, bool checked,
                    const std::optional<DateTime>& date = std::nullopt);
    // The checked entries of the defect text as repair entries, each replaced by a copy of this
    // group's entry of the same id where there is one.
    SubcodeMMGroup getGroupBasedOnDlist(const std::optional<std::string>& dtext) const;
    // MAJOR over MINOR over the last type considered; -1 when nothing is considered.
    int getItemType(bool checkedOnly) const;
    // The same over the checked entries not repaired (checked) in rgroup.
    int getItemType(const SubcodeMMGroup& rgroup) const;

    // ---- Text operations ---------------------------------------------------------------------

    // MAJOR over MINOR over MAINTENANCE over start and the three units' texts (each read as a
    // repair text, which reads a defect text's check marks alike); -1 when none applies.
    static int consolidateItemType(int start, const std::optional<std::string>& text0,
                                   const std::optional<std::string>& text1, const std::optional<std::string>& text2,
                                   bool checkedOnly);
    // The same over start and one unit's defects that its repair text does not repair; folding
    // a report's units and items through start gives the report's type.
    static int consolidateItemType(int start, const std::optional<std::string>& dtext,
                                   const std::optional<std::string>& rtext);
    static std::string getDsubcodeFromR(const std::optional<std::string>& rtext, const std::string& createDt);
    static std::string getRsubcodeFromD(const std::optional<std::string>& dtext);
    static std::string clearCheckedFlag(const std::optional<std::string>& text, int useType);
};
