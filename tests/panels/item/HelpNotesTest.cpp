// The help notes dialog: the sub-code summary's layout, and the dialog over a real editor with
// the item defect panel's current types.
#include "panels/item/HelpNoteItem.h"
#include "panels/item/NotesPanelFixture.h"

namespace {

checklist_item_subcodesEx subcode(int id, const std::string& code, const std::string& name,
                                  std::optional<int> defaultmm = std::nullopt) {
    checklist_item_subcodesEx s;
    s.subcodeid = id;
    s.subcode = code;
    s.name = name;
    // The default counts only when the panel has no entry for the sub-code: 1 puts it under Major,
    // an empty one under Minor.
    s.defaultmm = defaultmm;
    return s;
}

SubcodeMM entry(int id, int type) {
    SubcodeMM e;
    e.id = id;
    // In the summary type 1 is Major, while 0 and 2 both go under Minor.
    e.mmType = type;
    return e;
}

// The item defect panel as the dialog reads it: its current defect sub-codes.
class DetailStandIn : public ItemDetailPanel {
public:
    // Tests write this list directly; DefectSubcodes hands out a copy, so a reader cannot change
    // it.
    std::vector<SubcodeMM> current;
    // The empty overrides keep calls to the panel from touching the list a test has set.
    void Show(EditorPanels::ShowParams, bool, VeskCallBack::CallBackFunction, VeskCallBack::CallBackByOneObj,
              VeskCallBack::CallBackByOneObj) override {}
    void ReloadData(EditorPanels::ShowParams) override {}
    void RefreshNoteBtnTitle(int) override {}
    void CheckHasDefectedBeforeNotes() override {}
    std::vector<SubcodeMM> DefectSubcodes() const override { return current; }
};

}  // namespace

TEST(HelpNotesSummary, GroupsFollowThePanelsTypesWithTheBlankLineBetween) {
    const std::vector<checklist_item_subcodesEx> three{subcode(1, "a", "Leak"), subcode(2, "b", "Worn"),
                                                       subcode(3, "c", "Broken")};
    struct Case {
        const char* what;
        std::vector<checklist_item_subcodesEx> subcodes;
        std::vector<SubcodeMM> panel;
        std::string summary;
    };
    // Each Minor line ends with a break, while Major lines have breaks only between them. With
    // both groups, one more break after the last Minor line makes the blank line. In the last case
    // sub-code 1 has default 1 and the entries 0 and 1: the first entry puts it under Minor.
    // Sub-code 2 has no entry, so its default 1 makes it Major.
    const Case cases[] = {
        {"no sub-codes", {}, {entry(1, 1)}, ""},
        {"minor only, ending with a line break", three, {},
         "<b>Minor</b>\r\na.Leak\r\nb.Worn\r\nc.Broken\r\n"},
        {"major only, no break at the end", three, {entry(1, 1), entry(2, 1), entry(3, 1)},
         "<b>Major</b>\r\na.Leak\r\nb.Worn\r\nc.Broken"},
        {"both, with the blank line", three, {entry(1, 0), entry(2, 1), entry(3, 0)},
         "<b>Minor</b>\r\na.Leak\r\nc.Broken\r\n\r\n<b>Major</b>\r\nb.Worn"},
        {"maintenance and a sub-code the panel lacks count as minor", three, {entry(1, 2), entry(3, 1)},
         "<b>Minor</b>\r\na.Leak\r\nb.Worn\r\n\r\n<b>Major</b>\r\nc.Broken"},
        {"the panel's first entry of an id wins over the default", {subcode(1, "a", "Leak", 1), subcode(2, "b", "Worn", 1)},
         {entry(1, 0), entry(1, 1)}, "<b>Minor</b>\r\na.Leak\r\n\r\n<b>Major</b>\r\nb.Worn"},
    };
    for (const Case& c : cases) EXPECT_EQ(HelpNotesDialog::SubcodeSummary(c.subcodes, c.panel), c.summary) << c.what;
}

class HelpNotesTest : public NotesPanelFixture {
protected:
    DetailStandIn* detail = nullptr;

    void SetUp() override {
        NotesPanelFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // next line could use an editor that was never opened.
        if (HasFatalFailure()) return;
        // The component belongs to its node below the editor, so detail is a plain pointer that
        // nothing here deletes.
        detail = &platform::createNode("DetailStandIn", &e->node()).addComponent<DetailStandIn>();
        e->ItemDetailControl = detail;
    }
    HelpNotesDialog& dialog() { return *dynamic_cast<HelpNotesDialog*>(e->SelectHelpNotesDialog); }
    std::vector<HelpNoteItem*> rows() {
        std::vector<HelpNoteItem*> out;
        for (platform::Node* row : shownRows(dialog().HelpNoteTable, "HelpNoteItem"))
            out.push_back(row->getComponent<HelpNoteItem>());
        return out;
    }
    void show(std::optional<int> itemid, std::optional<int> vehicleid) {
        dialog().Show(itemid, vehicleid, std::make_shared<InspectionItemData>(), nullptr);
        settle();
    }
};

TEST_F(HelpNotesTest, TheRowsShowTheDepartmentsHelpAndTheSummaryWithTheSwitchedType) {
    // The defect panel shows T-103's air brakes with b switched from minor to major.
    detail->current = {entry(11, 0), entry(12, 1), entry(13, 1), entry(14, 2)};
    // The entries 11 to 14 are the sub-codes a to d. Types 0 and 2 put a and d under Minor, and
    // type 1 puts b and c under Major.
    show(1, 103);
    ASSERT_EQ(rows().size(), 1u);
    HelpNoteItem& row = *rows()[0];
    EXPECT_EQ(row.NscText->text(), "1");
    EXPECT_EQ(row.ItemNameText->text(), "Air brake system");
    EXPECT_EQ(row.CategoryText->text(), "Linehaul") << "the help group of the unit's department";
    EXPECT_EQ(row.NotesText->text(), "Linehaul units: also check the spring brake release on every drive axle.");
    EXPECT_EQ(row.SubcodesText->text(),
              "<b>Minor</b>\r\na.Audible air leak\r\nd.Air loss rate above the limit\r\n\r\n<b>Major</b>\r\n"
              "b.Slow air pressure build-up\r\nc.Pushrod stroke beyond the adjustment limit");
    EXPECT_TRUE(row.SubcodesText->richText()) << "the headings are bold";
    // The type bar stays off while there are sub-codes, since the summary already shows the types.
    EXPECT_EQ(row.ItemTypeText->text(), "");
    EXPECT_FALSE(row.ItemTypeBar->activeSelf());

    // Cancel closes it and forgets the summary.
    ui().tap(*dialog().CancelBtn);
    settle();
    EXPECT_EQ(dialog().state(), SubPanel::State::Hidden);
    EXPECT_TRUE(dialog()._itemSubcodeStr.empty());
    EXPECT_TRUE(dialog()._itemHelpList.empty());
}

TEST_F(HelpNotesTest, AnItemWithoutSubcodesShowsItsTypeOnTheBar) {
    // With all sub-codes of the item marked deleted the summary is empty, and the item's own type
    // appears on the bar instead.
    exec("update checklist_item_subcodes set delete_dt = '2024-03-01 00:00:00' where itemid = 1");
    show(1, 104);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->ItemTypeText->text(), "Minor");
    EXPECT_TRUE(rows()[0]->ItemTypeBar->activeSelf());
    EXPECT_EQ(rows()[0]->SubcodesText->text(), "");
    EXPECT_EQ(rows()[0]->NotesText->text(),
              "Build pressure to governor cut-out, then check the leak-down rate with the engine off.");
}

TEST_F(HelpNotesTest, AShowWithoutAnItemOrAVehicleClearsTheRowsOfTheLastOne) {
    // Each round leaves out one of the two ids. The first pair is written with its full type
    // because the list's element type cannot be deduced from bare braces.
    for (const auto& [itemid, vehicleid] : {std::pair<std::optional<int>, std::optional<int>>{std::nullopt, 103},
                                            {1, std::nullopt}}) {
        // A filled dialog comes first; without it, empty rows afterwards would not prove that
        // anything was cleared.
        show(1, 103);
        ASSERT_EQ(rows().size(), 1u);
        show(itemid, vehicleid);
        EXPECT_TRUE(rows().empty());
        EXPECT_TRUE(dialog()._itemSubcodeStr.empty());
        // The dialog still opens, only without rows, so it has to be hidden before the next round.
        EXPECT_EQ(dialog().state(), SubPanel::State::Shown);
        dialog().Hide();
        settle();
    }
}
