#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/inspectionobjectEx2.h"

// The record behind one row of the completed-report view's check-item tables: the item row and
// what one table shows of it. A power-unit row uses CheckD, nc and repairStatus; a trailer row
// (power unit, trailer 1, trailer 2) uses the three-entry lists. Never a table row.
struct inspectionObjectItemData : JsonModel {
    inspectionobjectEx2 inspectionobjectEx;
    bool CheckD = false;
    std::vector<bool> CheckDs{false, false, false};
    std::string nc;
    std::vector<std::string> ncs{"", "", ""};
    bool trailer = false;
    std::string tractorlic1;
    std::string tractorlic2;
    // 1 when one of the item's defect texts has a checked major entry; set when bound.
    int newitemtype = 0;
    // Row repair state 0..4 (ReportViewMarks::getItemStatus).
    int repairStatus = 0;
    std::vector<int> repairStatuss{0, 0, 0};

    inspectionObjectItemData() = default;
    // A power-unit row.
    inspectionObjectItemData(inspectionobjectEx2 obj, bool checkD, std::string nc, std::string lic1,
                             std::string lic2);
    // A trailer row.
    inspectionObjectItemData(inspectionobjectEx2 obj, std::vector<bool> checkDs, std::vector<std::string> ncs,
                             std::string lic1, std::string lic2);

    JSON_MODEL(inspectionObjectItemData, JsonModel, inspectionobjectEx, CheckD, CheckDs, nc, ncs, trailer,
               tractorlic1, tractorlic2, newitemtype, repairStatus, repairStatuss)
};

// One repairer of a report: the account, the name and signature looked up for it, and its
// latest repair time ("yyyyMMddHHmmss").
struct RepaireInfo {
    std::string repaire_account;
    std::string repaire_name;
    std::string repaire_sign;
    std::string repaire_time;
};

// How the completed-report view reads a report's saved item rows: the split of each unit's
// defect entries into the main table (found at the inspection) and the en-route table (dated
// after the report was created), the rows of both tables, each unit's repair state, the
// no-defect, minor and major marks and the no-need-to-correct rule. Pure functions of their
// inputs; the sub-code text layouts are those of SubcodeMMGroup (defect entries
// "id|chk|mmType|date", repair entries "id|status|mmType|repairer|date", ";" between entries).
namespace ReportViewMarks {

// The part of an NSC text before its first "/", or all of it.
std::string getnscItemCode(const std::string& tmpnsc);

// One unit's defect text split by the report's creation time: main codes, en-route codes,
// main ids and en-route ids joined by "|". An entry dated at or before create_dt (compared as
// "yyyyMMddHHmmss" numbers) is main, a later one en route; an unreadable date counts as main.
// Only checked entries (chk > 0) count; the id "0" (an item without sub-codes) makes the table's
// code text "nosubcode". Codes come from the NSC text's list after "/", in order, one per
// checked sub-code; the id stands in when the list runs out. Without a creation time only a
// checked "0" entry is read (main "nosubcode").
std::string checkEnroute(const std::optional<std::string>& mysubcodemm, const std::optional<DateTime>& create_dt,
                         const std::optional<std::string>& nc);

// The repair state of one unit in one table: 0 not marked, or a listed sub-code still open;
// 3 one noted; 4 every entry of the repair text a listed sub-code closed as no issue; 2 one
// replaced (none noted or no issue); 1 any other case. subcodeidsStr is the comma list of the
// table's sub-code ids.
int getItemStatus(bool checkd, const std::optional<std::string>& mysubcodemm, const std::string& subcodeidsStr);

// Whether the item needs no correction: every defective unit is marked repaired and no closure
// of the item is a repair or a replacement (only noted, no issue or open entries).
bool isNoNeedRerpair(const inspectionobjectEx2& obj);

// 1 when an entry of the text is checked (field 1) and major (field 2), else 0.
int getItemTypeFromSubcodemm(const std::optional<std::string>& rsubcodemm);

// The report's defect marks from the defective units of its item rows: 0 no defect, 1 minor
// only, 2 major only, 3 both. Rows whose three defect texts are empty or whose three defect
// flags are all 0 are not counted.
int getMinorMajorNo2(const std::vector<inspectionobjectEx2>& allobj);

// The same tally over the units whose repair flag differs from the defect flag, typed by their
// repair texts. Nothing in the app calls it.
int getMinorMajorNo(const std::vector<inspectionobjectEx2>& allobj);

// The number of entries whose id is above 0. Nothing in the app calls it.
int hasitemsubcodes(const std::optional<std::string>& mysubcodemm);

// A power-unit item has trailer 0; any other value, or none, makes a trailer item.
bool isTrailerItem(const inspectionobjectEx2& obj);

// The rows one item gives the two tables of its kind.
struct ItemPlacement {
    std::optional<inspectionObjectItemData> mainRow;
    std::optional<inspectionObjectItemData> enrouteRow;
};

// Places an item on the tables by the report's creation time: a main row when the item was
// there when the report was created, an en-route row when it has en-route defects or was added
// later. Neither without the report's creation time, unless it has en-route defects (which it
// cannot have then).
ItemPlacement placeItem(const inspectionobjectEx2& obj, const std::optional<DateTime>& reportCreateDt,
                        const std::string& tractorlic1, const std::string& tractorlic2);

}  // namespace ReportViewMarks
