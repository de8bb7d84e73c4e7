// The checklist grid's item states: the unit's stored columns, the open request of a new
// report and its D lock, the row names' unit parts and whose template a row comes from.
#include "scenes/report_editor/EditorFixture.h"

namespace {

// Builds the smallest checklist item the tests need, with its texts derived from the id: row(57)
// is named "Item 57" and has inspobjectid "obj-57". No flag or defect column is filled in, so
// whatever a test expects in the state comes from what it sets itself.
inspectionobjectEx2 row(int itemid) {
    inspectionobjectEx2 obj;
    obj.itemid = itemid;
    obj.name = "Item " + std::to_string(itemid);
    obj.inspobjectid = "obj-" + std::to_string(itemid);
    obj.templateid = 7;
    return obj;
}

}  // namespace

class GridItemStates : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        // Opening with inspectionid "-1" gives a new report. Tests about stored columns change
        // m_id afterwards, before they build a state.
        ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        e = editor();
        ASSERT_NE(e, nullptr);
    }
};

TEST_F(GridItemStates, AStoredRowTakesItsUnitsColumnsAndDFromCheckedEntries) {
    e->m_id = "stored-report";
    inspectionobjectEx2 obj = row(57);
    obj.code = "1";
    obj.driver0 = 1;  // stored D, but the defect text has no checked entry
    // In this text the second field says whether the entry is checked. "5|0|0" is unchecked, so
    // unit 0 ends without D although driver0 is 1; "5|1|1" below is checked and turns D on for
    // unit 1 although driver1 is 0.
    obj.dsubcodemm0 = "5|0|0|driver1|20240101000000";
    obj.nc0 = "nsc0";
    obj.check1 = 0;
    obj.driver1 = 0;  // stored without D, but an entry is checked
    obj.repairer1 = 1;
    obj.dsubcodemm1 = "5|1|1|driver1|20240101000000";
    obj.nc1 = "nsc1";
    obj.check2 = 1;
    obj.nc2 = "nsc2";
    struct Case {
        int unit;
        bool c, d, r;
        const char* nsc;
    };
    // Units 0 and 3 must both read the columns ending in 0, with C coming from code, while units 1
    // and 2 read check1 and check2. One object carries different values for the units, so a
    // mixed-up column shows as a wrong flag or nsc text.
    for (const Case& c : {Case{0, true, false, false, "nsc0"}, Case{3, true, false, false, "nsc0"},
                          Case{1, false, true, true, "nsc1"}, Case{2, true, false, false, "nsc2"}}) {
        SCOPED_TRACE("unit " + std::to_string(c.unit));
        auto s = e->addTractorTableTr1(obj, {}, {}, 101, c.unit);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->isChecked, c.c);
        EXPECT_EQ(s->CheckD, c.d);
        EXPECT_EQ(s->CheckR, c.r);
        EXPECT_EQ(s->nsc.value_or(""), c.nsc);
        EXPECT_EQ(s->truckTrailerInd, c.unit);
        EXPECT_EQ(s->itemid, 57);
        EXPECT_FALSE(s->isCheckCDisabled);
    }
}

TEST_F(GridItemStates, ANewReportStartsFromTheOpenRequestAndLocksDWithoutSubcodes) {
    inspectionobjectEx2 obj = row(57);
    obj.code = "1";  // a new report takes no stored flags
    request_objectEx request;
    request.itemid = 57;
    request.requestid = "REQ-1";
    request.nsc0 = "req-nsc";
    struct Case {
        const char* defect;
        bool locked;
    };
    // Both texts hold one checked entry, so D is on in both cases. They differ in the first field
    // alone: with 0 the D toggle is locked, with 5 it stays free.
    for (const Case& c : {Case{"0|1|0|driver1|20240101000000", true}, Case{"5|1|0|driver1|20240101000000", false}}) {
        SCOPED_TRACE(c.defect);
        request.dsubcodemm0 = c.defect;
        auto s = e->addTractorTableTr1(obj, {}, {request}, 101, 0);
        EXPECT_TRUE(s->CheckD);
        EXPECT_FALSE(s->isChecked);
        EXPECT_EQ(s->isCheckDDisabled, c.locked);
        EXPECT_EQ(s->nsc.value_or(""), "req-nsc");
        EXPECT_EQ(s->defectmm.getCheckedSize(), 1);
    }
    // Another item's request does nothing; a noted item shows its notes flag.
    auto plain = e->addTractorTableTr1(row(58), {"58"}, {request}, 101, 0);
    // The request names item 57 and this row is item 58, so its checked entry must not leak in.
    // The colour 1 comes from "58" being in the list passed as second argument.
    EXPECT_FALSE(plain->CheckD);
    EXPECT_FALSE(plain->isCheckDDisabled);
    EXPECT_EQ(plain->color, 1);
}

TEST_F(GridItemStates, AnUnreadableStoredTextGivesAnEmptyGroup) {
    e->m_id = "stored-report";
    inspectionobjectEx2 obj = row(57);
    // The first field is no number and the later fields are missing. The state must still be
    // built, with an empty defect group and D off.
    obj.dsubcodemm0 = "x|1";
    auto s = e->addTractorTableTr1(obj, {}, {}, 101, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->CheckD);
    EXPECT_EQ(s->defectmm.getSize(), 0);
}

TEST_F(GridItemStates, RowNamesAndTemplateOwners) {
    // Unit 3 shares its columns with unit 0 but gets a name part of its own, "2", so their rows
    // can be told apart. An unknown unit such as 9 and a missing one both fall back to "1".
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(0), "1");
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(3), "2");
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(1), "2_1");
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(2), "2_2");
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(9), "1");
    EXPECT_EQ(SceneEditInspectionReport::getIdExtension(std::nullopt), "1");

    const auto tpl = [](int id) {
        inspection_templateEx t;
        t.templateid = id;
        return t;
    };
    inspectionobjectEx2 obj = row(57);
    obj.templateid = 8;
    e->_truckTemplate = tpl(7);
    e->_trailer1Template.reset();
    e->_trailer2Template.reset();
    // Template 8 belongs to no unit yet, so the item falls back to the power unit.
    EXPECT_EQ(e->getVehicleType(obj), VehicleType::TRUCK);
    e->_trailer2Template = tpl(8);
    EXPECT_EQ(e->getVehicleType(obj), VehicleType::TRAILER2);
    e->_trailer1Template = tpl(8);
    // With 8 on both trailers the first one wins, and below the power unit wins over both. The
    // order of the comparisons therefore decides the result.
    EXPECT_EQ(e->getVehicleType(obj), VehicleType::TRAILER1);
    e->_truckTemplate = tpl(8);  // the power unit shares the trailer's template
    EXPECT_EQ(e->getVehicleType(obj), VehicleType::TRUCK);
}
