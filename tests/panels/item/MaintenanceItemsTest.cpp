// The add-item dialog over a real editor: the rows it offers per category, the new item rows
// they build, ticks, and what Save adds to the editor's pending items.
#include <algorithm>

#include "data/SubcodeMMGroup.h"
#include "panels/item/MaintenanceItem.h"
#include "panels/item/NotesPanelFixture.h"

namespace {

department dept(int id, const std::string& name) {
    department d;
    d.id = id;
    d.name = name;
    return d;
}

// The ids, check marks and dates of a defect or repair text.
struct Mark {
    int id;
    // In a repair text this means a status above 0, so "No issue" (4) counts as well as "Repaired"
    // (1).
    bool checked;
    std::string date;
};
// The two kinds of text have different fields, so useType has to match the text passed in. The
// entries keep their order, which lets the tests compare by index.
std::vector<Mark> marks(const std::optional<std::string>& text, int useType) {
    std::vector<Mark> out;
    SubcodeMMGroup group(text, useType);
    for (int i = 0; i < group.getSize(); ++i) {
        const auto e = group.getObject(i);
        out.push_back({e->id, useType == ItemUseType::DEFECT ? e->isChk : e->status > 0, e->actionDate});
    }
    return out;
}

}  // namespace

// A test opens the dialog, picks a category, ticks rows and taps Save, then looks at the editor's
// pending items. Ticks live in the dialog until Save, and the pending items stay in the editor
// when the dialog is opened again, so a later save in the same test meets what an earlier one
// added.
class MaintenanceItemsTest : public NotesPanelFixture {
protected:
    // Counts the calls of the callback given to Show(). It adds up over several openings within a
    // test.
    int saved = 0;
    // The result is used at once, so the editor's dialog must really be a MaintenanceItemsControl.
    MaintenanceItemsControl& dialog() { return *dynamic_cast<MaintenanceItemsControl*>(e->SelectMaintenanceItemDialog); }

    // Opened as the editor's Add item button does, for T-101's template 1 and its items.
    void open(const std::string& existitems = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20") {
        // Items listed in existitems are not offered. The default covers 1 to 20, which leaves the
        // dialog just the items with higher ids.
        dialog().Show({{"templateid", 1}, {"inspectionid", std::string("report-1")}, {"vehicleid", 101},
                       {"existitems", existitems}, {"isreadonly", 0}},
                      [this] { ++saved; });
        settle();
    }
    // Looked up afresh on each call, because choosing a category loads other rows. Pointers from
    // before such a choice should not be kept.
    std::vector<MaintenanceItem*> rows() {
        std::vector<MaintenanceItem*> out;
        for (platform::Node* row : shownRows(dialog().MainScrollRect->content(), "MaintenanceItem"))
            out.push_back(row->getComponent<MaintenanceItem>());
        return out;
    }
    std::vector<int> rowIds() {
        std::vector<int> ids;
        for (MaintenanceItem* row : rows()) ids.push_back(row->_item.itemid.value_or(-1));
        return ids;
    }
    // Returns null when the item is not offered in the chosen category.
    MaintenanceItem* row(int itemid) {
        for (MaintenanceItem* r : rows())
            if (r->_item.itemid == itemid) return r;
        return nullptr;
    }
    // Choosing with notification is what makes the dialog load the category's rows. A name that is
    // not in the list changes nothing.
    void pickCategory(const std::string& name) {
        const auto& options = dialog().CheckListItemCategoryDrop->options();
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i]->text == name) dialog().CheckListItemCategoryDrop->setValueAndNotify(static_cast<int>(i));
        settle();
    }
    void tick(int itemid, bool on = true) {
        MaintenanceItem* r = row(itemid);
        ASSERT_NE(r, nullptr) << "no row of item " << itemid;
        // setIsOn() notifies, unlike setIsOnWithoutNotify(), and the dialog needs that to take the
        // row into its selection or drop it.
        r->SelToggle->setIsOn(on);
    }
    // Taps Save; the toast it showed (a short one is gone within a second).
    std::string save() {
        ui().tap(*dialog().SaveBtn);
        // The toast is read after two frames, before settle() lets the dialog finish closing, so
        // callers can check its state straight away.
        step().frames(2);
        const std::string shown = toast();
        settle();
        return shown;
    }
    std::vector<int> addedIds() {
        std::vector<int> ids;
        for (const auto& obj : e->_tempInsepectionItems) ids.push_back(obj.itemid.value_or(-1));
        return ids;
    }
};

// Item 2 and 5 to 7 are missing from the rows because they are in existitems, and 23 because it is
// a maintenance item. The first category's rows are there without a choice being made.
TEST_F(MaintenanceItemsTest, ACategoryOffersItsItemsOffTheTemplateAndNotMaintenanceWithTheTypeLocked) {
    open("1,2,5,6,7");
    // Categories by name, the first one's rows loaded.
    std::vector<std::string> names;
    for (const auto& option : dialog().CheckListItemCategoryDrop->options()) names.push_back(option->text);
    EXPECT_EQ(names.front(), "Body and Frame");
    EXPECT_NE(std::find(names.begin(), names.end(), "Other"), names.end());
    EXPECT_EQ(rowIds(), (std::vector<int>{3, 9}));

    pickCategory("Cab and Controls");
    EXPECT_EQ(rowIds(), (std::vector<int>{11, 12, 13, 15, 19})) << "without the template's 2, 5, 6, 7";
    MaintenanceItem& heater = *row(12);
    EXPECT_EQ(heater.IdText->text(), "12");
    // The safety code is not the item id: item 12 has code 15, and the new item row starts with
    // that code in nc0 and nc2.
    EXPECT_EQ(heater.NSCText->text(), "15");
    EXPECT_EQ(heater.NameText->text(), "Heater and defroster");
    EXPECT_EQ(heater.CategoryText->text(), "Cab and Controls");
    EXPECT_EQ(heater.TrailerText->text(), "No");
    EXPECT_EQ(heater._dataObj->inspobjectid, "10011");
    EXPECT_EQ(heater._dataObj->nc0, "15");
    EXPECT_EQ(heater._dataObj->nc2, "15");
    EXPECT_EQ(heater._dataObj->dsubcodemm0, "");
    // The type is locked twice: the dropdown does not react, and a mask covers it.
    EXPECT_FALSE(heater.TypeDrop->interactable());
    EXPECT_TRUE(heater.TypeDropMask->activeSelf());
    EXPECT_EQ(heater.TypeDrop->value(), 0);
    // The demo's departments: Maintenance first, so it is the default.
    EXPECT_EQ(heater.FwordtoDrop->options().size(), 3u);
    EXPECT_EQ(heater._dataObj->forwardto, 1);
    // A forward-to choice goes into the row's new item row.
    heater.FwordtoDrop->setValueAndNotify(2);
    // What is stored is the department's id and not the dropdown's index: index 2 is the third
    // department, whose id is 3.
    EXPECT_EQ(heater._dataObj->forwardto, 3);

    // "Other": the maintenance item 23 is not offered; the major item shows its type.
    pickCategory("Other");
    EXPECT_EQ(rowIds(), (std::vector<int>{21, 22}));
    EXPECT_EQ(row(22)->TypeDrop->selectedOption()->text, "Major");
    EXPECT_EQ(row(22)->_dataObj->itemtype, 1);
    EXPECT_EQ(row(21)->TrailerText->text(), "Yes");
}

// One row is bound again for each case, so the cases depend on their order. The second leaves the
// dropdown at index 2; the third has only two departments and no Maintenance, and ends on the last
// of them, id 3.
TEST_F(MaintenanceItemsTest, ARowsTrailerTypeAndForwardToDefaults) {
    open();
    // The row is made by hand and not by the dialog, so that BindData() can be given department
    // lists other than the demo's.
    platform::Node* node = platform::instantiate(MaintenanceItemsControl::kRowPath, dialog().MainScrollRect->content());
    ASSERT_NE(node, nullptr);
    MaintenanceItem& r = *node->getComponent<MaintenanceItem>();
    checklist_item item;
    item.itemid = 40;
    item.nsc = "40";
    // Both fields are emptied to reach the defaults: an absent trailer flag reads as "Yes" and an
    // absent type as minor.
    item.trailer.reset();
    item.itemtype_def.reset();
    struct Case {
        const char* what;
        std::vector<department> departments;
        std::optional<int> forwardto;
    };
    const Case cases[] = {
        {"the last Maintenance, blanks around it", {dept(2, "Linehaul"), dept(7, " Maintenance  "), dept(3, "Yard")}, 7},
        {"two of them: the last", {dept(1, "Maintenance"), dept(2, "Linehaul"), dept(9, "Maintenance")}, 9},
        {"none: the dropdown's index as it was", {dept(2, "Linehaul"), dept(3, "Yard")}, 3},
        {"no departments", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.BindData(item, c.departments, nullptr);
        EXPECT_EQ(r._dataObj->forwardto, c.forwardto);
        EXPECT_EQ(r.TrailerText->text(), "Yes") << "an absent trailer flag";
        EXPECT_EQ(r._item.itemtype_def, 0) << "an absent type is minor";
        EXPECT_EQ(r._dataObj->itemtype, 0);
        EXPECT_FALSE(r.SelToggle->isOn());
    }
    // Without an item id there is nothing to look up, and inspobjectid becomes an empty text.
    item.itemid.reset();
    r.BindData(item, {}, nullptr);
    EXPECT_EQ(r._dataObj->inspobjectid, "");
}

// The selection follows the toggles: ticking a ticked row adds no second entry, unticking takes
// the entry out, and changing the category empties the selection, even when the user comes back to
// it.
TEST_F(MaintenanceItemsTest, TicksAreKeptOncePerItemAndDroppedWithTheCategory) {
    open();
    pickCategory("Other");
    tick(21);
    tick(21);
    ASSERT_EQ(dialog()._selectitemList.size(), 1u);
    // The report and vehicle come from the values passed to Show(), not from the checklist item.
    EXPECT_EQ(dialog()._selectitemList[0]->inspectionid, "report-1");
    EXPECT_EQ(dialog()._selectitemList[0]->vehicleid, 101);
    tick(21, false);
    EXPECT_TRUE(dialog()._selectitemList.empty());

    // A tick, another category and back: the row is unticked and Save adds nothing.
    tick(22);
    pickCategory("Brakes");
    pickCategory("Other");
    EXPECT_FALSE(row(22)->SelToggle->isOn());
    EXPECT_TRUE(dialog()._selectitemList.empty());
    EXPECT_EQ(save(), MaintenanceItemsControl::kNothingSelectedText);
    EXPECT_TRUE(e->_tempInsepectionItems.empty());
    EXPECT_EQ(saved, 0) << "nothing to rebuild";
    EXPECT_EQ(dialog().state(), SubPanel::State::Shown) << "left open for a tick";
}

// Three saves: the first adds item 10, the second adds nothing, the third adds 21 and 22. The
// callback runs only for the two that added something. Sub-codes are marked just for the items of
// the category "Other".
TEST_F(MaintenanceItemsTest, SaveAddsEachItemOnceAndMarksTheOtherCategorysSubcodes) {
    open();
    pickCategory("Engine and Fuel");
    EXPECT_TRUE(rows().empty()) << "both items are on the template";
    // 10 is left out of the list here, so the dialog offers it.
    open("1,2,3,4,5,6,7,8,9,11,12,13,14,15,16,17,18,19,20");
    pickCategory("Engine and Fuel");
    tick(10);
    EXPECT_EQ(save(), MaintenanceItemsControl::kAddedText);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(dialog().state(), SubPanel::State::Hidden);
    ASSERT_EQ(addedIds(), std::vector<int>{10});
    // Refers into the editor's list and is read before the next save, as adding items could move
    // it.
    const inspectionobjectEx2& fuel = e->_tempInsepectionItems[0];
    EXPECT_EQ(fuel.inspobjectid, "10009");
    EXPECT_EQ(fuel.inspectionid, "report-1");
    EXPECT_EQ(fuel.vehicleid, 101);
    EXPECT_EQ(fuel.forwardto, 1);
    for (const auto* text : {&fuel.dsubcodemm0, &fuel.dsubcodemm1, &fuel.dsubcodemm2, &fuel.rsubcodemm0,
                             &fuel.rsubcodemm1, &fuel.rsubcodemm2})
        EXPECT_EQ(*text, "") << "no marks outside the other category";

    // Again with the fuel system ticked, and the two "other" items.
    open("1,2,3,4,5,6,7,8,9,11,12,13,14,15,16,17,18,19,20");
    pickCategory("Engine and Fuel");
    tick(10);
    // The dialog still offers item 10, since existitems does not name it. It is the check against
    // the editor's pending items that stops a second copy.
    EXPECT_EQ(save(), MaintenanceItemsControl::kNothingSelectedText) << "item 10 is added already";
    EXPECT_EQ(addedIds(), std::vector<int>{10});
    pickCategory("Other");
    tick(21);
    tick(22);
    save();
    EXPECT_EQ(saved, 2);
    // New items go behind those already pending, so the indexes 1 and 2 used below are the mud
    // flaps and the load bars.
    ASSERT_EQ(addedIds(), (std::vector<int>{10, 21, 22}));

    const std::string today = DateTime::now().format("yyyyMMdd");
    // Mud flaps name no sub-code: both of theirs are marked, dated now, and listed unrepaired.
    const inspectionobjectEx2& flaps = e->_tempInsepectionItems[1];
    const auto flapDefects = marks(flaps.dsubcodemm0, ItemUseType::DEFECT);
    ASSERT_EQ(flapDefects.size(), 2u);
    for (const Mark& m : flapDefects) {
        EXPECT_TRUE(m.checked) << m.id;
        // Only the first eight digits, the day, are compared, as the time of the save is not
        // noted.
        EXPECT_EQ(m.date.substr(0, 8), today);
    }
    EXPECT_EQ(flapDefects[0].id, 211);
    EXPECT_EQ(flapDefects[1].id, 212);
    const auto flapRepairs = marks(flaps.rsubcodemm0, ItemUseType::REPAIR);
    // Each marked code also gets a repair entry, still open, so the two texts name the same codes.
    ASSERT_EQ(flapRepairs.size(), 2u);
    for (const Mark& m : flapRepairs) EXPECT_FALSE(m.checked) << m.id;
    EXPECT_EQ(flaps.dsubcodemm1, "");
    // The load bars have no sub-codes: the item itself as sub-code 0.
    const auto barDefects = marks(e->_tempInsepectionItems[2].dsubcodemm0, ItemUseType::DEFECT);
    ASSERT_EQ(barDefects.size(), 1u);
    EXPECT_EQ(barDefects[0].id, 0);
    EXPECT_TRUE(barDefects[0].checked);
    EXPECT_EQ(barDefects[0].date.substr(0, 8), today);
}

// The letters after the slash choose the sub-codes by their place: b is the second, 212. The first
// still gets an entry, but unmarked. With no letters at all, as in the test above, both are
// marked.
TEST_F(MaintenanceItemsTest, AnOtherItemsSafetyCodeNamesTheSubcodesToMark) {
    // Changed before open(), so that the dialog loads the new code.
    exec("update checklist_item set nsc = '31/b' where itemid = 21");
    open();
    pickCategory("Other");
    tick(21);
    save();
    ASSERT_EQ(addedIds(), std::vector<int>{21});
    const auto defects = marks(e->_tempInsepectionItems[0].dsubcodemm0, ItemUseType::DEFECT);
    ASSERT_EQ(defects.size(), 2u);
    EXPECT_FALSE(defects[0].checked) << "a is not named";
    EXPECT_TRUE(defects[1].checked);
}
