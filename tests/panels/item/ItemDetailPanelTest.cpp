// The item defect panel: what it loads and shows for an item (tabs, cover, the rows' places,
// the pseudo sub-code), the notes count, the question for a defect after a note, and read-only.
#include "panels/item/ItemDetailFixture.h"

namespace {

// A date well in the past, so an entry that keeps it can be told from one dated during the run. A
// defect entry reads id|mark|type|date and a repair entry id|status|type|user|date, with
// semicolons between entries; type 0 is minor and 1 major.
const std::string kOld = "20240301080000";

}  // namespace

// The tests build an item's data with state(), give it a row with placeRow() and show the panel
// with open(). They then compare the sub-code ids in the defect list and in the Minor and Major
// lists, as each sub-code's row moves between these when it is marked or removed.
class ItemDetailPanel_ : public ItemDetailFixture {
protected:
    // The base SetUp() has to run first, and the panel needs a signed-in user and an open unit. A
    // failed ASSERT here keeps the test body from running, so the tests need not check for either
    // again.
    void SetUp() override {
        ItemDetailFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openOn(101));
    }
};

// When an item has both types the Major tab comes first, so item 1 opens on {13, 14} and not on
// its minor codes. The mask over the tab toggles is on just where there is nothing to switch to,
// as with 11 and 25.
TEST_F(ItemDetailPanel_, OpensOnTheTabOfItsSubcodesAndCoversTheTabsWhenOnlyOneApplies) {
    struct Case {
        int itemid;
        bool minorFirst;
        bool covered;
        std::vector<int> firstList;
    };
    // Item 1 has minor and major sub-codes, 11 only minor ones, 25 only major ones.
    for (const Case& c : {Case{1, false, false, {13, 14}}, Case{11, true, true, {111, 112}}, Case{25, false, true, {251, 252}}}) {
        SCOPED_TRACE(c.itemid);
        auto data = state(c.itemid);
        placeRow(data);
        ASSERT_TRUE(open(data));
        EXPECT_EQ(panel->MinorContainer->activeSelf(), c.minorFirst);
        EXPECT_EQ(panel->MajorContainer->activeSelf(), !c.minorFirst);
        EXPECT_EQ(panel->TypeToggleMask->activeSelf(), c.covered);
        EXPECT_EQ(ids(c.minorFirst ? panel->MinorSelListTable : panel->MajorSelListTable), c.firstList);
        // No defect text was passed to state(), so nothing is marked and the defect list has to be
        // empty whichever tab is open.
        EXPECT_TRUE(ids(panel->DefectListTable).empty());
        EXPECT_EQ(panel->ItemText->text(), data->obj->name.value_or(""));
        EXPECT_EQ(ui().text("ItemDetailControl/NavigationBar/Title"), "Vehicle:T-101");
        EXPECT_EQ(panel->ViewNotesBtn->findChild("Text")->getComponent<platform::ui::Text>()->text(),
                  "View Notes <color='red'>(0)</color>");
        EXPECT_FALSE(panel->ItemContentMask->activeSelf());
        // The panel is closed and settled before the next round, so each item opens from a hidden
        // panel and not over the rows of the one before.
        panel->Hide();
        settle();
    }
}

// A marked code goes to the defect list whatever its type, while an unmarked one goes to the list
// of its own type, and only once that tab is shown. So the minor code 11 has a row at once
// although the Major tab is open.
TEST_F(ItemDetailPanel_, EachRowGoesToTheListOfItsStateAndTheSecondTabAddsOnlyItsUnmarkedCodes) {
    // 11 marked, 13 marked and repaired, 12 and 14 unmarked.
    auto data = state(1, "11|1|0|" + kOld + ";12|0|0|" + kOld + ";13|1|1|" + kOld + ";14|0|1|" + kOld,
                      "11|0|0|driver1|" + kOld + ";13|1|1|mechanic2|" + kOld);
    placeRow(data);
    ASSERT_TRUE(open(data));
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{11, 13}));
    EXPECT_EQ(ids(panel->MajorSelListTable), (std::vector<int>{14}));
    // Code 12 is minor and unmarked, so it has no row until the Minor tab is shown for the first
    // time.
    EXPECT_TRUE(ids(panel->MinorSelListTable).empty());
    ASSERT_NE(row(13), nullptr);
    // The repaired state comes from the status 1 in 13's repair entry; 11 has status 0 there and
    // so shows no badge.
    EXPECT_TRUE(row(13)->_tempRepaire);
    EXPECT_TRUE(row(13)->RepaireMask->activeSelf());
    EXPECT_EQ(row(13)->RepaireStatusText->text(), "Repaired");
    EXPECT_EQ(row(13)->NameText->text(), "c.Pushrod stroke beyond the adjustment limit");
    EXPECT_FALSE(row(11)->RepaireMask->activeSelf());
    // The badge takes its room from the name.
    EXPECT_LT(row(13)->NameText->node().rectTransform().width(), row(11)->NameText->node().rectTransform().width());

    showTab(true);
    EXPECT_TRUE(panel->MinorContainer->activeSelf());
    EXPECT_EQ(ids(panel->MinorSelListTable), (std::vector<int>{12}));
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{11, 13}));
    // Three rows were placed on opening (11, 13, 14) and one by the second tab (12). Placing the
    // marked ones again would give six.
    EXPECT_EQ(panel->_selectsubCodesItemList.size(), 4u);
}

// Without sub-codes the item stands in for its own: one row with id 0, named by the item's name
// twice, in the list that itemtype picks. Opening the panel also writes both texts into the item's
// data, before any save.
TEST_F(ItemDetailPanel_, AnItemWithoutSubcodesShowsOnePseudoCodeWithFreshTextsDatedNow) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        auto data = state(24);
        data->obj->itemtype = type;
        placeRow(data);
        // The stamps have a fixed width with the largest unit first, so comparing them as strings
        // compares them in time. The stamp must lie between this reading and the one taken after
        // opening.
        const std::string before = DateTime::now().format("yyyyMMddHHmmss");
        ASSERT_TRUE(open(data));
        const std::string after = DateTime::now().format("yyyyMMddHHmmss");
        ASSERT_EQ(panel->_selectsubCodesItemList.size(), 1u);
        SubCodeDataItem* pseudo = row(0);
        ASSERT_NE(pseudo, nullptr);
        EXPECT_EQ(ids(type == 1 ? panel->MajorSelListTable : panel->MinorSelListTable), std::vector<int>{0});
        EXPECT_EQ(pseudo->NameText->text(), "Backup alarm.Backup alarm");
        const std::string defect = data->defectmm.getDsubcodemm();
        const std::string repair = data->repairmm.getRsubcodemm();
        const std::string stamp = defect.substr(defect.rfind('|') + 1);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_EQ(defect, "0|0|" + std::to_string(type) + "|" + stamp);
        // The repair entry must carry the very same stamp as the defect entry, not merely one from
        // the same interval.
        EXPECT_EQ(repair, "0|0|" + std::to_string(type) + "|driver1|" + stamp);
        panel->Hide();
        settle();
    }
}

TEST_F(ItemDetailPanel_, APanelOpenedFromDStartsWithEveryRowSelected) {
    auto data = state(1);
    placeRow(data);
    ASSERT_TRUE(open(data, true));
    // Showing the second tab before the check brings in the minor rows too, so the selection must
    // also hold for rows placed after the panel opened.
    showTab(true);
    for (SubCodeDataItem* r : panel->_selectsubCodesItemList) EXPECT_TRUE(r->selected()) << r->node().name();
    // One Add moves the whole Minor list; the new-note panel follows.
    ui().tap("MinorAddDefectBtn");
    settle();
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{11, 12}));
    EXPECT_EQ(e->NewNoteControl->state(), SubPanel::State::Shown);
    static_cast<NewNoteControl*>(e->NewNoteControl)->HidePanel(false);
    // Remove acts on every selected row of the defect list.
    select({11, 12});
    panel->RemoveSelectFromDefectList();
    EXPECT_EQ(ids(panel->MinorSelListTable), (std::vector<int>{11, 12}));
    EXPECT_TRUE(ids(panel->DefectListTable).empty());
}

// The same tap means two things, depending on the list the row is in. Code 14 is major, so its row
// is there as soon as the panel opens.
TEST_F(ItemDetailPanel_, ATapOnAnUnmarkedCodeMarksItAndOpensTheNewNote) {
    auto data = state(1);
    placeRow(data);
    ASSERT_TRUE(open(data));
    ui().tap(*row(14)->SelectMask);
    settle();
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{14});
    EXPECT_TRUE(row(14)->_tempObj.isChk);
    // Marking leaves the row unselected. The second tap below can therefore show that it selects,
    // as the flag goes from false to true.
    EXPECT_FALSE(row(14)->selected());
    EXPECT_EQ(e->NewNoteControl->state(), SubPanel::State::Shown);
    // In the defect list a tap only selects.
    static_cast<NewNoteControl*>(e->NewNoteControl)->HidePanel(false);
    ui().tap(*row(14)->SelectMask);
    settle();
    EXPECT_TRUE(row(14)->selected());
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{14});
}

// A removed code returns to the list of its own type even when the other tab is showing, and the
// removal does not switch tabs.
TEST_F(ItemDetailPanel_, ARemovedMajorCodeEndsTheMajorListWhileMinorIsShown) {
    // Codes 12 and 14 have no entry in this text and count as unmarked, so they still get rows in
    // their lists.
    auto data = state(1, "13|1|1|" + kOld + ";11|1|0|" + kOld);
    placeRow(data);
    ASSERT_TRUE(open(data));
    showTab(true);
    EXPECT_EQ(ids(panel->MajorSelListTable), std::vector<int>{14});
    select({13, 11});
    panel->RemoveSelectFromDefectList();
    // Returned rows go to the end and are not sorted by id: 13 lands after 14, and 11 after 12.
    EXPECT_EQ(ids(panel->MajorSelListTable), (std::vector<int>{14, 13}));
    EXPECT_EQ(ids(panel->MinorSelListTable), (std::vector<int>{12, 11}));
    EXPECT_FALSE(row(13)->_tempObj.isChk);
    EXPECT_TRUE(panel->MinorContainer->activeSelf());
}

// A pending note counts only if both its item and its vehicle match. Of the four notes below, the
// second is for vehicle 201 and the third for item 2, which leaves 2.
TEST_F(ItemDetailPanel_, TheNotesCountTakesThePendingNotesOfThisItemOnThisUnitsVehicle) {
    auto data = state(1);
    InspectionItem* widget = placeRow(data);
    const auto pending = [](std::optional<int> itemid, std::optional<int> vehicleid) {
        inspection_notesEx n;
        n.itemid = itemid;
        n.vehicleid = vehicleid;
        n.notes = "x";
        return n;
    };
    e->_tempInsepectionNotes = {pending(1, 101), pending(1, 201), pending(2, 101), pending(1, 101)};
    ASSERT_TRUE(open(data));
    EXPECT_EQ(panel->NotesCount(), 2);
    // plainText() gives the label without the colour tags that text() returns.
    EXPECT_EQ(panel->ViewNotesBtn->findChild("Text")->getComponent<platform::ui::Text>()->plainText(), "View Notes (2)");

    // A note added through the panel raises it and paints the row's notes flag.
    e->_tempInsepectionNotes.clear();
    // Set to 0 first, so the 1 read from the row at the end shows that saving the note changed it.
    data->color = 0;
    panel->AddNote("");
    settle();
    auto* note = static_cast<NewNoteControl*>(e->NewNoteControl);
    ASSERT_EQ(note->state(), SubPanel::State::Shown);
    ui().type("NoteNameInput", "Leak at the left tank");
    note->OnSave();
    settle();
    EXPECT_EQ(panel->NotesCount(), 1);
    EXPECT_EQ(panel->ViewNotesBtn->findChild("Text")->getComponent<platform::ui::Text>()->plainText(), "View Notes (1)");
    EXPECT_EQ(widget->_data->color, 1);
    // No defect is marked on an item of several sub-codes: the reminder.
    EXPECT_TRUE(toastShows(ItemDetailControl::withValue(ItemDetailControl::kNoDefectToast, "Air brake system")));
}

// Three items go through the same check: one with a mark, one with a single real sub-code, and one
// with just the pseudo sub-code. Only the last one leads to a question.
TEST_F(ItemDetailPanel_, AfterANoteTheCheckForADefectDependsOnTheCodes) {
    // A defect marked: nothing.
    auto marked = state(1, "11|1|0|" + kOld);
    placeRow(marked);
    ASSERT_TRUE(open(marked));
    // A toast still showing from earlier steps would be taken for one raised by the check, so it
    // has to be gone first.
    waitForNoToast();
    panel->CheckHasDefectedBeforeNotes();
    // A toast or box needs a few frames to appear; reading at once could miss it.
    step().frames(3);
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(boxMessage(), "");
    panel->Hide();
    settle();

    // One real sub-code and none marked: nothing either.
    auto horn = state(13);
    placeRow(horn);
    ASSERT_TRUE(open(horn));
    panel->CheckHasDefectedBeforeNotes();
    step().frames(3);
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(boxMessage(), "");
    panel->Hide();
    settle();

    // The pseudo sub-code: the question; YES marks it without opening a new note.
    auto alarm = state(24);
    placeRow(alarm);
    ASSERT_TRUE(open(alarm));
    panel->CheckHasDefectedBeforeNotes();
    step().frames(3);
    EXPECT_EQ(boxMessage(), "You have not marked defect for this item Backup alarm.  Do you want to mark it as defect? ");
    ASSERT_TRUE(answerBox("YES"));
    settle();
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{0});
    EXPECT_NE(e->NewNoteControl->state(), SubPanel::State::Shown);

    // NO leaves it unmarked.
    select({0});
    // Removing the mark that YES made puts the pseudo code back to unmarked; otherwise the check
    // would have nothing to ask.
    panel->RemoveSelectFromDefectList();
    panel->CheckHasDefectedBeforeNotes();
    step().frames(3);
    ASSERT_TRUE(answerBox("NO"));
    settle();
    EXPECT_TRUE(ids(panel->DefectListTable).empty());
}

// Opened with 1 as the last argument, the panel still lists the marks, but masks cover the item's
// content and the note and photo buttons. SaveSelect() then writes no text and shows no toast.
TEST_F(ItemDetailPanel_, ReadOnlyCoversTheEditsAndSaveOnlyCloses) {
    auto data = state(1, "11|1|0|" + kOld, "11|0|0|driver1|" + kOld);
    data->nsc = "1/a";
    placeRow(data);
    ASSERT_TRUE(open(data, false, "-1", 1));
    EXPECT_TRUE(panel->ItemContentMask->activeSelf());
    EXPECT_TRUE(panel->AddNotesBtnMask->activeSelf());
    EXPECT_TRUE(panel->PhotoBtnMask->activeSelf());
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{11});
    waitForNoToast();
    panel->SaveSelect();
    step().frames(3);
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(data->defectmm.getDsubcodemm(), "11|1|0|" + kOld);
    EXPECT_EQ(data->nsc, "1/a");
    settle();
    EXPECT_EQ(panel->state(), SubPanel::State::Hidden);
    // Hiding the panel also empties its list of rows, so row pointers must not be kept past this
    // point.
    EXPECT_TRUE(panel->_selectsubCodesItemList.empty());
}
