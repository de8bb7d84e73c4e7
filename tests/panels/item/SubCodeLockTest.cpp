// The sub-code rows on a stored draft: marks and repairs on record are locked. A locked or
// repaired row cannot be removed, a repair cannot be recorded twice, and a repair on record
// cannot be undone; a refusal changes nothing.
#include "panels/item/ItemDetailFixture.h"
#include "platform/ui/TextMetrics.h"

class SubCodeLocks : public ItemDetailFixture {
protected:
    std::string draft;

    void SetUp() override {
        ItemDetailFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        // driver1's draft of ST-201: item 1 with the major "c" repaired by a mechanic, item 2 with
        // the minor "a" marked; both stored before the rows' last edit.
        draft = sqlValue("select inspectionid from inspection_report where vehicleid = 104 and status = 1");
        ASSERT_FALSE(draft.empty());
        ASSERT_TRUE(openOn(104, draft));
    }

    std::shared_ptr<InspectionItemData> stored(int itemid) {
        const std::string where =
            " from inspection_object where inspectionid = '" + draft + "' and itemid = " + std::to_string(itemid);
        auto data = state(itemid, sqlValue("select dsubcodemm0" + where), sqlValue("select rsubcodemm0" + where), 104, 2);
        data->inspobjectid = sqlValue("select inspobjectid" + where);
        placeRow(data);
        EXPECT_TRUE(open(data, false, draft));
        return data;
    }

    void answer(const char* button) {
        step().frames(3);
        ASSERT_TRUE(answerBox(button));
        step().frames(2);
    }

    // The next toast as it reads (its mark-up shown as the colour it gives), compared as text.
    std::string nextToast() {
        const std::string shown = waitForToast();
        waitForNoToast();
        return shown;
    }
    static std::string plain(const std::string& text) { return platform::ui::stripRichText(text); }
};

TEST_F(SubCodeLocks, ALockedDefectStaysInTheListButCanBeRepairedAndThatRepairUndone) {
    stored(2);
    SubCodeDataItem* locked = row(21);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->_tempObj.isDisabled);
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{21});
    waitForNoToast();

    // A removal of the locked row with an unlocked one is refused as a whole, naming the locked one.
    select({22});
    panel->AddSelectMajorToDefectList(true);
    select({21, 22});
    panel->RemoveSelectFromDefectList();
    EXPECT_EQ(nextToast(), plain("The code <color='red'>Door does not open</color> cannot be removed from the defect list"));
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{21, 22}));
    EXPECT_TRUE(row(22)->_tempObj.isChk);

    // Recording a repair of it is allowed; a second one is refused.
    select({21});
    panel->RepaireSelectInDefectList();
    answer("Repaired");
    EXPECT_TRUE(locked->_tempRepaire);
    EXPECT_EQ(locked->_tempObj.status, 1);
    select({21});
    panel->RepaireSelectInDefectList();
    EXPECT_EQ(nextToast(), plain("The code <color='red'>Door does not open</color> is already repaired"));

    // That repair was made here: the badge undoes it, and the row stays a marked defect.
    ui().tap(*locked->RepaireMask);
    step().frames(3);
    EXPECT_EQ(boxMessage(), "Do you want to undo this repair?");
    answer("OK");
    EXPECT_FALSE(locked->_tempRepaire);
    EXPECT_FALSE(locked->RepaireMask->activeSelf());
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{21, 22}));
}

TEST_F(SubCodeLocks, ARepairedRowCannotBeRemovedAndCancelChangesNothing) {
    stored(2);
    waitForNoToast();
    select({22});
    panel->AddSelectMajorToDefectList(true);
    select({22});
    panel->RepaireSelectInDefectList();
    answer("Cancel");
    EXPECT_FALSE(row(22)->_tempRepaire);
    EXPECT_TRUE(row(22)->selected());
    panel->RepaireSelectInDefectList();
    answer("No issue");
    EXPECT_EQ(row(22)->_tempObj.status, 4);
    select({22});
    panel->RemoveSelectFromDefectList();
    EXPECT_EQ(nextToast(), plain("The code <color='red'>Door does not close securely</color> cannot be removed from the defect list"));
    EXPECT_EQ(ids(panel->DefectListTable), (std::vector<int>{21, 22}));
    // Cancel on the undo question keeps the repair.
    ui().tap(*row(22)->RepaireMask);
    answer("Cancel");
    EXPECT_TRUE(row(22)->_tempRepaire);
}

TEST_F(SubCodeLocks, ARepairOnRecordCannotBeReversedRemovedOrRepairedAgain) {
    stored(1);
    SubCodeDataItem* repaired = row(13);
    ASSERT_NE(repaired, nullptr);
    EXPECT_TRUE(repaired->_isRepaire);
    EXPECT_TRUE(repaired->_tempObj.isDisabled);
    EXPECT_EQ(repaired->RepaireStatusText->text(), "Repaired");
    EXPECT_FLOAT_EQ(repaired->RepaireStatusText->color().a, 0.75f);
    waitForNoToast();

    ui().tap(*repaired->RepaireMask);
    EXPECT_EQ(nextToast(),
              plain("The repair status for code <color='red'>c</color> cannot be reversed.  Please add a notes to indicate why "
              "it should not have a repaired status."));
    EXPECT_EQ(boxMessage(), "");
    EXPECT_TRUE(repaired->_tempRepaire);

    select({13});
    panel->RemoveSelectFromDefectList();
    EXPECT_EQ(nextToast(),
              plain("The code <color='red'>Pushrod stroke beyond the adjustment limit</color> cannot be removed from the defect list"));
    select({13});
    panel->RepaireSelectInDefectList();
    EXPECT_EQ(nextToast(), plain("The code <color='red'>Pushrod stroke beyond the adjustment limit</color> is already repaired"));
    EXPECT_EQ(ids(panel->DefectListTable), std::vector<int>{13});
    EXPECT_EQ(repaired->_tempObj.status, 1);
}
