// The second item panel over a new report in the editor, on rows the test places: the load
// (the pseudo sub-code's texts, the name cut, the first tab), the six list handlers and their
// refusals, the undo of a repair, and the save's defect, repair and NSC texts.
#include <gtest/gtest.h>

#include "alternatives/AlternativePanels.h"
#include "alternatives/ItemDetailControl1.h"
#include "panels/item/SubCodeDataItem.h"
#include "scenes/report_editor/PendingFixture.h"

namespace {

// What the texts of a group read, for comparing.
std::string defects(const InspectionItemData& d) { return d.defectmm.getDsubcodemm(); }
std::string repairs(const InspectionItemData& d) { return d.repairmm.getRsubcodemm(); }

}  // namespace

class ItemPanel1Test : public PendingFixture {
protected:
    ItemDetailControl1* panel = nullptr;

    void SetUp() override {
        PendingFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterAlternativePanels();
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/ItemDetailControl1", &e->node());
        ASSERT_NE(node, nullptr);
        panel = node->getComponent<ItemDetailControl1>();
        ASSERT_NE(panel, nullptr);
        step().frames(2);
    }

    // The item's row on the power unit, its state given the texts, then the panel opened on it
    // and its first tab built.
    std::shared_ptr<InspectionItemData> open(int itemid, const std::string& defectText = "",
                                             const std::string& repairText = "", int itemtype = 0, int readonly = 0,
                                             const std::string& name = "") {
        auto data = rowState(itemid, 0);
        data->obj->itemtype = itemtype;
        if (!name.empty()) data->obj->name = name;
        data->nsc = "1/x";
        data->defectmm = SubcodeMMGroupEx(defectText, ItemUseType::DEFECT);
        data->repairmm = SubcodeMMGroupEx(repairText, ItemUseType::REPAIR);
        if (!placeRow(itemid, 0, data)) ADD_FAILURE() << "no row";
        panel->Show({{"templateid", 1},
                     {"inspectionid", std::string("-1")},
                     {"vehicleid", 101},
                     {"notevehicleid", 101},
                     {"noitem", 0},
                     {"isreadonly", readonly},
                     {"vehiclename", std::string("T-101")},
                     {"data", data}},
                    false, nullptr, nullptr, nullptr);
        step().frames(45);
        return data;
    }
    void showTab(bool minor) {
        (minor ? panel->MinorToggle : panel->MajorToggle)->setIsOn(true);
        step().frames(20);
    }
    // The rows lying in a list, in list order.
    std::vector<SubCodeDataItem*> rowsIn(const platform::Node* list) const {
        std::vector<SubCodeDataItem*> rows;
        for (platform::Node* child : list->children())
            if (child->activeSelf())
                if (auto* row = child->getComponent<SubCodeDataItem>()) rows.push_back(row);
        return rows;
    }
    std::vector<int> idsIn(const platform::Node* list) const {
        std::vector<int> ids;
        for (const SubCodeDataItem* row : rowsIn(list)) ids.push_back(row->_tempObj.id);
        return ids;
    }
    SubCodeDataItem* rowOf(int id) const {
        for (SubCodeDataItem* row : panel->_selectsubCodesItemList)
            if (row->_tempObj.id == id) return row;
        return nullptr;
    }
    void select(std::initializer_list<int> ids) {
        for (int id : ids) {
            SubCodeDataItem* row = rowOf(id);
            ASSERT_NE(row, nullptr) << id;
            row->setSelected(true);
        }
    }
    void tap(platform::Node* button) {
        ui().tap(*button);
        step().frames(3);
    }
    InspectionItemData& rowData(int itemid) { return *e->getInspectionItem(0, itemid)->_data; }
};

TEST(ItemPanel1NameTest, NameIsCutAtTwelveUnits) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"Brake lining", "Brake lining"},                    // 12
        {"Brake linings", "Brake lining..."},                // 13
        {"Air \xF0\x9F\x9A\x9B horns", "Air \xF0\x9F\x9A\x9B horns"},    // a truck emoji: 12 units
        {"Air \xF0\x9F\x9A\x9B horns!", "Air \xF0\x9F\x9A\x9B horns..."}, // 13 units
        {"Lamps 12345\xF0\x9F\x9A\x9B", "Lamps 12345..."},   // the 12th unit starts a pair
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemDetailControl1::ShortName(c.name), c.shown) << c.name;
}

TEST_F(ItemPanel1Test, AnItemWithoutSubcodesGetsThePseudoTextsAtLoad) {
    auto data = open(999, "", "", 0, 0, "Horn relay");
    ASSERT_EQ(panel->_subCodesList.size(), 1u);
    EXPECT_EQ(panel->_subCodesList[0].subcodeid, 0);
    EXPECT_EQ(panel->_subCodesList[0].name, "Horn relay");
    const std::string d = defects(*data), r = repairs(*data);
    ASSERT_EQ(d.rfind("0|0|0|", 0), 0u) << d;
    EXPECT_EQ(d.size(), 6u + 14u);
    ASSERT_EQ(r.rfind("0|0|0|driver1|", 0), 0u) << r;
    EXPECT_EQ(r.substr(14), d.substr(6)) << "the same time";
    EXPECT_EQ(idsIn(panel->MinorSelListTable), std::vector<int>{0});
    EXPECT_TRUE(panel->TypeToggleMask->activeSelf());
    EXPECT_EQ(panel->ItemText->text(), "Horn relay");
}

TEST_F(ItemPanel1Test, StoredTypeOneOpensTheMajorTabMaskedWhenAllAreMinor) {
    open(11, "111|0|0|20240101000000;112|0|0|20240101000000", "", 1);
    EXPECT_TRUE(panel->MajorContainer->activeSelf());
    EXPECT_FALSE(panel->MinorContainer->activeSelf());
    EXPECT_TRUE(panel->TypeToggleMask->activeSelf()) << "one kind of sub-code only";
    EXPECT_TRUE(idsIn(panel->MajorSelListTable).empty());
    EXPECT_TRUE(idsIn(panel->MajorDefectListTable).empty());
}

TEST_F(ItemPanel1Test, MaintenanceIsMinorAndRaisesNoMajorMessage) {
    auto data = open(1, "11|1|2|20240101000000;12|0|0|20240101000000;13|0|1|20240101000000;14|0|1|20240101000000");
    EXPECT_TRUE(panel->MinorContainer->activeSelf());
    EXPECT_FALSE(panel->TypeToggleMask->activeSelf());
    EXPECT_EQ(idsIn(panel->MinorDefectListTable), std::vector<int>{11});
    EXPECT_EQ(idsIn(panel->MinorSelListTable), std::vector<int>{12});
    tap(panel->SaveBtn);
    EXPECT_EQ(toast(), "Saved");
    EXPECT_TRUE(rowData(1).CheckD);
    EXPECT_EQ(rowData(1).obj->itemtype, 0);
    EXPECT_EQ(panel->_majorCount, 0);
}

TEST_F(ItemPanel1Test, AddRepairAndRemoveOnTheMajorTab) {
    open(1, "11|0|0|20240101000000;12|0|0|20240101000000;13|0|1|20240101000000;14|0|1|20240101000000");
    showTab(false);
    EXPECT_EQ(idsIn(panel->MajorSelListTable), (std::vector<int>{13, 14}));
    select({13, 14});
    tap(panel->MajorAddDefectBtn);
    EXPECT_EQ(idsIn(panel->MajorDefectListTable), (std::vector<int>{13, 14}));
    EXPECT_TRUE(rowOf(13)->_tempObj.isChk);
    EXPECT_FALSE(rowOf(13)->selected());

    select({14});
    tap(panel->MajorRepaireDefectBtn);
    EXPECT_TRUE(rowOf(14)->_tempRepaire);
    EXPECT_EQ(rowOf(14)->_tempObj.status, 1);
    EXPECT_EQ(rowOf(14)->_tempObj.useType, ItemUseType::REPAIR);

    // A repaired row in the selection: nothing moves; the Major tab names its code.
    select({13, 14});
    tap(panel->MajorRemoveDefectBtn);
    // Toasts read without their colour tags.
    EXPECT_EQ(toast(), "d can not cancel this checked, because it is already repaired,you should unrepaire it first");
    EXPECT_EQ(idsIn(panel->MajorDefectListTable), (std::vector<int>{13, 14}));
    // Repairing a selection with a repaired row changes none of them.
    tap(panel->MajorRepaireDefectBtn);
    EXPECT_FALSE(rowOf(13)->_tempRepaire);
}

TEST_F(ItemPanel1Test, MinorRefusalsNameTheWorkingCopysName) {
    open(1, "11|1|0|20240101000000;12|1|0|20240101000000;13|0|1|20240101000000",
         "11|0|0|driver1|20240101000000;12|1|0|driver1|20240102000000");
    ASSERT_EQ(idsIn(panel->MinorDefectListTable), (std::vector<int>{11, 12}));
    ASSERT_TRUE(rowOf(12)->_tempRepaire) << "bound as repaired";
    select({11, 12});
    tap(panel->MinorRemoveDefectBtn);
    EXPECT_EQ(toast(), "The code " + rowOf(12)->_tempObj.name +
                           " can not cancel this checked, because it is already repaired,you should unrepaire it first");
    EXPECT_EQ(idsIn(panel->MinorDefectListTable), (std::vector<int>{11, 12}));
    waitForNoToast();
    rowOf(11)->_tempObj.isDisabled = true;
    tap(panel->MinorRemoveDefectBtn);
    EXPECT_EQ(toast(), "The code " + rowOf(11)->_tempObj.name +
                           " can not cancel this checked, because the status can not changed");
    waitForNoToast();
    tap(panel->MinorRepaireDefectBtn);
    EXPECT_EQ(toast(), "The code " + rowOf(12)->_tempObj.name + " is already repaired");
    EXPECT_FALSE(rowOf(11)->_tempRepaire);
}

TEST_F(ItemPanel1Test, TheBadgeUndoesARepairAfterTheQuestion) {
    open(1, "11|1|0|20240101000000", "11|1|0|driver1|20240102000000");
    SubCodeDataItem* row = rowOf(11);
    ASSERT_TRUE(row->_tempRepaire);
    ui().tap(*row->RepaireMask);
    step().frames(3);
    EXPECT_EQ(boxMessage(), "Do you want to undo this repair?");
    ASSERT_TRUE(answerBox("Cancel"));
    EXPECT_TRUE(row->_tempRepaire);
    ui().tap(*row->RepaireMask);
    step().frames(3);
    ASSERT_TRUE(answerBox("OK"));
    EXPECT_FALSE(row->_tempRepaire);
    EXPECT_FALSE(row->_tempObj.isChk);
    EXPECT_EQ(idsIn(panel->MinorDefectListTable), std::vector<int>{11}) << "it stays a defect";
}

TEST_F(ItemPanel1Test, RIsOnOnlyWhenEveryCheckedSubcodeIsRepaired) {
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both);
        open(1, "11|1|0|20240101000000;12|1|0|20240101000000;13|0|1|20240101000000;14|0|1|20240101000000");
        if (both)
            select({11, 12});
        else
            select({11});
        tap(panel->MinorRepaireDefectBtn);
        tap(panel->SaveBtn);
        InspectionItem* row = e->getInspectionItem(0, 1);
        EXPECT_EQ(row->RToggleSelect->isOn(), both);
        const std::string r = repairs(rowData(1));
        EXPECT_NE(r.find("11|1|0|driver1|20240101000000"), std::string::npos) << r;
        EXPECT_EQ(r.find("12|1|0|") != std::string::npos, both) << r;
        step().frames(90);
        waitForNoToast();
        e->getInspectionItem(0, 1)->node().setActive(false);
        e->_tractorItems.clear();
    }
}

// Loaded dates stay; the tab never opened keeps its checked entry and its repair on record.
TEST_F(ItemPanel1Test, SaveKeepsLoadedDatesAndTheUnopenedTab) {
    open(1, "11|0|0|20240101000000;12|0|0|;13|1|1|20240105000000;14|0|1|20240101000000",
         "13|1|1|mech1|20240106000000");
    select({11, 12});
    tap(panel->MinorAddDefectBtn);
    tap(panel->SaveBtn);
    const InspectionItemData& d = rowData(1);
    const std::string text = defects(d);
    EXPECT_NE(text.find("11|1|0|20240101000000"), std::string::npos) << text;
    EXPECT_EQ(text.find("12|1|0||"), std::string::npos) << "an undated entry gets the save time: " << text;
    EXPECT_NE(text.find("13|1|1|20240105000000"), std::string::npos) << text;
    EXPECT_NE(text.find("14|0|1|20240101000000"), std::string::npos) << text;
    EXPECT_NE(repairs(d).find("13|1|1|mech1|20240106000000"), std::string::npos) << repairs(d);
    EXPECT_NE(repairs(d).find("11|0|0|driver1|20240101000000"), std::string::npos) << repairs(d);
    EXPECT_EQ(d.nsc, "1/a,b,c");
    EXPECT_EQ(d.obj->itemtype, 1) << "a checked major sub-code";
    EXPECT_TRUE(d.CheckD);
    EXPECT_EQ(toast(), "Saved") << "the major one is repaired";
}

TEST_F(ItemPanel1Test, ReadOnlySaveWritesAndRowsAreReusedOnTheNextLoad) {
    auto data = open(1, "11|1|0|20240101000000;12|0|0|20240101000000", "", 0, 1);
    EXPECT_TRUE(panel->AddNotesBtnMask->activeSelf());
    EXPECT_TRUE(panel->PhotoBtnMask->activeSelf());
    select({12});
    tap(panel->MinorAddDefectBtn);
    tap(panel->SaveBtn);
    EXPECT_NE(defects(rowData(1)).find("12|1|0|"), std::string::npos) << "read-only saves too";
    step().frames(40);
    platform::Node* first = panel->MinorDefectListTable->findChild("SubCodeDataItem0");
    ASSERT_NE(first, nullptr);
    panel->ReloadData(panel->_showParams);
    step().frames(45);
    EXPECT_EQ(panel->MinorDefectListTable->findChild("SubCodeDataItem0"), first);
}
