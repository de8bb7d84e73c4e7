// The records the saves write: the item rows with a column set per unit from the row widgets,
// the rows of added and trailer-only items, the template rows of added items, the report row
// from the header form, the note copies, and the count the completeness rule reads.
#include "data/AppTool.h"
#include "scenes/report_editor/SaveFixture.h"

namespace {

// Sub-code texts with one entry, sub-code 5 marked. Both constants hold the same characters and
// differ in which kind of group reads them, so a test picks the kind through the use type it
// passes to written().
constexpr const char* kDefect = "5|1|0|driver1|20240101000000";
constexpr const char* kRepair = "5|1|0|driver1|20240101000000";

// The texts as the sub-code groups write them back.
std::string written(const char* text, int useType) {
    // The text is parsed and written again with the getter of the same kind. Expected values of
    // rows that have a widget go through this round trip, so the tests compare what a group writes
    // and do not depend on it matching the constant character for character.
    const SubcodeMMGroupEx group(std::string(text), useType);
    return useType == ItemUseType::DEFECT ? group.getDsubcodemm() : group.getRsubcodemm();
}

// One unit's column set in a form that compares easily: check, defect and repair flags, then the
// note code and the two sub-code texts. A missing number becomes -1 and a missing text "(none)",
// which keeps a column without a value apart from a stored 0 or "".
struct Unit {
    int c, d, r;
    std::string nc, dsub, rsub;
};

// Picks the columns of one unit out of the flat row: 0 for the main set, 1 for trailer 1, and any
// other number falls through to trailer 2's set.
Unit unitOf(const inspection_object& o, int unit) {
    switch (unit) {
        case 0:
            // The main set has its check in the text column code, while the trailers have the
            // numbers check1 and check2. "1" gives 1, "0" gives 0, and anything else gives -1, so
            // an unexpected code fails the comparison instead of passing as unchecked.
            return {o.code == "1" ? 1 : o.code == "0" ? 0 : -1, o.driver0.value_or(-1), o.repairer0.value_or(-1),
                    o.nc0.value_or("(none)"), o.dsubcodemm0.value_or("(none)"), o.rsubcodemm0.value_or("(none)")};
        case 1:
            return {o.check1.value_or(-1), o.driver1.value_or(-1), o.repairer1.value_or(-1), o.nc1.value_or("(none)"),
                    o.dsubcodemm1.value_or("(none)"), o.rsubcodemm1.value_or("(none)")};
        default:
            return {o.check2.value_or(-1), o.driver2.value_or(-1), o.repairer2.value_or(-1), o.nc2.value_or("(none)"),
                    o.dsubcodemm2.value_or("(none)"), o.rsubcodemm2.value_or("(none)")};
    }
}

// Compares field by field with non-fatal checks, so one run reports every column that differs, and
// the trace names the unit they belong to.
void expectUnit(const inspection_object& o, int unit, const Unit& want) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const Unit got = unitOf(o, unit);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.d, want.d);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.nc, want.nc);
    EXPECT_EQ(got.dsub, want.dsub);
    EXPECT_EQ(got.rsub, want.rsub);
}

// A unit with nothing to report is still written out, with zeros and empty texts. Since unitOf
// turns missing values into -1 and "(none)", a row that left these columns unset would not match
// this.
const Unit kBlank{0, 0, 0, "", "", ""};

}  // namespace

class RecordsTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // A fatal failure in the base SetUp ends just that function and control comes back here.
        // Without this return the grid would be cleared on an editor that may not have opened.
        if (HasFatalFailure()) return;
        clearGrid();
    }
};

// ---- Item rows

TEST_F(RecordsTest, ATrailerItemTakesOneColumnSetPerTrailerSetAndAPowerUnitItemOnlyItsOwn) {
    e->m_id = "R-1";
    const inspectionobjectEx2 brakes = item(11, 0, "obj-11");
    const inspectionobjectEx2 doors = item(12, 1, "obj-12");
    e->_tractorTruckList = {brakes, doors};
    addRow(brakes, 0, Row().checked().nscText("N11"));
    // A trailer item's row on unit 3, the trailer part, fills the main column set. That is why
    // N12/5 is expected under unit 0 below, while the rows on units 1 and 2 fill the sets of the
    // same number.
    addRow(doors, 3, Row().defective(kDefect).repaired(kRepair).nscText("N12/5"));
    addRow(doors, 1, Row().checked().nscText("T1"));
    addRow(doors, 2, Row().defective(kDefect).nscText("T2/5"));
    // A power-unit item's trailer rows, where there are any, are never read.
    addRow(brakes, 1, Row().defective().nscText("never"));

    const std::string defect = written(kDefect, ItemUseType::DEFECT);
    // The order is check, defect, repair, note code, defect text, repair text. So the doors are
    // unchecked, defective and repaired in the main set.
    const Unit mainDoors{0, 1, 1, "N12/5", defect, written(kRepair, ItemUseType::REPAIR)};
    const Unit trailer1Doors{1, 0, 0, "T1", "", ""};
    const Unit trailer2Doors{0, 1, 0, "T2/5", defect, ""};
    struct Case {
        int trailers;
        Unit unit1, unit2;
    };
    // The row widgets stay the same in all three cases and just the trailers change. With none
    // set, T1 and T2/5 must not appear although their widgets exist; with one set, T1 appears and
    // trailer 2's columns stay blank.
    for (const Case& c : {Case{0, kBlank, kBlank}, Case{1, trailer1Doors, kBlank}, Case{2, trailer1Doors, trailer2Doors}}) {
        SCOPED_TRACE(std::to_string(c.trailers) + " trailers");
        // An id of 0 stands for no trailer here. Both trailers are set again on each pass, so
        // nothing carries over from the previous case.
        setTrailer(1, c.trailers >= 1 ? 201 : 0, "TRL-7501");
        setTrailer(2, c.trailers >= 2 ? 202 : 0, "TRL-7502");
        const std::vector<inspection_object> rows = e->getInspectionObject();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].itemid, 11);
        expectUnit(rows[0], 0, {1, 0, 0, "N11", "", ""});
        expectUnit(rows[0], 1, kBlank);
        expectUnit(rows[0], 2, kBlank);
        EXPECT_EQ(rows[1].itemid, 12);
        expectUnit(rows[1], 0, mainDoors);
        expectUnit(rows[1], 1, c.unit1);
        expectUnit(rows[1], 2, c.unit2);
    }
}

TEST_F(RecordsTest, EveryRowCarriesTheReportTheSignerAndItsSourcesIds) {
    e->m_id = "R-7";
    inspectionobjectEx2 brakes = item(11, 0, "obj-11");
    // Set to values other than the 1 and 2 that an added item's template row is expected to carry
    // further down, so a fixed default in the saved row would show.
    brakes.templateid = 3;
    brakes.forwardto = 4;
    e->_tractorTruckList = {brakes};
    addRow(brakes, 0, Row());
    // The expected id is read from the user table by account name, so the test does not depend on
    // the number the seed data gave driver1.
    const std::string userid = sqlValue("select fid from t_user where faccount = 'driver1'");
    const std::vector<inspection_object> rows = e->getInspectionObject();
    ASSERT_EQ(rows.size(), 1u);
    const inspection_object& o = rows[0];
    EXPECT_EQ(o.inspobjectid.value_or(""), "obj-11");
    EXPECT_EQ(o.inspectionid.value_or(""), "R-7");
    EXPECT_EQ(o.templateid, 3);
    EXPECT_EQ(o.forwardto, 4);
    EXPECT_EQ(std::to_string(o.userid.value_or(-1)), userid);
    EXPECT_EQ(o.create_by.value_or(""), "driver1");
    EXPECT_EQ(o.edit_by.value_or(""), "driver1");
    // The row was placed without any mark, and it must come out as zeros and empty texts, not as
    // missing values.
    expectUnit(o, 0, kBlank);
}

TEST_F(RecordsTest, AddedAndTrailerOnlyItemsFollowInOrderAsRowsNotYetStored) {
    e->m_id = "R-2";
    const inspectionobjectEx2 brakes = item(11, 0, "obj-11");
    inspectionobjectEx2 added = item(21, 0, "10020");  // an added item's id in memory
    added.itemtype = 1;
    const inspectionobjectEx2 extra1 = item(31, 1, "obj-31");
    const inspectionobjectEx2 extra2 = item(41, 1, "obj-41");
    e->_tractorTruckList = {brakes};
    e->_tempInsepectionItems = {added};
    e->_trailer1InspectionItemList = {extra1};
    e->_trailer2InspectionItemList = {extra2};
    setTrailer(1, 201);
    setTrailer(2, 202);
    addRow(brakes, 0, Row().checked());
    addRow(added, 0, Row().defective(kDefect).nscText("A"));
    // Both trailer-only items get a widget in the trailer part and on both trailers, but each is
    // checked on one trailer alone: item 31 on unit 1, item 41 on unit 2. The checks on check1 and
    // check2 below rely on this.
    for (int unit : {3, 1, 2}) {
        addRow(extra1, unit, Row().checked(unit == 1));
        addRow(extra2, unit, Row().checked(unit == 2));
    }

    const std::vector<inspection_object> rows = e->getInspectionObject();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<int> order = {11, 21, 31, 41};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(rows[i].itemid, order[i]);
        // Just the first row has a stored record to update. The added item's in-memory id 10020
        // and the trailer-only items' obj-31 and obj-41 must all give way to "-1".
        EXPECT_EQ(rows[i].inspobjectid.value_or(""), i == 0 ? "obj-11" : "-1");
    }
    expectUnit(rows[1], 0, {0, 1, 0, "A", written(kDefect, ItemUseType::DEFECT), ""});
    EXPECT_EQ(rows[2].check1, 1);
    EXPECT_EQ(rows[3].check2, 1);
    // The list of rows not yet stored is the same tail.
    const std::vector<inspection_object> fresh = e->getNewInspObjectList1();
    // The four rows less the stored item 11 leave 21, 31 and 41, in the same order as above.
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[0].itemid, 21);
    EXPECT_EQ(fresh[2].itemid, 41);

    // One template row per added item, with nothing but its item's settings.
    const std::vector<template_object> templates = e->getNewTemplateObjList1();
    // There are three new item rows but one template row: the trailer-only items 31 and 41 must
    // not produce any.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].itemid, 21);
    EXPECT_EQ(templates[0].templateid, 1);
    EXPECT_EQ(templates[0].itemtype, 1);
    EXPECT_EQ(templates[0].forwardto, 2);
    EXPECT_EQ(templates[0].deficiencytype, 0);
    EXPECT_EQ(templates[0].inspectionid.value_or(""), "R-2");
    EXPECT_FALSE(templates[0].templateobjectid.has_value());
}

TEST_F(RecordsTest, AUnitWithoutItsRowKeepsTheColumnsTheItemHeld) {
    // The item carries values in its own columns and no widget is placed for it, so whatever is
    // saved has to come from these fields.
    inspectionobjectEx2 stored = item(11, 1, "obj-11");
    stored.code = "1";
    stored.driver0 = 0;
    stored.nc0 = "kept";
    stored.check1 = 0;
    stored.driver1 = 1;
    stored.repairer1 = 1;
    stored.dsubcodemm1 = kDefect;
    stored.rsubcodemm1 = kRepair;
    stored.nc1 = "kept/5";
    e->_tractorTruckList = {stored};
    setTrailer(1, 201);
    // Neither the trailer part's row nor trailer 1's row is there.
    const std::vector<inspection_object> rows = e->getInspectionObject();
    ASSERT_EQ(rows.size(), 1u);
    expectUnit(rows[0], 0, {1, 0, 0, "kept", "", ""});
    // Compared with the raw constants, not with written(): without a widget the texts are carried
    // over from the item as they are.
    expectUnit(rows[0], 1, {0, 1, 1, "kept/5", kDefect, kRepair});
    // Trailer 2 is not set, so its columns are blank and there is nothing to keep.
    expectUnit(rows[0], 2, kBlank);
}

TEST_F(RecordsTest, AnUnreadableStoredUserIdIsSavedAsZero) {
    // Replaces the user id kept at sign-in with a text that is no number. Both the item rows and
    // the report record must then fall back to 0 and still be built.
    AppTool::SetString(std::string(ConstVar::KeyUserId), "not-a-number", true);
    const inspectionobjectEx2 brakes = item(11, 0, "obj-11");
    e->_tractorTruckList = {brakes};
    addRow(brakes, 0, Row());
    const std::vector<inspection_object> rows = e->getInspectionObject();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].userid, 0);
    SceneEditInspectionReport::SaveNumbers numbers;
    EXPECT_EQ(e->newReportRecord(numbers, "").userid, 0);
}

// ---- Note copies

TEST_F(RecordsTest, ANoteCopyTakesEveryValueOfThePendingNoteAlsoTheEmptyOnes) {
    inspection_notesEx pending = pendingNote(11, "Cracked lens");
    pending.photos = "a.jpg,b.jpg";
    pending.forwardto.reset();  // a stored note would start with 1
    pending.isopenitem.reset();
    pending.name = "Lights";  // shown only
    e->_tempInsepectionNotes = {pending};
    const std::vector<inspection_notes> notes = e->newNoteRecords();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id.value_or(""), "1");
    EXPECT_EQ(notes[0].itemid, 11);
    EXPECT_EQ(notes[0].vehicleid, 101);
    EXPECT_EQ(notes[0].notes.value_or(""), "Cracked lens");
    EXPECT_EQ(notes[0].photos.value_or(""), "a.jpg,b.jpg");
    // The pending note has no value here, and the copy must have none either. Copying just the
    // fields that hold something would leave the starting value 1 in place.
    EXPECT_FALSE(notes[0].forwardto.has_value());
    EXPECT_FALSE(notes[0].isopenitem.has_value());
}

// ---- The report record

TEST_F(RecordsTest, TheReportRecordIsTheHeaderFormFieldByField) {
    e->m_id = "-1";
    type(e->CompanyNameInput, "Demo Freight");
    type(e->AddressInput, "1 Road");
    type(e->LocationInput, "Yard 3");
    type(e->TralierText, "PLT-1");
    type(e->JurText, "ON");
    type(e->Jur1Text, "QC");
    type(e->Jur2Text, "");
    type(e->CvipInput, "CV-1");
    type(e->TimeInput, "2024-03-20 08:15:00");
    setTrailer(1, 203, "TRL-7503");
    // The measures come from this struct and not from the input fields, which readSaveNumbers
    // reads beforehand. The fields not set here, such as width0 and hight1, are expected as 0.0
    // below.
    SceneEditInspectionReport::SaveNumbers numbers;
    numbers.odometer = 1234.5;
    numbers.hour = 7;
    numbers.hight0 = 4.1;
    numbers.width1 = 2.6;
    const inspection_report r = e->newReportRecord(numbers, "");
    EXPECT_EQ(r.inspectionid.value_or(""), "-1");
    // Compared with the drop-down's current key, since the test opens the editor on a vehicle and
    // does not choose one itself.
    EXPECT_EQ(r.vehicleid, SceneEditInspectionReport::getCurrentDropIntKey(e->VehicleNameDrop));
    EXPECT_EQ(r.vehiclename.value_or(""), ui().text("VehicleNameDrop"));
    EXPECT_EQ(r.companyname.value_or(""), "Demo Freight");
    EXPECT_EQ(r.address.value_or(""), "1 Road");
    EXPECT_EQ(r.reporttype, 0);
    EXPECT_EQ(r.triptype, 0);
    ASSERT_TRUE(r.inspectiontime);
    EXPECT_EQ(r.inspectiontime->format("yyyy-MM-dd HH:mm:ss"), "2024-03-20 08:15:00");
    EXPECT_EQ(r.odometer, 1234.5);
    EXPECT_EQ(r.hour, 7.0);
    EXPECT_EQ(r.location.value_or(""), "Yard 3");
    // Despite its name, TralierText supplies the power unit's plate. Trailer 1's plate below is
    // the one given to setTrailer.
    EXPECT_EQ(r.tractorlic0.value_or(""), "PLT-1");
    EXPECT_EQ(r.jurisdiction0.value_or(""), "ON");
    EXPECT_EQ(r.hight0, 4.1);
    EXPECT_EQ(r.width0, 0.0);
    EXPECT_EQ(r.tractorlic1.value_or("(none)"), "TRL-7503");
    EXPECT_EQ(r.trailer1id, 203);
    EXPECT_EQ(r.jurisdiction1.value_or(""), "QC");
    EXPECT_EQ(r.width1, 2.6);
    EXPECT_EQ(r.hight1, 0.0);
    // No trailer 2: an empty plate and -1, not missing values.
    EXPECT_EQ(r.tractorlic2.value_or("(none)"), "");
    EXPECT_EQ(r.trailer2id, -1);
    EXPECT_EQ(r.hight2, 0.0);
    EXPECT_EQ(r.width2, 0.0);
    EXPECT_EQ(r.otherdefect.value_or("(none)"), "");
    EXPECT_EQ(r.enroutedefect.value_or("(none)"), "");
    EXPECT_EQ(r.inspector.value_or(""), "driver1");
    EXPECT_EQ(r.assignuserid, SceneEditInspectionReport::getCurrentDropIntKey(e->InspectorDrop));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.attatchment.value_or("(none)"), "");
    EXPECT_EQ(r.repairer.value_or(""), "driver1");
    EXPECT_EQ(r.driver.value_or(""), "driver1");
    EXPECT_EQ(r.change_his.value_or("(none)"), "");
    EXPECT_EQ(r.cvip.value_or(""), "CV-1");
    EXPECT_EQ(r.operator_.value_or(""), "driver1");
    EXPECT_EQ(r.employee.value_or(""), "E1001");
    EXPECT_FALSE(r.qorguid.has_value());
    EXPECT_FALSE(r.create_dt.has_value());
    // A Scan report names its photo.
    e->ScanToggle->setIsOn(true);
    e->PostTripToggle->setIsOn(true);
    // Stops the test if the default type is still on beside Scan, because the report type expected
    // below would then rest on two toggles that contradict each other.
    ASSERT_FALSE(e->DefautToggle->isOn());
    const inspection_report scan = e->newReportRecord(numbers, "scan.jpg");
    EXPECT_EQ(scan.reporttype, 1);
    EXPECT_EQ(scan.triptype, 1);
    EXPECT_EQ(scan.attatchment.value_or(""), "scan.jpg");
}

TEST_F(RecordsTest, TheCvipExpiryFallsBackToTheZeroDate) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // An empty field, free text and a date with month 13 and day 40 all end at the zero date. The
    // expiry is therefore present in every case, and a bad entry does not stop the record from
    // being built.
    for (const Case& c : {Case{"", "0001-01-01 00:00:00"}, Case{"next spring", "0001-01-01 00:00:00"},
                          Case{"2024-13-40 00:00:00", "0001-01-01 00:00:00"},
                          Case{"2025-06-30 00:00:00", "2025-06-30 00:00:00"}}) {
        SCOPED_TRACE(c.typed);
        type(e->CvipDateInput, c.typed);
        const inspection_report r = e->newReportRecord({}, "");
        ASSERT_TRUE(r.cvipexpiration);
        EXPECT_EQ(r.cvipexpiration->format("yyyy-MM-dd HH:mm:ss"), c.stored);
    }
}

TEST_F(RecordsTest, TheResultFollowsTheSummaryToggles) {
    struct Case {
        bool none, minor, major;
        int result, deficiency;
    };
    // Major outranks minor: with both on, the result is 2, the same as for major alone. The
    // deficiency type is 1 just for the case without defects.
    for (const Case& c : {Case{true, false, false, 0, 1}, Case{false, true, false, 1, 0},
                          Case{false, true, true, 2, 0}, Case{false, false, true, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.result));
        // Set without notifying, so that no listener reacts to one toggle by changing another and
        // the combination stands exactly as the case gives it.
        e->DefectToggle->setIsOnWithoutNotify(c.none);
        e->MinorToggle->setIsOnWithoutNotify(c.minor);
        e->MajorToggle->setIsOnWithoutNotify(c.major);
        const inspection_report r = e->newReportRecord({}, "");
        EXPECT_EQ(r.inspectresult, c.result);
        EXPECT_EQ(r.deficiencytype, c.deficiency);
    }
}

TEST_F(RecordsTest, DecimalFieldsReadEmptyAsZeroAndNameTheFirstFieldThatHoldsNoNumber) {
    // The field is a pointer to member, so the table can name an input before any editor exists;
    // it is applied to e inside the loop.
    struct Case {
        VeskInputField* SceneEditInspectionReport::*field;
        const char* typed;
        const char* bad;  // "" when it reads
    };
    using S = SceneEditInspectionReport;
    // The fields keep what is typed; a comma is the decimal point.
    const std::vector<Case> cases = {
        {&S::OdometerInput, "", ""},           {&S::OdometerInput, "412345.60", ""},
        {&S::OdometerInput, "412345,6", ""},   {&S::OdometerInput, " 412345,60 ", ""},
        {&S::OdometerInput, "1e309", "Odometer"}, {&S::OdometerInput, "abc", "Odometer"},
        {&S::HourInput, "1e3", "Engine hours"}, {&S::HourInput, "12,5.1", "Engine hours"},
        {&S::OdometerInput, "-", "Odometer"},   {&S::HourInput, ".", "Engine hours"},
        {&S::HText, "-.", "Height"},            {&S::WText, "-", "Width"},
        {&S::H1Text, ".", "Trailer 1 height"},  {&S::W1Text, "-", "Trailer 1 width"},
        {&S::H2Text, ".", "Trailer 2 height"},  {&S::W2Text, "-", "Trailer 2 width"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " -> " + c.bad);
        // All eight inputs are emptied first. Empty reads as zero, so the field under test is the
        // sole one that can be refused and named.
        for (VeskInputField* input : {e->OdometerInput, e->HourInput, e->HText, e->WText, e->H1Text, e->W1Text,
                                      e->H2Text, e->W2Text})
            input->setText("");
        (e->*c.field)->setText(c.typed);
        std::string bad;
        const std::optional<S::SaveNumbers> read = e->readSaveNumbers(bad);
        // Reading must succeed exactly when the case names no bad field, that is, when its text is
        // empty.
        EXPECT_EQ(read.has_value(), *c.bad == 0);
        EXPECT_EQ(bad, c.bad);
        if (read && c.field == &S::OdometerInput) {
            // The readable odometer texts 412345.60, 412345,6 and the one padded with blanks all
            // mean 412345.6, and the empty one gives 0. Values of the other fields are not
            // compared.
            EXPECT_DOUBLE_EQ(read->odometer, *c.typed ? 412345.6 : 0.0);
        }
    }
}

// ---- The completeness count

TEST_F(RecordsTest, HiddenRowsCountInThePowerUnitsTableOnly) {
    // The required count is worked out from these two numbers: 2 + 1 x 1 = 3 without a trailer.
    e->m_tractoritem_count = 2;
    e->m_traileritem_count = 1;
    const inspectionobjectEx2 a = item(11), b = item(12), t = item(13, 1);
    // Power unit: one checked, one hidden and unchecked (counts).
    addRow(a, 0, Row().checked());
    addRow(b, 0, Row().hidden());
    // The trailer part: defective (counts).
    addRow(t, 3, Row().defective(kDefect));
    // Trailer 1: optional (counts); trailer 2: hidden though checked (does not count).
    addRow(t, 1, Row().mayStayUnchecked());
    addRow(t, 2, Row().checked().hidden());
    // The four are item 11 checked, item 12 hidden in the power unit's table, item 13 defective in
    // the trailer part, and item 13 on trailer 1, which may stay unchecked.
    EXPECT_EQ(e->countCheckedItems(), 4);
    // T + 1 times the trailer items: 2 + 3 x 1 with two trailers.
    EXPECT_EQ(e->requiredCheckedItems(0), 3);
    EXPECT_EQ(e->requiredCheckedItems(2), 5);
    // A shown, unchecked, required row does not count.
    addRow(item(14), 0, Row());
    EXPECT_EQ(e->countCheckedItems(), 4);
}
