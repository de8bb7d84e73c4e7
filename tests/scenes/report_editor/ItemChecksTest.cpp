// The editor's checks across the rows: which defective rows still lack a note before Complete,
// and Add item with its snapshot, the dialog's parameters and the rebuild after it.
#include <set>

#include "scenes/report_editor/PendingFixture.h"

namespace {

// The add-item dialog as the editor sees it: it keeps what it was shown with.
class StandInAddItem : public AddItemPanel {
public:
    EditorPanels::ShowParams shown;
    // Kept instead of being called, so that the test chooses the moment the dialog ends and can
    // look at the editor before and after.
    VeskCallBack::CallBackFunction saveEnd;
    int shows = 0;
    void Show(EditorPanels::ShowParams showParams, VeskCallBack::CallBackFunction end) override {
        shown = std::move(showParams);
        saveEnd = std::move(end);
        ++shows;
    }
};

// Item and vehicle are optional so that a note can lack half of what a key is matched on.
inspection_notesEx pendingNote(std::optional<int> itemid, std::optional<int> vehicleid) {
    inspection_notesEx note;
    note.id = "1";
    note.itemid = itemid;
    note.vehicleid = vehicleid;
    note.notes = "pending";
    return note;
}

}  // namespace

class ItemChecks : public PendingFixture {
protected:
    void SetUp() override {
        PendingFixture::SetUp();
        // On T-101: item 61 has a note stored with report 900001, item 62 the notes of an open
        // request; items 63 and 64 have none.
        exec("insert into inspection_object (inspectionid, inspobjectid, itemid) values "
             "('900001', 'OBJ-61', 61)");
        // The notes reach their owners through inspobjectid: OBJ-61 belongs to the report inserted
        // above, OBJ-62 to the request item below. Without those links neither note would excuse
        // its row.
        exec("insert into inspection_notes (id, inspobjectid, itemid, vehicleid, notes, notetype) values "
             "('n61', 'OBJ-61', 61, 101, 'stored', 1), ('n62', 'OBJ-62', 62, 101, 'request', 1)");
        exec("insert into maintenance_request (requestid, vehicleid) values ('REQ-62', 101)");
        exec("insert into request_object (requestid, itemid, inspobjectid, status) values ('REQ-62', 62, 'OBJ-62', 0)");
    }

    // Places a row whose D is on, by default in the power unit's table with vehicle 101. The flag
    // is set before the row is placed, so the row is bound with D already on.
    InspectionItem* defective(int itemid, int unit = 0, int vehicleid = 101) {
        auto data = rowState(itemid, unit, vehicleid);
        data->CheckD = true;
        return placeRow(itemid, unit, data);
    }
};

TEST_F(ItemChecks, ADefectiveRowNeedsANoteUnlessOneIsStoredRequestedOrPending) {
    struct Case {
        const char* what;
        std::string reportId;
        std::vector<int> defectiveItems;
        std::vector<inspection_notesEx> pending;
        std::vector<std::string> keys;
        bool needsNote;
    };
    // The keys have the form "itemid;vehicleid" and name the defective rows without a stored or
    // requested note. Pending notes are weighed afterwards: with a pending note for 63 the key
    // "63;101" is still listed, but no note is needed. For a new report the stored note of 61 does
    // not count, while the request's note still excuses 62, so "61;101" is left.
    const std::vector<Case> cases = {
        {"stored note and request notes", "900001", {61, 62}, {}, {}, false},
        {"a row without any", "900001", {61, 62, 63}, {}, {"63;101"}, true},
        {"its pending note", "900001", {63}, {pendingNote(63, 101)}, {"63;101"}, false},
        {"a pending note of another unit", "900001", {63}, {pendingNote(63, 201)}, {"63;101"}, true},
        {"one of two without", "900001", {63, 64}, {pendingNote(63, 101)}, {"63;101", "64;101"}, true},
        {"a new report looks for no stored note", "-1", {61, 62}, {}, {"61;101"}, true},
        {"an empty id is a new report", "", {61}, {}, {"61;101"}, true},
        {"so is an id that is no number", "B99-1", {61}, {}, {"61;101"}, true},
        {"or one beyond 64 bits", "99999999999999999999", {61}, {}, {"61;101"}, true},
        {"nothing defective", "900001", {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows of the previous case still exist as nodes, so they are hidden and taken out of the
        // row list and the toggle list. Otherwise their D would add keys to this case.
        for (InspectionItem* row : e->_tractorItems) row->node().setActive(false);
        e->_tractorItems.clear();
        e->_dDefectToggles.clear();
        for (int itemid : c.defectiveItems) ASSERT_NE(defective(itemid), nullptr);
        // Present in each case, including the one with nothing defective, to show that a row
        // without D adds no key.
        ASSERT_NE(placeRow(65, 0), nullptr);  // checked fine, no defect
        e->m_id = c.reportId;
        e->_tempInsepectionNotes = c.pending;
        EXPECT_EQ(e->getSelDefectTypeItemids(), c.keys);
        EXPECT_EQ(e->hasNoDeftypenotes(), c.needsNote);
    }
}

TEST_F(ItemChecks, OnlyActiveRowsWithDOnCount) {
    InspectionItem* hidden = defective(63);
    // A trailer row with a vehicle of its own: the key must carry 201, the row's vehicle, and not
    // the 101 the report was opened for.
    InspectionItem* trailerRow = defective(64, 1, 201);
    ASSERT_TRUE(hidden && trailerRow);
    hidden->node().setActive(false);
    e->m_id = "900001";
    EXPECT_EQ(e->getSelDefectTypeItemids(), std::vector<std::string>{"64;201"});
    // A D toggle of no listed row, or one turned off, counts not.
    e->_tralier1Items.clear();
    EXPECT_TRUE(e->getSelDefectTypeItemids().empty());
    EXPECT_FALSE(e->hasNoDeftypenotes());
}

TEST_F(ItemChecks, ANoteMatchesAKeyByItemAndVehicle) {
    struct Case {
        const char* key;
        std::vector<inspection_notesEx> notes;
        bool found;
    };
    // Both halves must agree: 63 with vehicle 102 does not match, and neither does a note without
    // a vehicle. A part that is no number, as in "63;x", matches nothing.
    for (const Case& c : {Case{"63;101", {pendingNote(64, 101), pendingNote(63, 101)}, true},
                          Case{"63;101", {pendingNote(63, 102), pendingNote(62, 101)}, false},
                          Case{"63;101", {pendingNote(63, std::nullopt)}, false},
                          Case{"63;x", {pendingNote(63, 101)}, false},
                          // A key that is not two parts finds any note, but none in an empty list.
                          Case{"63", {pendingNote(1, 1)}, true}, Case{"63;101;1", {pendingNote(1, 1)}, true},
                          Case{"63", {}, false}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SceneEditInspectionReport::getitemnotes(c.notes, c.key), c.found);
    }
}

TEST_F(ItemChecks, AddItemOpensTheDialogWithTheGridsItemsAndRebuildsAfterIt) {
    platform::Node& dialogNode = platform::createNode("StandInAddItem", &e->node());
    auto& dialog = dialogNode.addComponent<StandInAddItem>();
    // The editor calls the dialog through this pointer, so swapping it before onAddItem is enough
    // to catch the call.
    e->SelectMaintenanceItemDialog = &dialog;
    e->TemplateDrop->clearOptions();
    e->TemplateDrop->addOption(std::make_shared<MyOptionDataInt>("Tractor Trip Inspection", 1));
    // Selects the single option without firing the change handler. Its value 1 is the templateid
    // expected in the parameters below.
    e->TemplateDrop->setValueWithoutNotify(0);

    // An empty grid sends no items.
    e->onAddItem();
    ASSERT_EQ(dialog.shows, 1);
    EXPECT_EQ(std::any_cast<std::string>(dialog.shown.at("existitems")), "");
    // std::any_cast needs the exact stored type, so the parameter must have been stored as
    // std::optional<int>; a plain int would throw here.
    EXPECT_EQ(std::any_cast<std::optional<int>>(dialog.shown.at("templateid")), 1);
    EXPECT_EQ(std::any_cast<std::string>(dialog.shown.at("inspectionid")), "-1");
    EXPECT_EQ(std::any_cast<std::optional<int>>(dialog.shown.at("vehicleid")), 101);
    EXPECT_EQ(std::any_cast<std::optional<int>>(dialog.shown.at("isreadonly")), 0);

    // The snapshot is taken before the dialog opens; the rebuild after it puts it back.
    e->_tractorTruckList = {itemRow(2)};
    // The entry without a value is left out of the text altogether, so three entries become "2,5"
    // with no gap between the commas.
    e->_curtemplateitemids = {2, std::nullopt, 5};
    InspectionItem* row = defective(2);
    ASSERT_NE(row, nullptr);
    e->onAddItem();
    ASSERT_EQ(dialog.shows, 2);
    EXPECT_EQ(std::any_cast<std::string>(dialog.shown.at("existitems")), "2,5");
    // The record's name joins the power unit's part "1" with the item id 2.
    ASSERT_NE(record("InspectionItem_1_2"), nullptr);
    EXPECT_TRUE(record("InspectionItem_1_2")->checkD);
    // Binds a state without D after the snapshot was taken. If D is on after the rebuild, it can
    // only have come from the snapshot.
    row->BindData(rowState(2, 0), nullptr, nullptr, nullptr);

    ASSERT_TRUE(dialog.saveEnd);
    dialog.saveEnd();
    // The spinner is up as soon as the dialog ends and still there after 0.05 seconds, so the
    // rebuild does not finish within the callback. The test has to wait for the spinner to go
    // before it looks at the grid.
    EXPECT_EQ(spinnerCount(), 1);
    step().seconds(0.05);
    EXPECT_EQ(spinnerCount(), 1);
    ASSERT_TRUE(runUntil([this] { return spinnerCount() == 0; }));
    // The row is looked up again by unit and item, because the pointer from before the rebuild may
    // no longer be the grid's row.
    InspectionItem* rebuilt = e->getInspectionItem(0, 2);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->_data->CheckD);
    EXPECT_TRUE(e->MinorToggle->isOn());
    EXPECT_FALSE(e->DefectToggle->isOn());
}

TEST_F(ItemChecks, AddItemWithoutATemplateOnlyTakesTheSnapshot) {
    platform::Node& dialogNode = platform::createNode("StandInAddItem", &e->node());
    auto& dialog = dialogNode.addComponent<StandInAddItem>();
    e->SelectMaintenanceItemDialog = &dialog;
    e->TemplateDrop->clearOptions();
    e->_tractorTruckList = {itemRow(2)};
    ASSERT_NE(defective(2), nullptr);
    e->onAddItem();
    EXPECT_TRUE(toastShows("Please select a template first."));
    EXPECT_EQ(dialog.shows, 0);
    // The record exists although the dialog was refused, which fixes the order: the snapshot comes
    // first, then the check for a template.
    EXPECT_NE(record("InspectionItem_1_2"), nullptr);
}
