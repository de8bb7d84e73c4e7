// The amend save of a completed report and the sub-code normalisation of item rows.
#include "OperationsFixture.h"
#include "data/SubcodeMMGroup.h"
#include "data/t_report_additional_info.h"
#include "operations/QorSqliteTool+Reports.h"

namespace operations_test {
namespace {

class ReportAmendTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeCatalogue();
        setOnline(false);
        // A completed report of T-101 with trailer TR-501 and one item row.
        exec("insert into inspection_report (inspectionid, vehicleid, vehiclename, status, trailer1id, tractorlic1, "
             "trailer2id, inspectresult, qorguid, change_his, local_status) values ('R1', 101, 'T-101', 2, 201, "
             "'TRL-7501', -1, 1, 'guid-r1', 'Inspection completed at 2024-03-20 09:00:00 by driver1<br/>', 0)");
        exec("insert into inspection_object (inspectionid, itemid, inspobjectid, templateid, driver0, dsubcodemm0, "
             "local_status) values ('R1', 2, 'I2', 1, 1, '21|1|0|20240320090000;22|0|1|20240320090000', 0)");
    }

    static trailerEx trailer(int id, const char* lic) {
        trailerEx t;
        t.id = id;
        t.trailerlic = lic;
        t.jurisdiction = "ON";
        t.hight = 4.5f;
        t.width = 2.5f;
        return t;
    }
    std::string amend(std::vector<inspection_object>& items, std::optional<trailerEx> t1 = std::nullopt,
                      std::optional<trailerEx> t2 = std::nullopt, bool isnodefects = false,
                      const std::vector<inspection_notes>& notes = {}, const std::string& id = "R1") {
        return api().SaveInspectionObjectandNotes(id, items, {}, notes, 101, "T-101", 1, "driver1", false, isnodefects,
                                                  {}, t1, t2, nullptr);
    }
    std::string report(const std::string& expr) {
        return value("select coalesce(" + expr + ", 'NULL') from inspection_report where inspectionid='R1'");
    }
};

TEST_F(ReportAmendTest, TheSameTrailerWritesOnlyTheHistoryAndTheItems) {
    const std::string now = nowText();
    inspection_object stored;
    stored.inspobjectid = "I2";
    stored.itemid = 2;
    stored.templateid = 1;
    stored.driver0 = 1;
    stored.dsubcodemm0 = "21|1|0|20240320090000;22|0|1|20240320090000";
    inspection_object added;
    added.itemid = 3;
    added.templateid = 1;
    added.driver0 = 0;
    std::vector<inspection_object> items = {stored, added};
    inspection_notes n;
    n.itemid = 3;
    n.notes = "Straps checked";

    ASSERT_EQ(amend(items, trailer(201, "TRL-7501"), trailer(202, "TRL-7502"), false, {n}), "true");

    EXPECT_EQ(report("change_his"), "Inspection completed at 2024-03-20 09:00:00 by driver1<br/>Updated at " + now +
                                        " by driver1<br/>");
    EXPECT_EQ(report("local_status || '|' || edit_by || '|' || edit_dt || '|' || inspectresult"),
              "2|driver1|" + now + "|1");
    // Trailer 1 is the stored one; trailer 2 (looked at because trailer1 is given) changed.
    EXPECT_EQ(report("trailer1id || '|' || trailer2id || '|' || tractorlic2"), "201|202|TRL-7502");
    EXPECT_EQ(countRows("checkout", "local_status=1 and vehicleid=202"), 1);
    EXPECT_EQ(countRows("checkout", "local_status=1 and vehicleid=201"), 0);

    EXPECT_EQ(value("select local_status from inspection_object where inspobjectid='I2'"), "2");
    ASSERT_TRUE(items[1].inspobjectid.has_value());
    // The new item was rebuilt from the catalogue, nothing checked (flag 0), no repair text.
    EXPECT_EQ(value("select local_status || '|' || dsubcodemm0 || '|' || coalesce(rsubcodemm0, 'NULL') from "
                    "inspection_object where inspobjectid='" + *items[1].inspobjectid + "'"),
              "1|" + items[1].dsubcodemm0.value_or("") + "|NULL");
    EXPECT_EQ(items[1].dsubcodemm0->substr(0, 7), "31|0|0|");
    EXPECT_EQ(value("select inspobjectid from inspection_notes where notes='Straps checked'"), *items[1].inspobjectid);
}

TEST_F(ReportAmendTest, OnlyAGivenTrailer1BringsTrailerChanges) {
    std::vector<inspection_object> items;
    // The stored trailer chosen again: no trailer columns, no check-out.
    ASSERT_EQ(amend(items, trailer(201, "OTHER-LIC")), "true");
    EXPECT_EQ(report("trailer1id || '|' || tractorlic1"), "201|TRL-7501");
    EXPECT_EQ(countRows("checkout", "local_status=1"), 0);
    // Without trailer1 a changed trailer2 is ignored.
    ASSERT_EQ(amend(items, std::nullopt, trailer(202, "TRL-7502")), "true");
    EXPECT_EQ(report("trailer1id || '|' || trailer2id"), "201|-1");
    EXPECT_EQ(countRows("checkout", "local_status=1"), 0);
    // A changed trailer 1: its columns and its check-out.
    ASSERT_EQ(amend(items, trailer(203, "TRL-7503")), "true");
    EXPECT_EQ(report("trailer1id || '|' || tractorlic1 || '|' || jurisdiction1 || '|' || width1 || '|' || hight1"),
              "203|TRL-7503|ON|2.5|4.5");
    EXPECT_EQ(value("select status || '|' || driver from vehicle where vehicleid=203"), "1|driver1");
    // Taking the trailer off checks nothing out.
    ASSERT_EQ(amend(items, trailer(-1, "")), "true");
    EXPECT_EQ(report("trailer1id"), "-1");
    EXPECT_EQ(countRows("checkout", "local_status=1"), 1);
}

TEST_F(ReportAmendTest, AMajorPutsTheUnitOutOfServiceAndAFailedCheckoutUndoesEverything) {
    inspection_object major;
    major.inspobjectid = "I2";
    major.itemid = 2;
    major.templateid = 1;
    major.driver0 = 1;
    major.forwardto = 2;
    major.dsubcodemm0 = "22|1|1|20240320090000";
    std::vector<inspection_object> items = {major};

    failInserts("checkout", "1");
    const std::vector<std::string> tables = {"inspection_report", "inspection_object", "vehicle", "trigger_message",
                                             "checkout"};
    std::vector<std::vector<std::string>> before;
    for (const auto& t : tables) before.push_back(snapshot(t));
    EXPECT_EQ(amend(items, trailer(203, "TRL-7503")), "false");
    for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(snapshot(tables[i]), before[i]) << tables[i];
    exec("drop trigger test_fail_checkout");

    EXPECT_EQ(amend(items), "major");
    EXPECT_EQ(value("select status || '|' || prev_status || '|' || driver from vehicle where vehicleid=101"), "2|3|");
    EXPECT_EQ(column("select ftitle || '|' || other_param from trigger_message"),
              (std::vector<std::string>{"Unit T-101 status changed to Out of service |2,"}));
    // No-defects on: the unit is not looked at.
    exec("update vehicle set status=3 where vehicleid=101");
    EXPECT_EQ(amend(items, std::nullopt, std::nullopt, true), "true");
    EXPECT_EQ(value("select status from vehicle where vehicleid=101"), "3");
}

TEST_F(ReportAmendTest, AnUnknownReportSavesNothing) {
    const auto before = snapshot("inspection_object");
    inspection_object added;
    added.itemid = 3;
    std::vector<inspection_object> items = {added};
    EXPECT_EQ(amend(items, std::nullopt, std::nullopt, false, {}, "R9"), "false");
    EXPECT_EQ(snapshot("inspection_object"), before);
}

// ---- Sub-code texts ---------------------------------------------------------------------

TEST(ReportSubcodeText, EntriesAreCutToFourFields) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, ""},
        {"", ""},
        {"11|1|0|20240320101000;13|0|1|20240320101000", "11|1|0|20240320101000;13|0|1|20240320101000"},
        {"13|1|1|mechanic1|20240320101500", "13|1|1|mechanic1"},
        {"11|1|0|20240320101000;", "11|1|0|20240320101000"},
        {"11|1|0|x;;13|0|1|y|z", "11|1|0|x;;13|0|1|y"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(QorSqliteTool::getCurrentRightSubcodemm(in), out) << in.value_or("<none>");
}

TEST_F(ReportAmendTest, TheUnitsAreNormalisedByTheirOwnRules) {
    // Item 1 has sub-codes a-d (11-14); item 6 (or any item without sub-codes) gets the pseudo entry 0.
    const std::string stamp = DateTime::now().addSeconds(-20).format("yyyyMMddHHmmss");
    const auto fixed = [](inspection_object o) { return QorSqliteTool::fixInspectionObjectSubcodemm(o); };
    const auto ids = [](const std::optional<std::string>& text, bool checkedOnly) {
        std::string out;
        SubcodeMMGroup g(text, ItemUseType::DEFECT);
        if (g.subcodeArray)
            for (const auto& e : *g.subcodeArray)
                if (!checkedOnly || e->isChk) out += std::to_string(e->id) + ",";
        return out;
    };

    inspection_object o;
    o.itemid = 1;
    o.templateid = 1;
    o.nc0 = o.nc1 = "1/c";
    o.rsubcodemm1 = "13|1|1|mechanic1|20240320090000";

    // Flag 1, empty texts: the power unit's repair text is replaced, the trailer's kept.
    o.driver0 = o.driver1 = 1;
    o.rsubcodemm0 = "11|1|0|x|20240320090000";
    inspection_object f = fixed(o);
    EXPECT_EQ(ids(f.dsubcodemm0, false), "11,12,13,14,");
    EXPECT_EQ(ids(f.dsubcodemm0, true), "13,");
    EXPECT_NE(f.dsubcodemm0->find("13|1|1|" + stamp), std::string::npos);
    EXPECT_EQ(f.rsubcodemm0, SubcodeMMGroup::getRsubcodeFromD(f.dsubcodemm0));
    EXPECT_EQ(ids(f.dsubcodemm1, true), "13,");
    EXPECT_EQ(f.rsubcodemm1, "13|1|1|mechanic1|20240320090000");

    // Flag 0 with checked entries: the power unit keeps them unchecked, the trailer loses both.
    o.driver0 = o.driver1 = 0;
    o.dsubcodemm0 = o.dsubcodemm1 = "11|1|0|20240320090000;13|1|1|20240320090000";
    f = fixed(o);
    EXPECT_EQ(ids(f.dsubcodemm0, false), "11,13,");
    EXPECT_EQ(ids(f.dsubcodemm0, true), "");
    EXPECT_EQ(f.rsubcodemm0, "");
    EXPECT_EQ(f.dsubcodemm1, "");
    EXPECT_EQ(f.rsubcodemm1, "");

    // Flag 0 with an empty text: the power unit is rebuilt unchecked, the trailer stays empty.
    o.dsubcodemm0 = o.dsubcodemm1 = "";
    f = fixed(o);
    EXPECT_EQ(ids(f.dsubcodemm0, false), "11,12,13,14,");
    EXPECT_EQ(ids(f.dsubcodemm0, true), "");
    EXPECT_EQ(f.dsubcodemm1, "");

    // No flag, empty texts: the power unit is rebuilt unchecked with its repair text untouched;
    // the trailer is rebuilt with the NSC codes checked and its repair text derived when empty.
    o.driver0 = o.driver1 = std::nullopt;
    o.rsubcodemm0 = "keep";
    o.rsubcodemm1 = "";
    f = fixed(o);
    EXPECT_EQ(ids(f.dsubcodemm0, true), "");
    EXPECT_EQ(f.rsubcodemm0, "keep");
    EXPECT_EQ(ids(f.dsubcodemm1, true), "13,");
    EXPECT_EQ(f.rsubcodemm1, SubcodeMMGroup::getRsubcodeFromD(f.dsubcodemm1));

    // A present text with a flag other than 0 is only cut to four fields.
    o.driver0 = 1;
    o.dsubcodemm0 = "13|1|1|mechanic1|20240320090000";
    EXPECT_EQ(fixed(o).dsubcodemm0, "13|1|1|mechanic1");

    // An item without catalogue sub-codes gets the one entry with id 0.
    exec("insert into checklist_item (itemid, name, itemtype_def) values (999, 'Horn', 0)");
    inspection_object plain;
    plain.itemid = 999;
    plain.driver0 = 1;
    EXPECT_EQ(ids(fixed(plain).dsubcodemm0, true), "0,");
}

TEST(ReportSubcodeText, TheFirstRowOfAnItemIsFound) {
    std::vector<inspection_object> rows(3);
    rows[0].itemid = 5;
    rows[0].inspobjectid = "a";
    rows[1].inspobjectid = "b";
    rows[2].itemid = 5;
    rows[2].inspobjectid = "c";
    EXPECT_EQ(QorSqliteTool::getinspobjectid(rows, 5)->inspobjectid, "a");
    EXPECT_EQ(QorSqliteTool::getinspobjectid(rows, std::nullopt)->inspobjectid, "b");
    EXPECT_FALSE(QorSqliteTool::getinspobjectid(rows, 6).has_value());
}

}  // namespace
}  // namespace operations_test
