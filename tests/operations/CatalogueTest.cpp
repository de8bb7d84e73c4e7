// The checklist catalogue on the demo fleet: help texts per department with the "Default" ones
// behind them, the trip help list of a report, sub-codes with their types from the unit's
// templates, the item defect panel's entries around the item row's last save, and the
// major/minor decision over a defect text.
#include <algorithm>

#include "OperationsFixture.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "operations/QorSqliteTool+Queries.h"

namespace operations_test {
namespace {

// Runs the checklist queries on the seeded fleet and compares the returned rows with fixed
// expectations. Most calls go through api(); a few go to Q directly, for inputs such as an empty
// item list or a bare defect text. SetUp fills the tables, then the tests change single rows with
// exec or put and ask again. The order of statements in a test therefore matters: expectations
// above an update describe the seeded state, those below it the changed one.
class CatalogueTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeQueryTables();
    }
    std::string reportOf(int vehicleid) {
        return value("select inspectionid from inspection_report where vehicleid=" + std::to_string(vehicleid));
    }
    // The guid is built from the id, so id 20 gives "test-help-20"; a test that adds several helps
    // needs a different id for each.
    void addHelp(int id, int itemid, const std::string& group, const std::string& notes) {
        item_help help;
        help.id = id;
        help.itemid = itemid;
        help.groupname = group;
        help.notes = notes;
        help.qorguid = "test-help-" + std::to_string(id);
        put(help);
    }
};

// These four texts must match the seeded help notes character for character, because the tests
// compare them with EXPECT_EQ.
const std::string kBrakeDefault = "Build pressure to governor cut-out, then check the leak-down rate with the engine off.";
const std::string kBrakeLinehaul = "Linehaul units: also check the spring brake release on every drive axle.";
const std::string kTiresDefault = "Check inflation on every tire with a gauge; tread depth at least 3 mm.";
const std::string kTiresCity = "City units: check the inner duals for curb damage.";

TEST_F(CatalogueTest, HelpTextsOfTheUnitsDepartmentElseTheDefaultOnes) {
    // categoryname is the help group whose text was used, or the item's category name when there
    // is no help. itemtype is empty when none of the unit's templates holds the item.
    struct Case {
        const char* what;
        int itemid;
        int vehicleid;
        std::string notes;
        std::string categoryname;
        std::string itemtype;
    };
    // Help group and item type are found separately: item 1 gets the Linehaul text on both 103 and
    // 201, but a type only on 103, whose template holds the item.
    const Case cases[] = {
        {"Linehaul's own help", 1, 103, kBrakeLinehaul, "Linehaul", "Minor"},
        {"City Delivery has none for the brakes", 1, 104, kBrakeDefault, "Default", "Minor"},
        {"City Delivery's own tire help, the item on none of the unit's templates", 17, 104, kTiresCity,
         "City Delivery", ""},
        {"Linehaul has none for the tires", 17, 201, kTiresDefault, "Default", "Minor"},
        {"no help at all: the category's name", 2, 103, "", "Cab and Controls", "Minor"},
        {"a trailer of Linehaul, its template without the item", 1, 201, kBrakeLinehaul, "Linehaul", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = api().getItemHelpList(c.itemid, c.vehicleid);
        // ASSERT ends the test here, since rows[0] must not be read from an empty result.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].notes, c.notes);
        EXPECT_EQ(rows[0].categoryname, c.categoryname);
        EXPECT_EQ(rows[0].itemtype, c.itemtype);
    }
    // The first case above gave "Minor" for this same item and unit, so the changed template row
    // alone accounts for "Major".
    exec("update template_object set itemtype=1 where templateid=1 and itemid=1");
    EXPECT_EQ(api().getItemHelpList(1, 103)[0].itemtype, "Major");

    // Two notes are joined by "\r\n" without one at the end; an empty note and a deleted one
    // are not shown.
    addHelp(20, 4, "Default", "Second check.");
    // This row is live but empty; if it were joined like the others, the expected text would end
    // in an extra "\r\n".
    addHelp(21, 4, "Default", "");
    item_help deleted;
    deleted.id = 22;
    deleted.itemid = 4;
    deleted.groupname = "Default";
    deleted.notes = "Deleted.";
    deleted.delete_dt = DateTime::now();
    deleted.qorguid = "test-help-22";
    put(deleted);
    // Unit 201 belongs to Linehaul, which has no help of its own for item 4, so the seeded Default
    // note and note 20 are both used, folded into one row.
    const auto rows = api().getItemHelpList(4, 201);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].notes,
              "Look for a gap between fifth wheel and trailer apron; tug test before leaving.\r\nSecond check.");
}

TEST_F(CatalogueTest, TheTripHelpListsTheOpenDefectsOfEachUnitInTurn) {
    const std::string lamp = reportOf(101);  // item 14 defective on trailer 1 (TR-501)
    addHelp(20, 14, "Default", "Second lamp note.");
    // Open defects on the power unit too: item 2, and item 17 (repaired) and 19 (no repairer).
    exec("update inspection_object set driver0=1 where inspectionid='" + lamp + "' and itemid in (2, 17, 19)");
    exec("update inspection_object set repairer0=1 where inspectionid='" + lamp + "' and itemid=17");
    // A null repairer0 does not count as open: item 19 has driver0=1 but is absent from the two
    // rows expected below.
    exec("update inspection_object set repairer0=null where inspectionid='" + lamp + "' and itemid=19");

    const auto rows = api().initTripHelp(101, lamp);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].itemid, 2);
    // A defect without help is still listed, with empty notes and -1 as its category id.
    EXPECT_EQ(rows[0].notes, "");
    EXPECT_EQ(rows[0].categoryid, -1);
    EXPECT_EQ(rows[1].itemid, 14);
    EXPECT_EQ(rows[1].notes,
              "Walk around with lamps and four-way flashers on; clean every reflector.<br/>Second lamp note.<br/>");
    EXPECT_EQ(rows[1].categoryname, "Default");

    // None of these names a report; each must give an empty list, not an error.
    for (const char* id : {"-1", "abc", ""}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(api().initTripHelp(101, id).empty());
    }
    std::vector<triphelp> list;
    // The same report gives two rows above, but with 3 as the last argument the call returns 0 and
    // adds nothing to the list.
    EXPECT_EQ(Q::getItemHelpListAll(list, lamp, 101, 3), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(CatalogueTest, SubcodesWithTheTypesOfTheUnitsTemplate) {
    // Template 3 (the trailers') makes sub-code 172 of item 17 major.
    const auto onTrailer = api().getItemSubcodesList(17, 201);
    ASSERT_EQ(onTrailer.size(), 4u);
    for (const auto& s : onTrailer) {
        SCOPED_TRACE(*s.subcodeid);
        EXPECT_EQ(s.itemid, 17);
        // The sub-codes without an override must have no type at all; a stored 0 would not equal
        // nullopt and would fail here.
        EXPECT_EQ(s.itemtype, s.subcodeid == 172 ? std::optional<int>(1) : std::nullopt);
    }
    const auto onTractor = api().getItemSubcodesList(17, 101);
    // The lambda tests whether a type is present, not its value, so even a 0 would count as a
    // type.
    EXPECT_TRUE(std::none_of(onTractor.begin(), onTractor.end(), [](const auto& s) { return s.itemtype; }));

    // An unreadable override ends the pass; what was set before it stays.
    exec("update template_object set subcodemm='171|2;x|1;173|1' where templateid=3 and itemid=17");
    // Traced: 171|2 is applied, x is no number and stops the pass, so 173|1 is never reached. The
    // four rows still come back; only their types are affected.
    const auto partly = api().getItemSubcodesList(17, 201);
    ASSERT_EQ(partly.size(), 4u);
    EXPECT_EQ(partly[0].itemtype, 2);  // 171 ("a")
    EXPECT_FALSE(partly[2].itemtype);  // 173 ("c")

    // Several items, by code; none for no items.
    const auto both = Q::getItemSubcodesList1({13, 19}, 101);
    std::vector<std::string> codes;
    for (const auto& s : both) codes.push_back(*s.subcode);
    // Rows are sorted by code across the items, so the two "a" entries stand together even though
    // they belong to different items.
    EXPECT_EQ(codes, (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_TRUE(Q::getItemSubcodesList(std::vector<int>{}).empty());
    EXPECT_TRUE(Q::getItemSubcodesList(std::optional<int>()).empty());
}

TEST_F(CatalogueTest, EntriesCheckedBeforeTheItemRowsLastSaveAreLocked) {
    const std::string brake = reportOf(103);
    exec("update inspection_object set edit_dt='2024-03-19 12:00:00' where inspectionid='" + brake + "' and itemid=1");
    // The fields are sub-code id, checked, major, and time as yyyyMMddHHmmss. Against the noon
    // save, 11 is one second early, 12 is equal, 13 is one second late, and 14 is early but
    // unchecked.
    const std::string defects = "11|1|0|20240319115959;12|1|0|20240319120000;13|1|1|20240319120001;14|0|1|20240319100000";

    const auto entries = api().getItemSelSubcodes(brake, defects, "", ItemUseType::DEFECT, 1, 1);
    ASSERT_EQ(entries.size(), 4u);
    struct Expected {
        int id;
        bool checked;
        bool disabled;
    };
    // Equality locks too (12), and an unchecked entry stays open however old it is (14).
    const Expected expected[] = {{11, true, true}, {12, true, true}, {13, true, false}, {14, false, false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(entries[i].id, expected[i].id);
        EXPECT_EQ(entries[i].isChk, expected[i].checked);
        EXPECT_EQ(entries[i].isDisabled, expected[i].disabled);
    }

    // Repairs: the checked defects only, their repair state from the repair text.
    const auto repairs =
        api().getItemSelSubcodes(brake, defects, "11|1|0|mechanic1|20240319115000;13|1|1|mechanic1|20240319130000",
                                 ItemUseType::REPAIR, 1, 1);
    // Entry 14 is unchecked in the defect text and drops out. 11 was repaired at 11:50, before the
    // save, and is locked; 13 at 13:00 is not; 12 has no repair entry and shows unchecked.
    ASSERT_EQ(repairs.size(), 3u);
    EXPECT_EQ(repairs[0].id, 11);
    EXPECT_TRUE(repairs[0].isChk);
    EXPECT_TRUE(repairs[0].isDisabled);
    EXPECT_EQ(repairs[1].id, 12);
    EXPECT_FALSE(repairs[1].isChk);
    EXPECT_EQ(repairs[2].id, 13);
    EXPECT_TRUE(repairs[2].isChk);
    EXPECT_FALSE(repairs[2].isDisabled);

    // A new item (no row yet) locks nothing; an item without catalogue sub-codes, no item id
    // and a malformed text give no entries.
    const auto fresh = api().getItemSelSubcodes("no-such-report", defects, "", ItemUseType::DEFECT, 1, 1);
    ASSERT_EQ(fresh.size(), 4u);
    // Entry 11 was locked above with the same text; without an item row there is no save time to
    // compare it with.
    EXPECT_FALSE(fresh[0].isDisabled);
    exec("delete from checklist_item_subcodes where itemid=2");
    EXPECT_TRUE(api().getItemSelSubcodes(brake, "", "", ItemUseType::DEFECT, 2, 1).empty());
    EXPECT_TRUE(api().getItemSelSubcodes(brake, defects, "", ItemUseType::DEFECT, std::nullopt, 1).empty());
    EXPECT_TRUE(api().getItemSelSubcodes(brake, "x|1|1|2024", "", ItemUseType::DEFECT, 1, 1).empty());
}

TEST_F(CatalogueTest, MajorOrMinorOverADefectText) {
    struct Case {
        const char* text;
        int expected;
    };
    // An entry counts as major only with 1 in both the second and third fields, and one such entry
    // is enough for the whole text. A trailing ";" does no harm.
    const Case cases[] = {
        {"13|1|1|20240318061000", ItemType::MAJOR},
        {"13|0|1|20240318061000", ItemType::MINOR},
        {"13|1|2|20240318061000", ItemType::MINOR},
        {"11|1|0|20240318061000;13|1|1|20240318061000;", ItemType::MAJOR},
        {"", ItemType::MINOR},
        {"13|1", ItemType::MINOR},
        {"x|1|1|2024;13|1|1|2024", ItemType::MAJOR},
        {"13|1|y|2024", ItemType::MINOR},
        {";;", ItemType::MINOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The second argument is MAJOR for every case, yet six of them expect MINOR, so it does
        // not decide those results.
        EXPECT_EQ(Q::getTypeforItem(std::string(c.text), ItemType::MAJOR), c.expected);
    }
    EXPECT_EQ(Q::getTypeforItem(std::nullopt, std::nullopt), ItemType::MINOR);
}

TEST_F(CatalogueTest, TheCatalogueForAddingItems) {
    EXPECT_EQ(api().initItemsGroup().size(), 3u);
    const auto categories = api().initItemCategory();
    ASSERT_EQ(categories.size(), 8u);
    EXPECT_EQ(categories[0].name, "Body and Frame");
    // Only the items are marked deleted, not the category, and that is enough to take it from the
    // list.
    exec("update checklist_item set delete_dt='2024-03-19 00:00:00' where categoryid=5");
    EXPECT_EQ(api().initItemCategory().size(), 7u);  // Coupling has no live item left

    const auto brakes = api().initMaintenanceItems(1, "");
    ASSERT_EQ(brakes.size(), 3u);
    EXPECT_EQ(brakes[0].categoryname, "Brakes");
    // No category means all of them. The 24 are counted after the deletion above, so moving this
    // line before it would change the number.
    EXPECT_EQ(api().initMaintenanceItems(std::nullopt, "").size(), 24u);
    // Blanks, the empty part and "x" are passed over; 1, 2, 3 and 20 are left out, and 24 - 4 =
    // 20.
    const auto rest = api().initMaintenanceItems(std::nullopt, "1, 2,3,,x,20");
    EXPECT_EQ(rest.size(), 20u);
    EXPECT_TRUE(std::none_of(rest.begin(), rest.end(), [](const auto& i) { return i.itemid <= 3 || i.itemid == 20; }));
    // This text holds no readable item number, so nothing is left out and the count equals that
    // for the empty text.
    EXPECT_EQ(api().initMaintenanceItems(std::nullopt, "') or 1=1 --").size(), 24u);
}

}  // namespace
}  // namespace operations_test
