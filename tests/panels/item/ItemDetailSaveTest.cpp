// The item defect panel's save: the defect and repair texts it writes (which entries, in which
// order, with which dates), the NSC text, the row's flags and R, the major count and the toasts.
#include <regex>

#include "panels/item/ItemDetailFixture.h"

namespace {

// Lies outside the time of any save made here, so shown() leaves it as it stands and a kept entry
// can be told from a rewritten one.
const std::string kOld = "20240301080000";
// The day before kOld, 2024 being a leap year. With two different old dates a test can see that
// each entry kept its own.
const std::string kOlder = "20240229080000";

}  // namespace

// The tests open an item with openItem(), mark or repair rows through the panel, call save(), and
// then read the written texts with defects() and repairs(). The order matters: the two readers go
// through the row that openItem() placed and use the times that save() noted.
class ItemDetailSave : public ItemDetailFixture {
protected:
    // Set by openItem() and null until then, so defects() and repairs() may only be called after
    // it.
    InspectionItem* widget = nullptr;
    // The time just before and just after the last save. While both are empty no date falls
    // between them, and shown() returns the text unchanged.
    std::string before, after;

    void SetUp() override {
        ItemDetailFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openOn(101));
    }

    std::shared_ptr<InspectionItemData> openItem(int itemid, const std::string& d = "", const std::string& r = "") {
        auto data = state(itemid, d, r);
        widget = placeRow(data);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(open(data));
        return data;
    }

    // Saves as Save does, keeping the time around it, and waits for the first toast.
    std::string save() {
        // Without this wait a toast from an earlier step could be returned as the result of this
        // save.
        waitForNoToast();
        before = DateTime::now().format("yyyyMMddHHmmss");
        panel->SaveSelect();
        after = DateTime::now().format("yyyyMMddHHmmss");
        // Two frames are enough for the toast, while the panel is still open; tests that need it
        // closed call settle() afterwards.
        step().frames(2);
        return toast();
    }

    // The text with every date of the save replaced by "NOW".
    std::string shown(const std::string& text) const {
        std::string out;
        // Fourteen digits in a row match just the dates, since the ids and status fields are far
        // shorter.
        const std::regex date("\\d{14}");
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), date), end; it != end; ++it) {
            const std::string found = it->str();
            out.append(last, text.cbegin() + it->position());
            // Both ends count as inside, and fixed-width stamps compare as strings. With a save
            // from 20240501120000 to 20240501120001, either of these becomes NOW and
            // 20240301080000 stays.
            out += found >= before && found <= after ? "NOW" : found;
            last = text.cbegin() + it->position() + it->length();
        }
        // Adds what follows the last date; a text without dates comes back whole from here.
        out.append(last, text.cend());
        return out;
    }
    std::string defects() const { return shown(widget->_data->defectmm.getDsubcodemm()); }
    std::string repairs() const { return shown(widget->_data->repairmm.getRsubcodemm()); }

    // Answers the repair question for the selected rows. "Repaired" ends up as status 1 and "No
    // issue" as status 4, and both count as repaired. A failed ASSERT leaves only this helper, not
    // the calling test.
    void repairSelected(const char* answer) {
        panel->RepaireSelectInDefectList();
        step().frames(3);
        ASSERT_TRUE(answerBox(answer));
        step().frames(2);
    }
};

// With no mark there is no repair entry to write, so the R toggle is left alone. The NSC text
// loses its letters, from "14/a" to "14", because letters stand for marked sub-codes.
TEST_F(ItemDetailSave, NothingMarkedWritesOnlyUnmarkedEntriesAndLeavesR) {
    auto data = openItem(11);
    data->nsc = "14/a";
    data->CheckR = true;
    // Set without notifying, so that the toggle's own handler does not run and change the item
    // before the save.
    widget->RToggleSelect->setIsOnWithoutNotify(true);
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(defects(), "111|0|0|NOW;112|0|0|NOW");
    EXPECT_EQ(repairs(), "");
    EXPECT_FALSE(data->CheckD);
    EXPECT_EQ(data->nsc, "14");
    EXPECT_TRUE(widget->RToggleSelect->isOn()) << "the repair writer wrote nothing";
    EXPECT_TRUE(data->CheckR);
    EXPECT_EQ(panel->_majorCount, 0);
}

// The first save adds an open repair entry (status 0), which turns R off and makes one open major
// defect. The second closes that entry with status 4, so R goes on and the major count returns to
// 0.
TEST_F(ItemDetailSave, ANewMajorMarkThenItsNoIssueRepair) {
    auto data = openItem(25);
    // Set to true first, so the false read below shows that the save cleared it.
    data->isChecked = true;
    select({251});
    panel->AddSelectMajorToDefectList(true);
    EXPECT_EQ(save(), ItemDetailControl::kSavedMajorToast);
    EXPECT_EQ(defects(), "251|1|1|NOW;252|0|1|NOW");
    EXPECT_EQ(repairs(), "251|0|1|driver1|NOW");
    EXPECT_TRUE(data->CheckD);
    EXPECT_FALSE(data->isChecked);
    EXPECT_EQ(data->obj->itemtype, 1);
    // The letter is the sub-code's place in the item: 251 is the first, hence a. The unmarked 252
    // adds none.
    EXPECT_EQ(data->nsc, "25/a");
    EXPECT_EQ(panel->_majorCount, 1);
    EXPECT_FALSE(widget->RToggleSelect->isOn());
    // The row repaints white on red and the summary shows a major defect.
    EXPECT_EQ(widget->ItemBackground->color(), InspectionItem::kMajorBackground);
    EXPECT_TRUE(e->MajorToggle->isOn());
    settle();

    // Opened again on what was written: the repair, "No issue".
    const std::string marked = data->defectmm.getDsubcodemm();
    // The same data object is opened again, so the panel now loads the texts that the first save
    // wrote.
    ASSERT_TRUE(open(data));
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{251});
    select({251});
    repairSelected("No issue");
    EXPECT_EQ(row(251)->RepaireStatusText->text(), "No issue");
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(data->defectmm.getDsubcodemm(), marked) << "the mark keeps its entry and date";
    EXPECT_EQ(repairs(), "251|4|1|driver1|NOW");
    EXPECT_EQ(panel->_majorCount, 0);
    EXPECT_TRUE(widget->RToggleSelect->isOn());
    EXPECT_FALSE(data->CheckR) << "the save sets the toggle, not the item's CheckR";
}

TEST_F(ItemDetailSave, RIsOnOnlyWhenEveryMarkedCodeIsRepaired) {
    auto data = openItem(11, "111|1|0|" + kOld + ";112|1|0|" + kOld,
                         "111|0|0|driver1|" + kOld + ";112|0|0|driver1|" + kOld);
    // Both start as on. The save has to turn the toggle off and leave CheckR, which shows that the
    // two are separate.
    data->CheckR = true;
    widget->RToggleSelect->setIsOnWithoutNotify(true);
    select({111});
    repairSelected("Repaired");
    EXPECT_EQ(save(), "Saved");
    // The repaired one first, the open one after.
    EXPECT_EQ(repairs(), "111|1|0|driver1|NOW;112|0|0|driver1|" + kOld);
    EXPECT_FALSE(widget->RToggleSelect->isOn());
    EXPECT_TRUE(data->CheckR) << "CheckR is left as it was";
}

// Type 2 is copied into the defect entry, but it neither makes the item major nor adds to the
// major count. The mark still sets CheckD.
TEST_F(ItemDetailSave, AMaintenanceMarkIsNoMajorDefect) {
    // The template's entry reads id|type. It is changed before openItem() so that the panel loads
    // the new type.
    exec("update template_object set subcodemm = '111|2' where templateid = 1 and itemid = 11");
    auto data = openItem(11);
    select({111});
    panel->AddSelectMinorToDefectList(true);
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(defects(), "111|1|2|NOW;112|0|0|NOW");
    EXPECT_EQ(data->obj->itemtype, 0);
    EXPECT_TRUE(data->CheckD);
    EXPECT_EQ(panel->_majorCount, 0);
}

// Marked codes are written first, in the order of their rows, and unmarked ones after them. That
// puts 14 behind 11 and 12 but ahead of 13, and only 14, whose mark changed, gets a new date.
TEST_F(ItemDetailSave, EarlierMarksAndRepairsKeepTheirEntriesAndNewOnesComeFirstInRowOrder) {
    // 11 marked before and repaired by a mechanic, 12 marked before, 13 and 14 not marked.
    auto data = openItem(1, "11|1|0|" + kOlder + ";12|1|0|" + kOld + ";13|0|1|" + kOld + ";14|0|1|" + kOld,
                         "11|1|0|mechanic2|" + kOld + ";12|0|0|driver1|" + kOld);
    data->nsc = "1/a,b";
    // The Major tab was placed first: the marked 11 and 12 (defect list), then 13 and 14.
    select({14});
    panel->AddSelectMajorToDefectList(true);
    EXPECT_EQ(save(), ItemDetailControl::kSavedMajorToast);
    EXPECT_EQ(defects(), "11|1|0|" + kOlder + ";12|1|0|" + kOld + ";14|1|1|NOW;13|0|1|" + kOld);
    // The open repair entry of the new mark takes the date its row carries.
    EXPECT_EQ(repairs(), "11|1|0|mechanic2|" + kOld + ";12|0|0|driver1|" + kOld + ";14|0|1|driver1|" + kOld);
    // 14 is the fourth sub-code, so it adds d; c would be the unmarked 13.
    EXPECT_EQ(data->nsc, "1/a,b,d");
    EXPECT_EQ(panel->_majorCount, 1);
    // 12 and 14 are still open, so one repaired code out of three does not turn R on.
    EXPECT_FALSE(widget->RToggleSelect->isOn());
}

// Rows are written first, so 13 and 14 lead, dated now because the loaded text has no entry for
// them. The codes without a row follow with their loaded entries and dates, and the marked 11
// still counts for the letter a.
TEST_F(ItemDetailSave, TheCodesWithoutARowAreWrittenFromTheirLoadedState) {
    // Only the Major tab was shown: the minor sub-codes have no row.
    auto data = openItem(1, "11|1|0|" + kOld + ";12|0|0|" + kOld, "11|0|0|driver1|" + kOld);
    // The marked 11 got a row on opening. Taking it out of the panel's list leaves both minor
    // codes without one; the row itself is not destroyed here.
    panel->_selectsubCodesItemList.erase(
        std::remove(panel->_selectsubCodesItemList.begin(), panel->_selectsubCodesItemList.end(), row(11)),
        panel->_selectsubCodesItemList.end());
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(defects(), "13|0|1|NOW;14|0|1|NOW;11|1|0|" + kOld + ";12|0|0|" + kOld);
    EXPECT_EQ(repairs(), "11|0|0|driver1|" + kOld);
    EXPECT_EQ(data->nsc, "1/a");
}

// Code 0 has no place among the sub-codes and so no letter: "24/x" becomes "24" despite the mark.
// The repair date may be a second or more older than the save, since it was set when the panel
// opened; the pattern allows both.
TEST_F(ItemDetailSave, ThePseudoCodeMarkedKeepsTheNscBase) {
    auto data = openItem(24);
    data->nsc = "24/x";
    select({0});
    panel->AddSelectMinorToDefectList(true);
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(defects(), "0|1|0|NOW");
    // The repair entry as the panel made it when it opened.
    EXPECT_TRUE(std::regex_match(repairs(), std::regex("0\\|0\\|0\\|driver1\\|(NOW|\\d{14})"))) << repairs();
    EXPECT_EQ(data->nsc, "24");
    EXPECT_TRUE(data->CheckD);
}

// The two toasts come one after the other, and the panel closes only after that. One pending note
// for the same item and vehicle is enough to leave out the reminder.
TEST_F(ItemDetailSave, AMarkWithoutNotesIsRemindedAfterTheSavedToastAndThePanelCloses) {
    openItem(11, "111|1|0|" + kOld, "111|0|0|driver1|" + kOld);
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(panel->state(), SubPanel::State::Shown);
    EXPECT_TRUE(toastShows(ItemDetailControl::kNotesRequiredToast));
    settle();
    EXPECT_EQ(panel->state(), SubPanel::State::Hidden);

    // With a pending note of the item there is no reminder.
    inspection_notesEx note;
    note.itemid = 11;
    note.vehicleid = 101;
    e->_tempInsepectionNotes.push_back(note);
    auto data = state(11, "111|1|0|" + kOld, "111|0|0|driver1|" + kOld);
    // The row placed by openItem() is used again, so it has to point to the new data that the
    // panel is about to open.
    widget->_data = data;
    ASSERT_TRUE(open(data));
    EXPECT_EQ(save(), "Saved");
    // Leaves time for a late reminder, and the loop then goes through the list of shown toasts
    // instead of just the current one.
    step().seconds(1);
    for (const std::string& shown : ShownDialogs::Toasts()) EXPECT_NE(shown, ItemDetailControl::kNotesRequiredToast);
    settle();
    EXPECT_EQ(panel->state(), SubPanel::State::Hidden);
}

// The item is opened without placeRow(), so widget stays null and the data is read directly and
// not through defects(). The toast says "Saved" even so, which means it does not prove that
// anything was written.
TEST_F(ItemDetailSave, WithoutTheRowWidgetNothingIsWritten) {
    auto data = state(11);
    ASSERT_TRUE(open(data));
    select({111});
    panel->AddSelectMinorToDefectList(true);
    EXPECT_EQ(save(), "Saved");
    EXPECT_EQ(data->defectmm.getDsubcodemm(), "");
    EXPECT_FALSE(data->CheckD);
}

// When an id occurs twice the later entry wins, unless checkedOnly skips it for having no positive
// status: 4 counts as checked, "undefined" and 0 do not. Ids are compared whole, so 1 does not
// find 12. A missing id or no match gives an empty text.
TEST(ItemDetailSaveTexts, TheLastEntryOfAnIdIsFound) {
    struct Case {
        const char* text;
        std::optional<int> id;
        bool checkedOnly;
        const char* found;
    };
    const std::vector<Case> cases = {
        {"", 1, false, ""},
        {"1|0|0|a|x", std::nullopt, false, ""},
        {"1|0|0|a|x;2|1|1|b|y;1|1|0|c|z", 1, false, "1|1|0|c|z"},
        {"1|1|0|c|z;1|0|0|a|x", 1, false, "1|0|0|a|x"},
        {"1|1|0|c|z;1|0|0|a|x", 1, true, "1|1|0|c|z"},
        {"1|4|0|c|z;1|undefined|0|a|x", 1, true, "1|4|0|c|z"},
        {"12|1|0|c|z", 1, false, ""},
        {"2|1|1|b|y", 1, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemDetailControl::getFromExistingSubcodemm(c.text, c.id, c.checkedOnly), c.found)
            << c.text << " id " << c.id.value_or(-1) << (c.checkedOnly ? " checked" : "");
}
