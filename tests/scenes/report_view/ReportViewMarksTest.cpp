// The completed-report view's classifiers: the en-route split of defect entries, the placement
// of an item on the main and en-route tables, the row repair states, the no-need-to-correct
// rule and the defect marks.
#include <gtest/gtest.h>

#include "scenes/report_view/ReportViewMarks.h"

using namespace ReportViewMarks;

namespace {

// The report's creation time, 10:00, is the dividing line for the whole file. The three texts
// below are 09:00, 10:00 and 11:00 of the same day, so each case falls before, on or after it.
const DateTime kCreated = DateTime::fromParts(2024, 3, 5, 10, 0, 0);
constexpr const char* kBefore = "20240305090000";
constexpr const char* kAt = "20240305100000";
constexpr const char* kAfter = "20240305110000";

// Builds one defect entry of four fields: id, check mark, type, date. entry("7", 1, kBefore) gives
// "7|1|0|20240305090000". Entries are joined with ";" by the callers.
std::string entry(const std::string& id, int chk, const std::string& date, int mmType = 0) {
    return id + "|" + std::to_string(chk) + "|" + std::to_string(mmType) + "|" + date;
}
// A repair entry has five fields, with the status second and the repairer before the date. The
// type field is fixed at 0, so a test that needs type 1 writes its text by hand.
std::string repair(const std::string& id, int status, const std::string& repairer = "mech1",
                   const std::string& date = kAfter) {
    return id + "|" + std::to_string(status) + "|0|" + repairer + "|" + date;
}

// Created 30 minutes before the report, so by its own date it belongs to the main table. trailer
// has to be set to 0, because an item without a value there is placed as a trailer item.
inspectionobjectEx2 powerItem() {
    inspectionobjectEx2 obj;
    obj.trailer = 0;
    obj.create_dt = kCreated.addMinutes(-30);
    obj.nc0 = "11";
    return obj;
}

}  // namespace

TEST(ReportViewMarks, NscItemCodeIsTheTextBeforeTheFirstSlash) {
    EXPECT_EQ(getnscItemCode("12/a,b"), "12");
    EXPECT_EQ(getnscItemCode("12"), "12");
    EXPECT_EQ(getnscItemCode(""), "");
}

TEST(ReportViewMarks, CheckEnrouteSplitsEntriesByTheReportsCreationTime) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        std::optional<DateTime> created;
        std::optional<std::string> nc;
        std::string expected;
    };
    // The expected text has four parts: main codes, en-route codes, main ids, en-route ids.
    // Sub-codes after the slash are matched to entries by position, and only checked, complete
    // entries use one up: with "5/b", an unchecked 7 leaves b for 8. When the codes run out the
    // entry still counts with an empty code, hence "a," for ids 7 and 8. Id 0 yields "nosubcode"
    // in place of a letter.
    const std::vector<Case> cases = {
        {"empty text", "", kCreated, "5/a,b", "|||"},
        {"no text", std::nullopt, kCreated, "5", "|||"},
        {"before and after", entry("7", 1, kBefore) + ";" + entry("8", 1, kAfter), kCreated, "5/a,b", "a|b|7|8"},
        {"exactly at creation is main", entry("7", 1, kAt), kCreated, "5/a", "a||7|"},
        {"unchecked entries ignored, code index kept", entry("7", 0, kBefore) + ";" + entry("8", 1, kBefore),
         kCreated, "5/b", "b||8|"},
        {"no sub-code item", entry("0", 1, kBefore), kCreated, "5", "nosubcode||0|"},
        {"no sub-code item en route", entry("0", 1, kAfter), kCreated, "5", "|nosubcode||0"},
        {"more sub-codes than codes", entry("7", 1, kBefore) + ";" + entry("8", 1, kBefore), kCreated, "5/a",
         "a,8||7,8|"},
        {"short and empty entries skipped", "7|1|0;;" + entry("8", 1, kBefore) + ";", kCreated, "5/a", "a||8|"},
        {"unreadable date counts as main", entry("7", 1, "undefined"), kCreated, "5/a", "a||7|"},
        {"unreadable check mark is no check", "7|x|0|" + std::string(kBefore), kCreated, "5/a", "|||"},
        {"no creation time: only a checked 0", entry("0", 1, kAfter) + ";" + entry("8", 1, kBefore), std::nullopt,
         "5/a", "nosubcode|||"},
        {"no creation time, sub-codes only", entry("8", 1, kBefore), std::nullopt, "5/a", "|||"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkEnroute(c.text, c.created, c.nc), c.expected) << c.what;
}

TEST(ReportViewMarks, ItemStatusFromTheListedRepairEntries) {
    struct Case {
        const char* what;
        bool checkd;
        std::optional<std::string> text;
        std::string ids;
        int expected;
    };
    // Status 0 is open, 1 repaired, 2 replaced, 3 noted, 4 no issue. One open listed entry makes
    // the whole item open. Noted or replaced wins over repaired, but 4 stands only if no other
    // status is listed with it: 4 with 2 gives 1, not 2. Entries that are short or not listed are
    // passed over, and a marked item left with none counts as repaired.
    const std::vector<Case> cases = {
        {"not marked", false, repair("7", 1), "7", 0},
        {"no listed ids", true, repair("7", 1), "", 0},
        {"no repair text", true, std::nullopt, "7", 1},
        {"repair text without entries", true, ";;7|1", "7", 1},
        {"repaired", true, repair("7", 1), "7", 1},
        {"listed entry open", true, repair("7", 0) + ";" + repair("8", 3), "7,8", 0},
        {"noted and repaired", true, repair("7", 3) + ";" + repair("8", 1), "7,8", 3},
        {"replaced", true, repair("7", 2) + ";" + repair("8", 1), "7,8", 2},
        {"one of two closed as no issue", true, repair("7", 4) + ";" + repair("8", 1), "7", 1},
        {"single no issue", true, repair("7", 4), "7", 4},
        {"no issue beats replaced only when every entry is", true, repair("7", 4) + ";" + repair("8", 2), "7,8",
         1},
        {"entry not listed is not looked at", true, repair("9", 0), "7", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(getItemStatus(c.checkd, c.text, c.ids), c.expected) << c.what;
}

TEST(ReportViewMarks, NoNeedToRepairWhenDefectsAreOnlyNotedOrNoIssue) {
    struct Case {
        const char* what;
        bool trailer;
        std::optional<int> driver0, repairer0, driver1, repairer1;
        std::optional<std::string> r0, r1;
        bool expected;
    };
    // Two checks decide. A defect whose repairer flag is 0 gives false whatever the repair text
    // says. After that, a five-field entry with status 1 or 2 gives false, while 0, 3 and 4 pass,
    // so "no issue and open" is still true. The trailer cases show that each unit's flags and text
    // count: status 2 on the power unit outweighs status 4 on trailer 1.
    const std::vector<Case> cases = {
        {"power unit without a defect", false, 0, std::nullopt, std::nullopt, std::nullopt, "", "", true},
        {"power unit defect not repaired", false, 1, 0, std::nullopt, std::nullopt, repair("7", 3), "", false},
        {"power unit noted", false, 1, 1, std::nullopt, std::nullopt, repair("7", 3), "", true},
        {"power unit no issue and open", false, 1, 1, std::nullopt, std::nullopt, repair("7", 4) + ";" + repair("8", 0),
         "", true},
        {"power unit repaired", false, 1, 1, std::nullopt, std::nullopt, repair("7", 3) + ";" + repair("8", 1), "",
         false},
        {"four-field entries do not count", false, 1, 1, std::nullopt, std::nullopt, "7|1|0|mech1", "", true},
        {"trailer: nothing defective", true, 0, 0, 0, 0, "", "", true},
        {"trailer: a unit not repaired", true, 0, 0, 1, 0, "", repair("7", 3), false},
        {"trailer: noted on trailer 1", true, 0, 0, 1, 1, "", repair("7", 3), true},
        {"trailer: replaced on the power unit's text", true, 0, 0, 1, 1, repair("7", 2), repair("8", 4), false},
    };
    for (const Case& c : cases) {
        inspectionobjectEx2 obj;
        obj.trailer = c.trailer ? 1 : 0;
        obj.driver0 = c.driver0;
        obj.repairer0 = c.repairer0;
        obj.driver1 = c.driver1;
        obj.repairer1 = c.repairer1;
        obj.rsubcodemm0 = c.r0;
        obj.rsubcodemm1 = c.r1;
        EXPECT_EQ(isNoNeedRerpair(obj), c.expected) << c.what;
    }
}

TEST(ReportViewMarks, ItemTypeAndDefectMarks) {
    EXPECT_EQ(getItemTypeFromSubcodemm(""), 0);
    EXPECT_EQ(getItemTypeFromSubcodemm(std::nullopt), 0);
    // One checked entry of type 1 is enough to make the whole text type 1. The next cases show
    // that an unchecked one does not count, nor does one too short to hold a type.
    EXPECT_EQ(getItemTypeFromSubcodemm(entry("7", 1, kBefore, 0) + ";" + entry("8", 1, kBefore, 1) + ";"), 1);
    EXPECT_EQ(getItemTypeFromSubcodemm(entry("8", 0, kBefore, 1)), 0);
    EXPECT_EQ(getItemTypeFromSubcodemm("8|1"), 0);

    // Units 1 and 2 default to flag 0, so a row built with two arguments can only count through
    // the power unit.
    const auto row = [](std::optional<int> d0, std::string t0, std::optional<int> d1 = 0, std::string t1 = "") {
        inspectionobjectEx2 obj;
        obj.driver0 = d0;
        obj.driver1 = d1;
        obj.driver2 = 0;
        obj.dsubcodemm0 = t0;
        obj.dsubcodemm1 = t1;
        return obj;
    };
    const std::string minor = entry("7", 1, kBefore, 0);
    const std::string major = entry("8", 1, kBefore, 1);
    // The result adds up like two bits: 1 for a minor defect, 2 for a major one, 3 when the rows
    // hold both. A unit needs both its driver flag and a defect text to count.
    EXPECT_EQ(getMinorMajorNo2({}), 0);
    EXPECT_EQ(getMinorMajorNo2({row(0, minor), row(0, "")}), 0) << "flags 0 with texts are not counted";
    EXPECT_EQ(getMinorMajorNo2({row(1, minor), row(0, "", 1, minor)}), 1);
    EXPECT_EQ(getMinorMajorNo2({row(1, major)}), 2);
    EXPECT_EQ(getMinorMajorNo2({row(1, minor), row(1, major)}), 3);
    EXPECT_EQ(getMinorMajorNo2({row(1, "")}), 0) << "no defect text";

    // The unused tally over the repair texts.
    inspectionobjectEx2 repaired = row(1, minor);
    // This tally looks at units whose driver and repairer flags differ. With all repairer flags 0,
    // only unit 0 differs (1 against 0), and its repair text has type 1, giving 2.
    repaired.repairer0 = 0;
    repaired.repairer1 = 0;
    repaired.repairer2 = 0;
    // Written out because repair() cannot produce type 1.
    repaired.rsubcodemm0 = "8|1|1|mech1|" + std::string(kAfter);
    EXPECT_EQ(getMinorMajorNo({repaired}), 2);
    repaired.repairer0 = 1;
    // Unit 0 now agrees (1 and 1) and drops out. Unit 1 has no driver value against repairer 0,
    // which counts as a difference, and without a repair text its type is 0, giving 1.
    repaired.driver1 = std::nullopt;
    EXPECT_EQ(getMinorMajorNo({repaired}), 1) << "unit 1: none against 0 differs, typed minor";
    // Of the four pieces, only 7 is a complete entry with an id other than 0.
    EXPECT_EQ(hasitemsubcodes(entry("0", 1, kBefore) + ";;" + entry("7", 1, kBefore) + ";x|1"), 1);
    EXPECT_EQ(hasitemsubcodes(""), 0);
}

TEST(ReportViewMarks, AnItemWithDefectsBeforeAndAfterCreationShowsInBothTables) {
    inspectionobjectEx2 obj = powerItem();
    obj.driver0 = 1;
    obj.nc0 = "11/a,b";
    // Entry 7 at 09:00 takes sub-code a to the main row, and entry 8 at 11:00 takes b to the
    // en-route row. Each row then reads the shared repair text for its own ids only, so the main
    // row is noted (3) while the en-route row is still open (0).
    obj.dsubcodemm0 = entry("7", 1, kBefore) + ";" + entry("8", 1, kAfter);
    obj.rsubcodemm0 = repair("7", 3) + ";" + repair("8", 0);
    const ItemPlacement placed = placeItem(obj, kCreated, "T1", "");
    // Both rows are optional, so they must be asserted before they are dereferenced below.
    ASSERT_TRUE(placed.mainRow && placed.enrouteRow);
    EXPECT_FALSE(placed.mainRow->trailer);
    EXPECT_TRUE(placed.mainRow->CheckD);
    EXPECT_EQ(placed.mainRow->nc, "11/a");
    EXPECT_EQ(placed.mainRow->repairStatus, 3);
    EXPECT_TRUE(placed.enrouteRow->CheckD);
    EXPECT_EQ(placed.enrouteRow->nc, "11/b");
    EXPECT_EQ(placed.enrouteRow->repairStatus, 0);
    EXPECT_EQ(placed.enrouteRow->tractorlic1, "T1");
}

TEST(ReportViewMarks, PlacementByCreationTimes) {
    // No sub-codes: the bare code, no "/".
    inspectionobjectEx2 bare = powerItem();
    bare.nc0 = "11";
    // Id 0 stands for a defect without a sub-code, so the row shows 11 with no slash added.
    bare.dsubcodemm0 = entry("0", 1, kBefore);
    ItemPlacement placed = placeItem(bare, kCreated, "", "");
    ASSERT_TRUE(placed.mainRow);
    EXPECT_FALSE(placed.enrouteRow);
    EXPECT_TRUE(placed.mainRow->CheckD);
    EXPECT_EQ(placed.mainRow->nc, "11");

    // Added after the report: only en route, as stored.
    inspectionobjectEx2 later = powerItem();
    // Five minutes after the report, the item's own date decides: it goes en route even without a
    // defect, and its code is not split, so "11/z" comes through whole.
    later.create_dt = kCreated.addMinutes(5);
    later.nc0 = "11/z";
    placed = placeItem(later, kCreated, "", "");
    EXPECT_FALSE(placed.mainRow);
    ASSERT_TRUE(placed.enrouteRow);
    EXPECT_FALSE(placed.enrouteRow->CheckD);
    EXPECT_EQ(placed.enrouteRow->nc, "11/z");

    // No creation time on the item: only with en-route defects.
    inspectionobjectEx2 undated = powerItem();
    undated.create_dt = std::nullopt;
    placed = placeItem(undated, kCreated, "", "");
    EXPECT_FALSE(placed.mainRow || placed.enrouteRow);
    // The same undated item gains a row only through this entry, dated an hour after the report.
    undated.dsubcodemm0 = entry("0", 1, kAfter);
    placed = placeItem(undated, kCreated, "", "");
    EXPECT_FALSE(placed.mainRow);
    EXPECT_TRUE(placed.enrouteRow);

    // A report without a creation time has no rows at all.
    inspectionobjectEx2 found = powerItem();
    // checkEnroute still reports a checked 0 when there is no creation time, but placement must
    // not turn that into a row.
    found.dsubcodemm0 = entry("0", 1, kBefore);
    placed = placeItem(found, std::nullopt, "", "");
    EXPECT_FALSE(placed.mainRow || placed.enrouteRow);
}

TEST(ReportViewMarks, TrailerItemRowsCarryThreeUnits) {
    inspectionobjectEx2 obj;
    obj.trailer = std::nullopt;  // no value makes a trailer item
    // An item created at the very moment of the report still belongs to the main table.
    obj.create_dt = kCreated;
    obj.nc0 = "20";
    // nc1 is left without a value, yet unit 1 is expected to show 20, the same bare code as nc0.
    obj.nc2 = "20/q";
    obj.driver2 = 1;
    obj.dsubcodemm2 = entry("31", 1, kBefore);
    obj.rsubcodemm2 = repair("31", 4);
    const ItemPlacement placed = placeItem(obj, kCreated, "", "T2");
    ASSERT_TRUE(placed.mainRow);
    EXPECT_FALSE(placed.enrouteRow);
    EXPECT_TRUE(placed.mainRow->trailer);
    EXPECT_EQ(placed.mainRow->CheckDs, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(placed.mainRow->ncs, (std::vector<std::string>{"20", "20", "20/q"}));
    // Units without a D mark keep status 0. Unit 2's only entry is closed as no issue, so its 4
    // stands.
    EXPECT_EQ(placed.mainRow->repairStatuss, (std::vector<int>{0, 0, 4}));
    EXPECT_EQ(placed.mainRow->tractorlic2, "T2");
}
