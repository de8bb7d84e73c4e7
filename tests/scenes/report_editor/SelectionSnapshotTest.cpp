// The editor's selection snapshot with its restore, the en-route split of a report's rows, the
// automatic note and the toggle setters.
#include <boost/json.hpp>

#include "platform/EngineTestSupport.h"
#include "scenes/report_editor/PendingFixture.h"

namespace {

// The format must match exactly. A mistyped literal gives no value, which the tests below would
// read as a report without a creation time instead of failing here.
std::optional<DateTime> at(const char* text) { return DateTime::parseExact(text, "yyyy-MM-dd HH:mm:ss"); }

}  // namespace

// Only the first slash cuts, so "A12/3/4" still gives "A12". A code without a slash comes back
// whole, and one that starts with a slash gives an empty code.
TEST(SelectionSplit, TheNscCodeIsThePartBeforeTheFirstSlash) {
    for (auto [nsc, code] : std::initializer_list<std::pair<const char*, const char*>>{
             {"A12/3,4", "A12"}, {"A12", "A12"}, {"", ""}, {"A12/3/4", "A12"}, {"/3", ""}}) {
        SCOPED_TRACE(nsc);
        EXPECT_EQ(SceneEditInspectionReport::getnscItemCode(nsc), code);
    }
}

// The result reads "main|enroute": subcodes of defects found up to the report's creation stand
// left of the bar, those found later stand right of it, each side joined by commas. An empty side
// keeps the bar, so no defects at all give "|".
TEST(SelectionSplit, OneUnitsDefectsSplitByTheReportsCreation) {
    const std::optional<DateTime> created = at("2024-03-20 10:20:30");
    struct Case {
        std::optional<std::string> defects;
        std::optional<DateTime> created;
        std::optional<std::string> nsc;
        const char* split;
    };
    // Defects are parted by semicolons, each as code, flag, flag, time found. An entry whose first
    // flag is 0 or that has no time is skipped. The rest take the subcodes after the slash in
    // turn, so with "A12/3,4" a skipped 5 leaves 3 to the following 6. When the subcodes run out,
    // the defect's own code is used: 5 and 6 with "A12/3" give "3,6". Code 0 becomes "nosubcode".
    // Without a creation time only that one is kept, on the main side.
    const std::vector<Case> cases = {
        {"", created, "A12/7", "|"},
        {std::nullopt, created, "A12/7", "|"},
        {"5|1|0|20240321080000", created, "A12/7", "|7"},
        {"5|1|0|20240319080000", created, "A12/7", "7|"},
        {"5|1|0|20240320102030", created, "A12/7", "7|"},  // found at the creation itself: main
        {"0|1|0|20240319080000", created, "A12", "nosubcode|"},
        {"0|1|0|20240321080000", created, "A12", "|nosubcode"},
        {"5|1|0|20240319080000;6|1|1|20240321080000", created, "A12/3,4", "3|4"},
        {"5|1|0|20240319080000;6|1|1|20240319090000", created, "A12/3", "3,6|"},
        {"5|0|0|20240321080000;6|1|0|20240321080000", created, "A12/3,4", "|3"},
        {"5|1|0;6|1|0|20240321080000", created, "A12/3,4", "|3"},
        {"5|1|0|20240321080000", created, std::nullopt, "|5"},
        {"0|1|0|20240321080000;5|1|0|20240321080000", std::nullopt, "A12/7", "nosubcode|"},
        {"5|1|0|20240321080000", std::nullopt, "A12/7", "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defects.value_or("(none)") + (c.created ? "" : " without a creation time"));
        EXPECT_EQ(SceneEditInspectionReport::checkEnroute(c.defects, c.created, c.nsc), c.split);
    }
}

// A row can land in both lists, in one or in neither. Each copy keeps the driver and repairer
// marks, and the subcodes, of just the defects that belong to its side.
TEST(SelectionSplit, RowsAreCopiedByWhenTheirDefectsWereFound) {
    inspection_report report;
    report.create_dt = at("2024-03-20 10:20:30");
    // A trailer row whose only defect, on trailer 2, was found after the report was created,
    // and a power-unit row with a defect found before, repaired.
    inspectionobjectEx2 trailerRow;
    trailerRow.itemid = 17;
    trailerRow.trailer = 1;
    trailerRow.create_dt = at("2024-03-20 10:00:00");
    // The plain code "21" has no subcode part, while unit 2's "21/b" has one. That lets the main
    // copy be told from the en-route one: it loses the "/b" together with the late defect.
    trailerRow.nc0 = "21";
    trailerRow.nc2 = "21/b";
    trailerRow.dsubcodemm2 = "172|1|0|20240321080000";
    trailerRow.driver0 = trailerRow.driver1 = trailerRow.driver2 = 1;
    trailerRow.repairer2 = 1;
    inspectionobjectEx2 powerRow;
    powerRow.itemid = 1;
    powerRow.trailer = 0;
    // This is the very second of the report's creation, and the row still gets its main copy: the
    // bound includes the creation time.
    powerRow.create_dt = at("2024-03-20 10:20:30");
    powerRow.nc0 = "1/c";
    powerRow.dsubcodemm0 = "13|1|1|20240320090000";
    powerRow.driver0 = 1;
    powerRow.repairer0 = 1;
    powerRow.nc1 = "kept";
    inspectionobjectEx2 laterRow = powerRow;  // added after the report was made: no main copy
    laterRow.itemid = 2;
    // A day after the creation, so there is no main copy. Its defect was found before the
    // creation, so there is no en-route copy either, and item 2 appears in neither list.
    laterRow.create_dt = at("2024-03-21 00:00:00");

    // The capture has to exist before the call, as the check at the end compares the messages
    // logged during it.
    testing_support::LogCapture log;
    const std::string text = SceneEditInspectionReport::getEnrouteItems(report, {trailerRow, powerRow, laterRow});
    EXPECT_EQ(text.rfind("{\"enroute\":[", 0), 0u) << text;
    // The text must be compact, with no blank after a colon or comma. The fixed offsets used
    // further down to cut out the two arrays rely on this.
    EXPECT_EQ(text.find("\": "), std::string::npos) << text;
    EXPECT_EQ(text.find(", \""), std::string::npos) << text;
    const boost::json::object result = boost::json::parse(text).as_object();
    // Each array is turned back into rows through the model's own reader, so the checks look at
    // what a reader of the text would get.
    const auto rows = [&result](const char* member) {
        return JsonModel::getListByString<inspectionobjectEx2>(boost::json::serialize(result.at(member)));
    };
    const std::vector<inspectionobjectEx2> enroute = rows("enroute");
    const std::vector<inspectionobjectEx2> maintable = rows("maintable");
    ASSERT_EQ(enroute.size(), 1u);
    EXPECT_EQ(enroute[0].itemid, 17);
    // Units 0 and 1 of this row have no defects, so their driver marks are cleared in the en-route
    // copy although the source row had all three set.
    EXPECT_EQ(enroute[0].driver0, 0);
    EXPECT_EQ(enroute[0].driver1, 0);
    EXPECT_EQ(enroute[0].driver2, 1);
    EXPECT_EQ(enroute[0].nc2.value_or(""), "21/b");
    EXPECT_EQ(enroute[0].nc0.value_or(""), "21");
    EXPECT_EQ(enroute[0].repairer2, 1);
    ASSERT_EQ(maintable.size(), 2u);
    EXPECT_EQ(maintable[0].itemid, 17);
    EXPECT_EQ(maintable[0].driver2, 0);
    EXPECT_EQ(maintable[0].repairer2, 0);
    EXPECT_EQ(maintable[0].nc2.value_or(""), "21");
    EXPECT_EQ(maintable[1].itemid, 1);
    EXPECT_EQ(maintable[1].driver0, 1);
    EXPECT_EQ(maintable[1].repairer0, 1);
    EXPECT_EQ(maintable[1].nc0.value_or(""), "1/c");
    EXPECT_EQ(maintable[1].nc1.value_or(""), "kept");  // a power-unit row has only unit 0 handled
    // Both arrays go to the engine's log, as written into the result.
    const std::size_t split = text.find(",\"maintable\":");
    ASSERT_NE(split, std::string::npos);
    // The opening brace, the quoted name and the colon take 11 characters, so the first array
    // starts at index 11 and runs up to the comma at split.
    const std::string enrouteArray = text.substr(11, split - 11);
    // The comma, the quoted name and the colon take 13 characters. Taking 14 off the remaining
    // length also drops the closing brace of the whole object.
    const std::string mainArray = text.substr(split + 13, text.size() - split - 14);
    std::vector<std::string> logged;
    for (const auto& [type, message] : log.messages)
        if (type == platform::LogType::Log) logged.push_back(message);
    // The comparison is of the full list: exactly two plain log messages, the en-route array
    // first.
    EXPECT_EQ(logged, (std::vector<std::string>{enrouteArray, mainArray}));
}

// Units are numbered 0 for the power unit, 1 and 2 for the trailers and 3 for the trailer part.
// Mind the argument order: placeRow takes the item and then the unit, getInspectionItem the unit
// and then the item.
class SelectionSnapshot : public PendingFixture {
protected:
    // A trailer item 3 of the power unit's template on the trailer part, trailer 1 and trailer
    // 2, and a power-unit item 1.
    void placeRows() {
        e->_tractorTruckList = {itemRow(1), itemRow(3, 1)};
        for (auto [itemid, unit] : std::initializer_list<std::pair<int, int>>{{1, 0}, {3, 3}, {3, 1}, {3, 2}})
            ASSERT_NE(placeRow(itemid, unit), nullptr);
    }
    // Sets the widgets without their events, so no handler reacts and only the snapshot or the
    // restore can account for a later change. The pairs must match those of placeRows, since each
    // widget is used without a check.
    void setC(bool on) {
        for (auto [itemid, unit] : std::initializer_list<std::pair<int, int>>{{1, 0}, {3, 3}, {3, 1}, {3, 2}})
            e->getInspectionItem(unit, itemid)->CToggleSelect->setIsOnWithoutNotify(on);
    }
    bool cOn(int unit, int itemid) { return e->getInspectionItem(unit, itemid)->CToggleSelect->isOn(); }
};

// Four widgets with a C, D and R toggle each make 12 entries. A key holds the toggle's letter,
// then 1 for the power unit or 2 for trailer items, then the trailer's number if the widget
// belongs to one, then the item. So D_2_2_3 is item 3 on trailer 2, and C_2_3 the same item on the
// trailer part.
TEST_F(SelectionSnapshot, TheSnapshotRecordsEveryWidgetByKey) {
    placeRows();
    auto defective = rowState(3, 2);
    defective->CheckD = true;
    defective->repairmm = SubcodeMMGroupEx(std::string("31|1|0|mechanic2|20240320090000"), ItemUseType::REPAIR);
    // Binding has to come before getoldsel, which records the state of the moment. The row's
    // CheckD and its repair entry are what make the D and R keys of trailer 2 true.
    e->getInspectionItem(2, 3)->BindData(defective, nullptr, nullptr, nullptr);
    e->getInspectionItem(0, 1)->CToggleSelect->setIsOnWithoutNotify(true);
    e->getoldsel();
    ASSERT_TRUE(e->_tempOldSelect);
    const std::map<std::string, bool>& lst = e->_tempOldSelect->lst;
    EXPECT_EQ(lst.size(), 12u);
    EXPECT_TRUE(lst.at("seltrailerTruck_C_1_1"));
    EXPECT_FALSE(lst.at("seltrailerTruck_D_1_1"));
    EXPECT_FALSE(lst.at("seltrailerTruck_C_2_3"));
    EXPECT_TRUE(lst.at("seltrailerTruck_D_2_2_3"));
    EXPECT_TRUE(lst.at("seltrailerTruck_R_2_2_3"));
    EXPECT_FALSE(lst.at("seltrailerTruck_R_2_1_3"));
    EXPECT_EQ(e->_tempOldSelect->my_lic1, -1);
    EXPECT_TRUE(e->_tempOldSelect->NoDefects == e->DefectToggle->isOn());
    e->ClearTempData();
    EXPECT_FALSE(e->_tempOldSelect);
    e->restoreoldsel(0);  // nothing to put back
}

// Every pass takes a snapshot with all on, switches all off and restores, so true means put back.
// Excluding 1 or 2 skips just that trailer's own widgets; the trailer part is still restored.
// Excluding 0 skips nothing, not even the power unit.
TEST_F(SelectionSnapshot, TheRestoreLeavesTheExcludedTrailerAlone) {
    placeRows();
    struct Case {
        int exclude;
        bool power, part, first, second;
    };
    for (const Case& c : {Case{1, true, true, false, true}, Case{2, true, true, true, false},
                          Case{0, true, true, true, true}}) {
        SCOPED_TRACE(c.exclude);
        // Switched on again in each pass, because the restore before it may have left one trailer
        // off.
        setC(true);
        e->MajorToggle->setIsOnWithoutNotify(true);
        e->getoldsel();
        setC(false);
        e->MajorToggle->setIsOnWithoutNotify(false);
        e->restoreoldsel(c.exclude);
        EXPECT_EQ(cOn(0, 1), c.power);
        EXPECT_EQ(cOn(3, 3), c.part);
        EXPECT_EQ(cOn(1, 3), c.first);
        EXPECT_EQ(cOn(2, 3), c.second);
        EXPECT_TRUE(e->MajorToggle->isOn());
    }
}

TEST_F(SelectionSnapshot, TheAutomaticNoteIsAddedOnce) {
    e->addautonotes(std::string("obj-3"), 101, 3, 1, 7);
    // The same call again must add nothing. The later call differs in the unit alone, 201 instead
    // of 101, and does add a note.
    e->addautonotes(std::string("obj-3"), 101, 3, 1, 7);
    ASSERT_EQ(e->_tempInsepectionNotes.size(), 1u);
    const inspection_notesEx& note = e->_tempInsepectionNotes.front();
    EXPECT_EQ(note.id.value_or(""), "1");
    EXPECT_EQ(note.notes.value_or(""), "Please use the \"Show all notes\" option to review notes on this item.");
    EXPECT_EQ(note.notetype, 1);
    EXPECT_EQ(note.create_by.value_or(""), "driver1");
    EXPECT_EQ(note.edit_by.value_or(""), "driver1");
    EXPECT_EQ(note.templateid, 7);
    EXPECT_EQ(note.itemtype, 1);
    EXPECT_TRUE(note.create_dt);
    // The fallback "x" tells an empty photo list, which is expected, from a missing one.
    EXPECT_EQ(note.photos.value_or("x"), "");
    // Another unit of the same item gets its own.
    e->addautonotes(std::string("obj-3"), 201, 3, 1, 7);
    ASSERT_EQ(e->_tempInsepectionNotes.size(), 2u);
    EXPECT_EQ(e->_tempInsepectionNotes.back().id.value_or(""), "2");
}

TEST_F(SelectionSnapshot, TheTogglesSettersAndSmallQueries) {
    placeRows();
    e->SetCheckedD(0, 1, true);
    EXPECT_TRUE(e->getInspectionItem(0, 1)->DToggleSelect->isOn());
    EXPECT_TRUE(e->getInspectionItem(0, 1)->_data->isChecked);  // C switched on with its event
    e->SetCheckedC(1, 3, true);
    EXPECT_TRUE(e->getInspectionItem(1, 3)->_data->isChecked);
    e->SetCheckedC(1, 99, true);  // no such widget
    e->SetCheckedD(5, 99, true);

    inspectionobjectEx2 other = itemRow(40);
    other.name = "Other: spare tire";
    inspectionobjectEx2 added = itemRow(41);
    added.name = "Other";
    inspectionobjectEx2 trailerAdded = itemRow(42, 1);
    e->_tractorTruckList.push_back(other);
    e->_tempInsepectionItems = {added, trailerAdded};
    // Stored rows come before the pending ones, and both "Other" and a name starting with "Other:"
    // count.
    EXPECT_EQ(e->getOthertypeitemids(), (std::vector<std::optional<int>>{40, 41}));
    EXPECT_FALSE(e->hasNoOthertypenotes());

    // An added trailer item's widgets are enabled for the trailers set.
    for (auto [itemid, unit] : std::initializer_list<std::pair<int, int>>{{41, 0}, {42, 3}, {42, 1}, {42, 2}}) {
        InspectionItem* row = placeRow(itemid, unit);
        ASSERT_NE(row, nullptr);
        // Locked first, so that a widget found live afterwards can only have been enabled by
        // setNewItemsEnable.
        row->CToggleSelect->setInteractable(false);
        row->DToggleSelect->setInteractable(false);
    }
    e->setNewItemsEnable();
    EXPECT_TRUE(e->getInspectionItem(0, 41)->CToggleSelect->interactable());
    EXPECT_TRUE(e->getInspectionItem(3, 42)->DToggleSelect->interactable());
    EXPECT_FALSE(e->getInspectionItem(1, 42)->CToggleSelect->interactable());
    EXPECT_FALSE(e->getInspectionItem(2, 42)->CToggleSelect->interactable());

    inspection_object a, b;
    a.itemid = 5;
    b.itemid = 6;
    b.templateid = 1;
    // The search goes by item id alone: b carries template 1 and is still found. The row returned
    // carries the template asked for, 9. An unknown id or an empty array gives no value.
    const auto found = SceneEditInspectionReport::findInspectionobjectFromArray({a, b}, 6, 9);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->templateid, 9);
    EXPECT_FALSE(SceneEditInspectionReport::findInspectionobjectFromArray({a, b}, 7, 9));
    EXPECT_FALSE(SceneEditInspectionReport::findInspectionobjectFromArray({}, 5, 9));
    EXPECT_EQ(e->loaditemsubcodes(1, 0), 4);
}
