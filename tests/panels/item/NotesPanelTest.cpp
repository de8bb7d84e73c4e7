// The item notes panel over a real editor: what each tab lists and in which order, the rows
// with their photos, New, and what a saved note changes.
#include <filesystem>

#include "data/FileTool.h"
#include "fleet-server/Documents.h"
#include "panels/item/NoteItem.h"
#include "panels/item/NotesPanelFixture.h"
#include "scenes/report_editor/InspectionItem.h"
#include "widgets/MyToggleGroup.h"
#include "widgets/PhotoCell.h"

namespace {

inspection_notesEx pendingNote(const std::string& text, int vehicleid, int itemid) {
    inspection_notesEx note;
    note.id = text;
    note.notes = text;
    note.notetype = 1;
    note.vehicleid = vehicleid;
    note.itemid = itemid;
    note.create_by = "driver1";
    note.create_dt = DateTime::now();
    return note;
}

// The new-note panel as the notes panel reaches it: records what it was asked and, on save,
// appends a note to the editor's pending notes as the real one does and calls back.
class NewNoteStandIn : public NewNotePanel {
public:
    int shows = 0;
    EditorPanels::ShowParams params;
    std::string photo;
    VeskCallBack::CallBackFunction afterSave;
    void Show(EditorPanels::ShowParams p, const std::string& firstPhoto, VeskCallBack::CallBackFunction saved) override {
        ++shows;
        params = std::move(p);
        photo = firstPhoto;
        afterSave = std::move(saved);
    }
    void save(SceneEditInspectionReport& editor, const std::string& text) {
        editor._tempInsepectionNotes.push_back(pendingNote(text, *std::any_cast<std::optional<int>>(params["notevehicleid"]),
                                                           *std::any_cast<std::optional<int>>(params["itemid"])));
        if (afterSave) afterSave();
    }
};

// The item defect panel, open or not, recording the notes panel's calls.
class DetailStandIn : public ItemDetailPanel {
public:
    std::vector<std::string> calls;
    void Show(EditorPanels::ShowParams, bool, VeskCallBack::CallBackFunction, VeskCallBack::CallBackByOneObj,
              VeskCallBack::CallBackByOneObj) override {}
    void ReloadData(EditorPanels::ShowParams) override {}
    void RefreshNoteBtnTitle(int count) override { calls.push_back("count " + std::to_string(count)); }
    void CheckHasDefectedBeforeNotes() override { calls.push_back("check"); }
};

}  // namespace

class NotesPanelTest : public NotesPanelFixture {
protected:
    NotesControl& panel() { return *dynamic_cast<NotesControl*>(e->NotesControl); }

    std::shared_ptr<InspectionItemData> item(int itemid, int vehicleid, const std::string& inspobjectid, int unit = 0) {
        auto data = std::make_shared<InspectionItemData>();
        data->obj = std::make_shared<inspectionobjectEx2>();
        data->obj->itemid = itemid;
        data->obj->name = "Item " + std::to_string(itemid);
        data->itemid = itemid;
        data->vehicleid = vehicleid;
        data->inspobjectid = inspobjectid;
        data->truckTrailerInd = unit;
        return data;
    }

    // Opens the panel as the grid's notes button does.
    void open(const std::shared_ptr<InspectionItemData>& data, std::optional<int> isreadonly = 0,
              std::optional<int> noitem = std::nullopt) {
        EditorPanels::ShowParams params{{"inspobjectid", data->inspobjectid.value_or("")},
                                        {"inspectionid", std::string("-1")},
                                        {"templateid", std::optional<int>(1)},
                                        {"notevehicleid", data->vehicleid},
                                        {"vehicleid", std::optional<int>(101)},
                                        {"itemtype", std::optional<int>(0)},
                                        {"itemid", data->itemid},
                                        {"data", data}};
        if (isreadonly) params["isreadonly"] = *isreadonly;
        if (noitem) params["noitem"] = *noitem;
        panel().Show(params, nullptr);
        settle();
    }

    std::vector<std::string> texts(platform::Node* container) {
        std::vector<std::string> out;
        for (platform::Node* row : shownRows(container, "NoteItem"))
            out.push_back(row->getComponent<NoteItem>()->NotesText->plainText());
        return out;
    }
    std::vector<std::string> currentTab() { return texts(panel().CurrentNotesContainer); }
    std::vector<std::string> allTab() { return texts(panel().AllNotesContainer); }

    void showAllTab() {
        ui().tap(panel().AllToggle->node());
        settle();
    }

    // A note stored with an item row of the phone's database.
    void storeNote(const std::string& id, const std::string& inspobjectid, int vehicleid, int itemid,
                   const std::string& text, const std::string& at) {
        exec("insert into inspection_notes (id, inspobjectid, notes, notetype, create_by, create_dt, itemid, vehicleid, "
             "photos, local_status) values ('" + id + "', '" + inspobjectid + "', '" + text + "', 1, 'driver1', '" + at +
             "', " + std::to_string(itemid) + ", " + std::to_string(vehicleid) + ", '', 0)");
    }

    // A checklist row of the power unit's table for the item, as the grid names and places it.
    InspectionItem* addRow(const std::shared_ptr<InspectionItemData>& data) {
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/InspectionItem", e->TractorTable);
        if (!node) return nullptr;
        node->setName("InspectionItem_1_" + std::to_string(*data->itemid));
        auto* row = node->getComponent<InspectionItem>();
        row->BindData(data, nullptr, nullptr, nullptr);
        e->_tractorItems.push_back(row);
        return row;
    }
};

TEST_F(NotesPanelTest, TheCurrentTabListsPendingThenSavedThenRequestNotesOfTheUnitsItem) {
    // T-103's air brakes have an open repair request whose item row carries the demo's note.
    storeNote("saved-1", "obj-103-1", 103, 1, "Saved with this report", "2024-03-20 08:00:00");
    e->_tempInsepectionNotes = {pendingNote("Pending on T-103", 103, 1), pendingNote("Pending on a trailer", 201, 1),
                                pendingNote("Pending on another item", 103, 2), pendingNote("Second pending", 103, 1)};
    open(item(1, 103, "obj-103-1"));

    EXPECT_EQ(panel().NavigationBar->TitleLabel->text(), "Item 1");
    EXPECT_TRUE(panel().CurrentToggle->isOn());
    EXPECT_TRUE(panel().CurrentNotesContainer->activeSelf());
    EXPECT_FALSE(panel().AllNotesContainer->activeSelf());
    EXPECT_EQ(currentTab(), (std::vector<std::string>{"Pending on T-103", "Second pending", "Saved with this report",
                                                      "Left rear drive axle pushrod past the limit. Unit parked, shop called."}));
    // The request's note does not count, the pending and saved ones do.
    EXPECT_EQ(panel().NotesCount(), 3);

    // All notes of the item on T-103, newest first; pending notes are not among them.
    showAllTab();
    EXPECT_FALSE(panel().CurrentNotesContainer->activeSelf());
    EXPECT_EQ(allTab(), (std::vector<std::string>{"Saved with this report",
                                                  "Left rear drive axle pushrod past the limit. Unit parked, shop called."}));

    // The all tab loads once per show: a note stored meanwhile shows after the next show.
    storeNote("saved-2", "obj-103-1", 103, 1, "Stored later", "2024-03-20 09:00:00");
    ui().tap(panel().CurrentToggle->node());
    settle();
    showAllTab();
    EXPECT_EQ(allTab().size(), 2u);
    open(item(1, 103, "obj-103-1"));
    showAllTab();
    EXPECT_EQ(allTab().front(), "Stored later");
}

TEST_F(NotesPanelTest, NotesOfAnEarlierReportShowOnlyOnTheAllTabAndEmptyListsShowEmptyTabs) {
    // ST-201's windshield was noted on an earlier report, without a repair request.
    open(item(11, 104, "obj-new"));
    EXPECT_TRUE(currentTab().empty());
    showAllTab();
    EXPECT_EQ(allTab(), (std::vector<std::string>{"Small chip low on the windshield, outside the wiper sweep."}));

    // An item without any note: both tabs empty, the rows of the item before hidden.
    open(item(13, 104, "obj-new"));
    EXPECT_TRUE(currentTab().empty());
    showAllTab();
    EXPECT_TRUE(allTab().empty());
    EXPECT_EQ(panel().NotesCount(), 0);
}

TEST_F(NotesPanelTest, NewIsHiddenOnlyOnAReadOnlyReport) {
    struct Case {
        std::optional<int> isreadonly, noitem;
        bool newShown;
    };
    for (const Case& c : {Case{1, std::nullopt, false}, Case{0, 1, true}, Case{std::nullopt, 1, true},
                          Case{std::nullopt, std::nullopt, true}, Case{2, std::nullopt, true}}) {
        SCOPED_TRACE(std::to_string(c.isreadonly.value_or(-9)) + " / " + std::to_string(c.noitem.value_or(-9)));
        open(item(2, 101, "obj-new"), c.isreadonly, c.noitem);
        EXPECT_EQ(panel().NewNoteBtn->activeSelf(), c.newShown);
        EXPECT_EQ(panel().m_noitem, c.noitem);
        panel().Hide();
        settle();
    }
}

TEST_F(NotesPanelTest, RowsLabelTheNoteTypeAndShowNotesWithoutTheirMarkup) {
    struct Case {
        std::optional<int> notetype;
        const char* desname;
        const char* label;
    };
    const Case cases[] = {{1, "", "Inspection"}, {1, "Report 7", "Inspection Report 7"}, {0, "", "Repair"},
                          {0, "Brakes", "Repair Brakes"}, {2, "Brakes", ""}, {std::nullopt, "Brakes", ""}};
    std::vector<inspection_notesEx> notes;
    for (const Case& c : cases) {
        inspection_notesEx note = pendingNote("<b>not bold</b>", 101, 2);
        note.notetype = c.notetype;
        note.desname = std::string(c.desname);
        notes.push_back(note);
    }
    platform::Node* row = platform::instantiate(NotesControl::kRowPath, panel().CurrentNotesContainer);
    ASSERT_NE(row, nullptr);
    NoteItem& noteRow = *row->getComponent<NoteItem>();
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        int loaded = 0;
        noteRow.BindData(notes[i], [&loaded] { ++loaded; });
        EXPECT_EQ(noteRow.NoteTypeText->text(), cases[i].label);
        EXPECT_EQ(loaded, 1) << "a note without photos is loaded at once";
        EXPECT_FALSE(noteRow.NotesText->richText());
        EXPECT_EQ(noteRow.NotesText->plainText(), "not bold");
        EXPECT_EQ(noteRow.UserText->text(), "driver1");
        EXPECT_EQ(noteRow.DateText->text(), notes[i].create_dt->format("yyyy-MM-dd HH:mm:ss"));
    }
}

TEST_F(NotesPanelTest, ARowIsLoadedOnceAllItsPhotosAreInAndAMissingPhotoLeavesItsCellEmpty) {
    offline();
    const std::string folder = FileTool::getAttachmentsPath();
    std::filesystem::create_directories(folder);
    const auto put = [&folder](const std::string& name) { writeFile(folder + name, fleet::makeJpegPhoto(120, 90, 3)); };
    put("aaaphoto_small.jpg");
    put("bbbphoto_small.jpg");

    platform::Node* row = platform::instantiate(NotesControl::kRowPath, panel().CurrentNotesContainer);
    ASSERT_NE(row, nullptr);
    NoteItem& noteRow = *row->getComponent<NoteItem>();
    const auto cell = [&noteRow](int i) -> PhotoCell* {
        platform::Node* node = noteRow.PhotosContainer->findChild("PhotoCell" + std::to_string(i));
        return node && node->activeSelf() ? node->getComponent<PhotoCell>() : nullptr;
    };

    inspection_notesEx note = pendingNote("two photos", 101, 2);
    note.photos = "aaaphoto.jpg,bbbphoto.jpg";
    int loaded = 0;
    noteRow.BindData(note, [&loaded] { ++loaded; });
    ASSERT_NE(cell(0), nullptr);
    ASSERT_NE(cell(1), nullptr);
    EXPECT_EQ(loaded, 0) << "the thumbnails are read after this frame";
    ASSERT_TRUE(runUntil([&loaded] { return loaded > 0; }));
    step().frames(10);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(noteRow.loadedPhotoCount, 2);
    EXPECT_NE(cell(0)->PhotoImage->sprite(), nullptr);
    EXPECT_NE(cell(1)->PhotoImage->sprite(), nullptr);

    // Rebound with one photo that is nowhere (offline) and a name that is no bare file name:
    // the missing one's cell stays empty, the other name is left out, the row still loads.
    note.photos = "missingphoto.jpg,../aaaphoto.jpg";
    loaded = 0;
    cell(0)->PhotoImage->setSprite(nullptr);
    noteRow.BindData(note, [&loaded] { ++loaded; });
    ASSERT_TRUE(runUntil([&loaded] { return loaded > 0; }));
    step().frames(10);
    EXPECT_EQ(loaded, 1);
    ASSERT_NE(cell(0), nullptr);
    EXPECT_EQ(cell(0)->PhotoImage->sprite(), nullptr);
    EXPECT_EQ(cell(1), nullptr) << "the second cell is hidden";
    online();
}

TEST_F(NotesPanelTest, ASavedNoteReloadsTheCurrentTabRecountsAndRepaintsTheRow) {
    platform::Node& standIns = platform::createNode("StandIns", &e->node());
    auto& newNote = standIns.addComponent<NewNoteStandIn>();
    // The defect panel's stand-in lies where a shown panel lies: on the scene, at offset zero.
    platform::Node& detailNode = platform::createNode("DetailStandIn", &e->node());
    detailNode.rectTransform().setOffsetMin({0, 0});
    detailNode.rectTransform().setOffsetMax({0, 0});
    auto& detail = detailNode.addComponent<DetailStandIn>();
    e->NewNoteControl = &newNote;
    e->ItemDetailControl = nullptr;

    // The grid's row of the cab, or one placed as the grid places it.
    InspectionItem* row = e->getInspectionItem(0, 2);
    if (!row) row = addRow(item(2, 101, "obj-new"));
    ASSERT_NE(row, nullptr);
    std::shared_ptr<InspectionItemData> data = row->_data;
    data->CheckD = false;
    row->RefreshUI();
    open(data);
    showAllTab();
    ui().tap(*panel().NewNoteBtn);
    settle();
    ASSERT_EQ(newNote.shows, 1);
    EXPECT_TRUE(newNote.photo.empty());
    EXPECT_EQ(std::any_cast<std::optional<int>>(newNote.params["notevehicleid"]), 101);
    EXPECT_EQ(std::any_cast<std::optional<int>>(newNote.params["itemid"]), 2);
    EXPECT_EQ(std::any_cast<std::string>(newNote.params["inspobjectid"]), data->inspobjectid.value_or(""));
    EXPECT_EQ(std::any_cast<std::optional<int>>(newNote.params["itemtype"]), 0);

    // D is off and the defect panel closed: the row turns noted and the driver is asked.
    newNote.save(*e, "A new note");
    settle();
    EXPECT_TRUE(panel().CurrentToggle->isOn()) << "the current tab again, though the all tab showed";
    EXPECT_TRUE(panel().CurrentNotesContainer->activeSelf());
    EXPECT_EQ(currentTab(), std::vector<std::string>{"A new note"});
    EXPECT_EQ(data->color, 1);
    EXPECT_TRUE(toastShows(NotesControl::kNoDefectText));
    ASSERT_TRUE(waitForNoToast());

    // With D on nothing is asked.
    data->CheckD = true;
    row->RefreshUI();
    newNote.save(*e, "Another");
    settle();
    EXPECT_EQ(currentTab().size(), 2u);
    EXPECT_EQ(toast(), "");

    // With the defect panel on screen it takes the new count and asks its own question.
    data->CheckD = false;
    row->RefreshUI();
    e->ItemDetailControl = &detail;
    newNote.save(*e, "Third");
    settle();
    EXPECT_EQ(detail.calls, (std::vector<std::string>{"count 3", "check"}));
    EXPECT_EQ(toast(), "");
}
