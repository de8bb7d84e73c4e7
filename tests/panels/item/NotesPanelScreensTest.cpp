// Pictures for people of the item notes panel, the help notes dialog and the add-item dialog
// over a new report of T-101.
#include "panels/item/MaintenanceItem.h"
#include "panels/item/NotesPanelFixture.h"
#include "platform/scenario/Scenario.h"

namespace {

class DetailStandIn : public ItemDetailPanel {
public:
    std::vector<SubcodeMM> current;
    void Show(EditorPanels::ShowParams, bool, VeskCallBack::CallBackFunction, VeskCallBack::CallBackByOneObj,
              VeskCallBack::CallBackByOneObj) override {}
    void ReloadData(EditorPanels::ShowParams) override {}
    void RefreshNoteBtnTitle(int) override {}
    void CheckHasDefectedBeforeNotes() override {}
    std::vector<SubcodeMM> DefectSubcodes() const override { return current; }
};

}  // namespace

class NotesPanelScreens : public NotesPanelFixture {
protected:
    // Runs a two-line script, such as "frames 3" then "screenshot item-notes-panel.png", with
    // VI_SCREENS_DIR as base directory. The three frames let the last changes be drawn; a failed
    // script fails the test with its report.
    void shoot(const std::string& file) {
        platform::scenario::Hooks none;
        platform::scenario::Runner runner(step(), none);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        const platform::scenario::Result r = runner.runText("frames 3\nscreenshot " + file + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }
};

TEST_F(NotesPanelScreens, ItemNotesPanel) {
    auto data = std::make_shared<InspectionItemData>();
    data->obj = std::make_shared<inspectionobjectEx2>();
    data->obj->name = "Air brake system";
    data->itemid = 1;
    data->vehicleid = 103;
    data->inspobjectid = "-1";
    inspection_notesEx pending;
    pending.id = "1";
    pending.notes = "Air leak heard at the rear axle with the brakes applied.";
    pending.notetype = 1;
    // Unit and item must equal notevehicleid and itemid in the Show call below, or the panel
    // leaves this note out.
    pending.vehicleid = 103;
    pending.itemid = 1;
    pending.create_by = "driver1";
    pending.create_dt = DateTime::now();
    e->_tempInsepectionNotes.push_back(pending);
    dynamic_cast<NotesControl*>(e->NotesControl)
        ->Show({{"inspobjectid", std::string("-1")}, {"inspectionid", std::string("-1")}, {"templateid", 1},
                {"notevehicleid", 103}, {"vehicleid", 101}, {"itemtype", 0}, {"itemid", 1}, {"isreadonly", 0},
                {"data", data}},
               nullptr);
    settle();
    // Two rows are due: the pending note above and the one on the demo fleet's open repair request
    // for T-103.
    ASSERT_TRUE(runUntil([this] { return dynamic_cast<NotesControl*>(e->NotesControl)->loadedNoteCount == 2; }));
    settle();
    shoot("item-notes-panel.png");
}

TEST_F(NotesPanelScreens, HelpNotesDialog) {
    // The component lives on a node under the editor's, so the pointer given to the editor stays
    // valid through the test.
    auto& detail = platform::createNode("DetailStandIn", &e->node()).addComponent<DetailStandIn>();
    // Only the first entry spells out std::pair; the braced ones after it take their type from it.
    // Both mmType values occur, so the picture covers each.
    for (const auto& [id, type] : {std::pair{11, 0}, {12, 1}, {13, 1}, {14, 0}}) {
        SubcodeMM entry;
        entry.id = id;
        entry.mmType = type;
        detail.current.push_back(entry);
    }
    e->ItemDetailControl = &detail;
    e->SelectHelpNotesDialog->Show(1, 103, std::make_shared<InspectionItemData>(), nullptr);
    settle();
    shoot("help-notes-dialog.png");
}

TEST_F(NotesPanelScreens, AddItemDialog) {
    auto& dialog = *dynamic_cast<MaintenanceItemsControl*>(e->SelectMaintenanceItemDialog);
    dialog.Show({{"templateid", 1}, {"inspectionid", std::string("-1")}, {"vehicleid", 101},
                 {"existitems", std::string("1,2,5,6,7")}},
                nullptr);
    settle();
    // The category is found by its text, so its place in the list may change. setValueAndNotify
    // also tells the dialog of the choice, as a user's pick would.
    const auto& options = dialog.CheckListItemCategoryDrop->options();
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->text == "Cab and Controls") dialog.CheckListItemCategoryDrop->setValueAndNotify(static_cast<int>(i));
    // The rows must have caught up with the new category before item 12 is looked for among them.
    settle();
    for (platform::Node* row : shownRows(dialog.MainScrollRect->content(), "MaintenanceItem"))
        if (auto* item = row->getComponent<MaintenanceItem>(); item->_item.itemid == 12) item->SelToggle->setIsOn(true);
    settle();
    shoot("add-item-dialog.png");
}
