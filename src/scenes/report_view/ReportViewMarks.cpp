/*
 * Works out how an inspected item shows in the report: on the main row, the en route row or both,
 * with its marks, code texts and repair statuses. placeItem leads: for each unit checkEnroute
 * splits the defect text by date, and getItemStatus judges the repair text for the ids found. The
 * other functions give verdicts on items or lists, such as whether minor or major defects count.
 * The shared text format is entries parted by ';' and fields by '|', with an id first and a check
 * mark or status second.
 */
#include "scenes/report_view/ReportViewMarks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "data/StringUtil.h"

// The one-unit form: it fills CheckD and nc and sets trailer to false, which tells a reader to use
// these and not the per-unit lists.
inspectionObjectItemData::inspectionObjectItemData(inspectionobjectEx2 obj, bool checkD, std::string nc_,
                                                   std::string lic1, std::string lic2)
    : inspectionobjectEx(std::move(obj)),
      CheckD(checkD),
      nc(std::move(nc_)),
      trailer(false),
      tractorlic1(std::move(lic1)),
      tractorlic2(std::move(lic2)) {}

// The per-unit form: CheckDs and ncs are indexed by unit, so both should hold three entries, as
// placeItem passes them.
inspectionObjectItemData::inspectionObjectItemData(inspectionobjectEx2 obj, std::vector<bool> checkDs,
                                                   std::vector<std::string> ncs_, std::string lic1, std::string lic2)
    : inspectionobjectEx(std::move(obj)),
      CheckDs(std::move(checkDs)),
      ncs(std::move(ncs_)),
      trailer(true),
      tractorlic1(std::move(lic1)),
      tractorlic2(std::move(lic2)) {}

namespace ReportViewMarks {

namespace {

// A whole number written as the whole text (a sign allowed); none for anything else.
std::optional<int64_t> readInt(std::string_view text) {
    text = StringUtil::Trimmed(text);
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the digits, as in "12a", and a value too large for 64 bits both give none.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The entries of a sub-code text, empty ones left out, each split into its fields.
std::vector<std::vector<std::string>> entriesOf(const std::string& text) {
    std::vector<std::vector<std::string>> entries;
    for (const std::string& entry : StringUtil::Split(text, ';')) {
        if (entry.empty()) continue;
        entries.push_back(StringUtil::Split(entry, '|'));
    }
    return entries;
}

void cutTrailingComma(std::string& text) {
    if (!text.empty() && text.back() == ',') text.pop_back();
}

std::array<std::optional<std::string>, 3> defectTexts(const inspectionobjectEx2& obj) {
    return {obj.dsubcodemm0, obj.dsubcodemm1, obj.dsubcodemm2};
}
std::array<std::optional<std::string>, 3> repairTexts(const inspectionobjectEx2& obj) {
    return {obj.rsubcodemm0, obj.rsubcodemm1, obj.rsubcodemm2};
}
std::array<std::optional<int32_t>, 3> defectFlags(const inspectionobjectEx2& obj) {
    return {obj.driver0, obj.driver1, obj.driver2};
}
std::array<std::optional<int32_t>, 3> repairFlags(const inspectionobjectEx2& obj) {
    return {obj.repairer0, obj.repairer1, obj.repairer2};
}

// Whether a repair text holds a closure that is a repair or a replacement: an entry of five
// fields whose status is above 0 and neither noted nor no issue.
bool hasRepairClosure(const std::optional<std::string>& text) {
    if (!text) return false;
    for (const auto& fields : entriesOf(*text)) {
        if (fields.size() < 5) continue;
        // An unreadable status is no closure. With five fields, status 1 or 2 returns true, while
        // 0, 3 and 4 go on to the next entry.
        const std::optional<int64_t> status = readInt(fields[1]);
        if (status && *status > 0 && *status != 3 && *status != 4) return true;
    }
    return false;
}

// Folds two counts into one code: 0 for neither, 1 for minor, 2 for major, 3 for both. The sizes
// of the counts do not matter.
int tally(int minor, int major) {
    if (minor > 0 && major > 0) return 3;
    if (major > 0) return 2;
    if (minor > 0) return 1;
    return 0;
}

}  // namespace

std::string getnscItemCode(const std::string& tmpnsc) {
    const size_t slash = tmpnsc.find('/');
    return slash == std::string::npos ? tmpnsc : tmpnsc.substr(0, slash);
}

// Returns four parts joined by '|': main codes, en route codes, main ids, en route ids. With nc
// "12/A,B", a report created at 20240101080000 and the text
// "5|1|0|20240101080000;7|1|0|20240102090000", entry 5 is not later than the report and entry 7
// is, giving "A|B|5|7".
std::string checkEnroute(const std::optional<std::string>& mysubcodemm, const std::optional<DateTime>& create_dt,
                         const std::optional<std::string>& nc) {
    std::vector<std::string> codes;
    if (nc) {
        const size_t slash = nc->find('/');
        if (slash != std::string::npos) codes = StringUtil::Split(std::string_view(*nc).substr(slash + 1), ',');
    }
    // Position in the codes listed after the slash. It moves on for each checked entry with an id
    // other than 0, whichever side the entry goes to, so the list must be in the order of those
    // entries.
    size_t k = 0;
    std::string mainCodes, enrouteCodes, mainIds, enrouteIds;
    const std::string text = mysubcodemm.value_or("");
    const bool dated = create_dt.has_value();
    // Written as yyyyMMddHHmmss, dates compare as numbers in time order. Fourteen digits need the
    // 64-bit type.
    const int64_t created = dated ? readInt(create_dt->format("yyyyMMddHHmmss")).value_or(0) : 0;
    for (const std::string& entry : StringUtil::Split(text, ';')) {
        const std::vector<std::string> fields = StringUtil::Split(entry, '|');
        if (fields.size() < 4) continue;
        const std::string& id = fields[0];
        // An unreadable check mark is no check.
        const int64_t chk = readInt(fields[1]).value_or(0);
        // With no report date nothing can be split by time, so only a checked id 0 is noted, and
        // no ids are returned.
        if (!dated) {
            if (chk > 0 && id == "0") mainCodes = "nosubcode";
            continue;
        }
        if (chk <= 0) continue;
        // An entry with an unreadable date takes the report's own, which is not later, and so
        // lands on the main side.
        const int64_t date = readInt(fields[3]).value_or(created);
        const bool enroute = date > created;
        std::string& tableCodes = enroute ? enrouteCodes : mainCodes;
        std::string& tableIds = enroute ? enrouteIds : mainIds;
        // Id 0 stands for a defect without a sub-code: it puts the word in place of a code and
        // leaves k alone, since the list has no code for it.
        if (id == "0") {
            tableCodes = "nosubcode";
            tableIds += "0,";
            continue;
        }
        // When the list is shorter than the checked entries, the id itself serves as the code.
        const std::string code = k < codes.size() ? codes[k] : id;
        ++k;
        tableCodes += code + ",";
        tableIds += id + ",";
    }
    cutTrailingComma(mainCodes);
    cutTrailingComma(enrouteCodes);
    cutTrailingComma(mainIds);
    cutTrailingComma(enrouteIds);
    return mainCodes + "|" + enrouteCodes + "|" + mainIds + "|" + enrouteIds;
}

// Returns 0 for open or unchecked, 1 to 4 for the closures. Missing repair text, or text with no
// entry of four fields, gives 1.
int getItemStatus(bool checkd, const std::optional<std::string>& mysubcodemm, const std::string& subcodeidsStr) {
    if (!checkd || subcodeidsStr.empty()) return 0;
    if (!mysubcodemm || mysubcodemm->empty()) return 1;
    const std::vector<std::string> ids = StringUtil::Split(subcodeidsStr, ',');
    int n = 0, count4 = 0;
    bool open = false, noted = false, noIssue = false, replaced = false;
    for (const auto& fields : entriesOf(*mysubcodemm)) {
        if (fields.size() < 4) continue;
        // Counted before the id test, so n covers entries for other ids too; the all-no-issue test
        // at the end compares against this total.
        ++n;
        if (std::find(ids.begin(), ids.end(), fields[0]) == ids.end()) continue;
        const std::string& status = fields[1];
        if (status == "0") {
            open = true;
        } else if (status == "3") {
            noted = true;
        } else if (status == "4") {
            noIssue = true;
            ++count4;
        } else if (status == "2") {
            replaced = true;
        }
    }
    if (n == 0) return 1;
    // The order sets the priority: one open entry outweighs everything, then a noted one.
    if (open) return 0;
    if (noted) return 3;
    if (!noIssue) return replaced ? 2 : 1;
    // Two entries with status "4" give 4, but one "4" beside one "1" or "2" gives 1.
    return count4 == n ? 4 : 1;
}

// A missing trailer flag counts as a trailer item; only an explicit 0 makes a one-unit item.
bool isTrailerItem(const inspectionobjectEx2& obj) { return !obj.trailer || *obj.trailer != 0; }

// True when there is no defect flagged, or when every flagged unit is closed and no closure was a
// repair or replacement. A missing flag is not 1, so it counts as not flagged.
bool isNoNeedRerpair(const inspectionobjectEx2& obj) {
    if (!isTrailerItem(obj)) {
        if (obj.driver0 != 1) return true;
        if (obj.repairer0 != 1) return false;
        return !hasRepairClosure(obj.rsubcodemm0);
    }
    const auto defects = defectFlags(obj);
    const auto repairs = repairFlags(obj);
    bool allRepaired = true;
    bool anyBoth = false;
    for (size_t u = 0; u < 3; ++u) {
        if (defects[u] == 1 && repairs[u] != 1) allRepaired = false;
        if (defects[u] == 1 && repairs[u] == 1) anyBoth = true;
    }
    // Settles two cases early: no flagged unit at all gives true, and a flagged unit without its
    // repair flag gives false. Past this point every flagged unit is closed, and the repair texts
    // decide.
    if (!anyBoth || !allRepaired) return allRepaired;
    for (const auto& text : repairTexts(obj))
        if (hasRepairClosure(text)) return false;
    return true;
}

int getItemTypeFromSubcodemm(const std::optional<std::string>& rsubcodemm) {
    if (!rsubcodemm || rsubcodemm->empty()) return 0;
    std::string text = *rsubcodemm;
    if (text.back() == ';') text.pop_back();
    for (const auto& fields : entriesOf(text)) {
        if (fields.size() < 3) continue;
        // Both fields must read as exactly 1. In "5|1|0;8|1|1" the first entry fails on its third
        // field and the second gives 1.
        if (readInt(fields[1]) == 1 && readInt(fields[2]) == 1) return 1;
    }
    return 0;
}

// Counts flagged defects by kind, one per unit, whether repaired or not. An item whose three texts
// are all empty adds nothing even if flagged; if one text is present, a flagged unit with an empty
// text counts as minor.
int getMinorMajorNo2(const std::vector<inspectionobjectEx2>& allobj) {
    int minor = 0, major = 0;
    for (const inspectionobjectEx2& obj : allobj) {
        const auto texts = defectTexts(obj);
        const auto flags = defectFlags(obj);
        const bool noTexts = std::all_of(texts.begin(), texts.end(), [](const auto& t) { return !t || t->empty(); });
        const bool noFlags = std::all_of(flags.begin(), flags.end(), [](const auto& f) { return f == 0; });
        if (noTexts || noFlags) continue;
        for (size_t u = 0; u < 3; ++u) {
            if (flags[u] != 1) continue;
            if (getItemTypeFromSubcodemm(texts[u]) == 1)
                ++major;
            else
                ++minor;
        }
    }
    return tally(minor, major);
}

// Counts the units whose defect and repair flags differ, taking the kind from the repair text.
// Defect flags 1, 1, 0 against repair flags 1, 0, 0 count unit 1 alone.
int getMinorMajorNo(const std::vector<inspectionobjectEx2>& allobj) {
    int minor = 0, major = 0;
    for (const inspectionobjectEx2& obj : allobj) {
        const auto defects = defectFlags(obj);
        const auto repairs = repairFlags(obj);
        const auto texts = repairTexts(obj);
        bool allEqual = true;
        for (size_t u = 0; u < 3; ++u)
            if (defects[u] != repairs[u]) allEqual = false;
        if (allEqual) continue;
        for (size_t u = 0; u < 3; ++u) {
            if (defects[u] == repairs[u]) continue;
            if (getItemTypeFromSubcodemm(texts[u]) == 1)
                ++major;
            else
                ++minor;
        }
    }
    return tally(minor, major);
}

// Counts entries with an id above 0, whether checked or not: "0|1|0;5|0|0" gives 1.
int hasitemsubcodes(const std::optional<std::string>& mysubcodemm) {
    if (!mysubcodemm) return 0;
    int count = 0;
    for (const auto& fields : entriesOf(*mysubcodemm)) {
        const std::optional<int64_t> id = readInt(fields[0]);
        if (id && *id > 0) ++count;
    }
    return count;
}

// Can give both rows for one item: created no later than the report, with nc0 "12/A,B", A dated
// before the report and B after, it shows "12/A" on the main row and "12/B" en route. Without a
// report date it gives neither.
ItemPlacement placeItem(const inspectionobjectEx2& obj, const std::optional<DateTime>& reportCreateDt,
                        const std::string& tractorlic1, const std::string& tractorlic2) {
    // The part of nc0 before the slash is the base code for all three units; nc1 and nc2 supply
    // only their sub-codes.
    const std::string code = getnscItemCode(obj.nc0.value_or(""));
    const auto texts = defectTexts(obj);
    const std::array<std::optional<std::string>, 3> nscs{obj.nc0, obj.nc1, obj.nc2};
    const auto rtexts = repairTexts(obj);
    std::vector<bool> mainD(3, false), enD(3, false);
    std::vector<std::string> mainNc(3, code), enNc(3, code);
    std::array<std::string, 3> mainIds, enIds;
    for (size_t u = 0; u < 3; ++u) {
        const std::vector<std::string> parts = StringUtil::Split(checkEnroute(texts[u], reportCreateDt, nscs[u]), '|');
        if (parts.size() < 4) continue;
        // A defect without a sub-code turns the mark on but leaves the bare item code as the text.
        if (parts[0] == "nosubcode") {
            mainD[u] = true;
        } else if (!parts[0].empty()) {
            mainD[u] = true;
            mainNc[u] = code + "/" + parts[0];
        }
        if (parts[1] == "nosubcode") {
            enD[u] = true;
        } else if (!parts[1].empty()) {
            enD[u] = true;
            enNc[u] = code + "/" + parts[1];
        }
        mainIds[u] = parts[2];
        enIds[u] = parts[3];
    }
    const bool trailerItem = isTrailerItem(obj);
    ItemPlacement placement;
    const bool anyEnroute = std::find(enD.begin(), enD.end(), true) != enD.end();
    const bool bothDated = obj.create_dt.has_value() && reportCreateDt.has_value();
    if (anyEnroute) {
        if (!trailerItem) {
            // A one-unit item uses the results of unit 0 alone.
            inspectionObjectItemData row(obj, enD[0], enNc[0], tractorlic1, tractorlic2);
            row.repairStatus = getItemStatus(enD[0], obj.rsubcodemm0, enIds[0]);
            placement.enrouteRow = std::move(row);
        } else {
            inspectionObjectItemData row(obj, enD, enNc, tractorlic1, tractorlic2);
            for (size_t u = 0; u < 3; ++u) row.repairStatuss[u] = getItemStatus(enD[u], rtexts[u], enIds[u]);
            placement.enrouteRow = std::move(row);
        }
    } else if (bothDated && *obj.create_dt > *reportCreateDt) {
        // Added after the report was created: shown en route as the item row has it.
        if (!trailerItem)
            placement.enrouteRow = inspectionObjectItemData(obj, false, obj.nc0.value_or(""), tractorlic1, tractorlic2);
        else
            placement.enrouteRow =
                inspectionObjectItemData(obj, std::vector<bool>(3, false),
                                         {obj.nc0.value_or(""), obj.nc1.value_or(""), obj.nc2.value_or("")},
                                         tractorlic1, tractorlic2);
    }
    // An item created at the very moment of the report belongs to the main row. This test is
    // separate from the en route one, so a row made above does not prevent a main row.
    if (bothDated && !(*obj.create_dt > *reportCreateDt)) {
        if (!trailerItem) {
            inspectionObjectItemData row(obj, mainD[0], mainNc[0], tractorlic1, tractorlic2);
            row.repairStatus = getItemStatus(mainD[0], obj.rsubcodemm0, mainIds[0]);
            placement.mainRow = std::move(row);
        } else {
            inspectionObjectItemData row(obj, mainD, mainNc, tractorlic1, tractorlic2);
            for (size_t u = 0; u < 3; ++u) row.repairStatuss[u] = getItemStatus(mainD[u], rtexts[u], mainIds[u]);
            placement.mainRow = std::move(row);
        }
    }
    return placement;
}

}  // namespace ReportViewMarks
