// The template choice: the Check all button, pre-ticked templates, the pending changes a choice
// discards, a unit without templates, and the open request's row of a new report.
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

namespace {

using Params = SceneData::Params;

}  // namespace

// Opens the editor on demand and keeps it in e, which the other helpers read without a null check.
// A test therefore has to see open() or openNew() succeed first, which is why those two return a
// bool for ASSERT_TRUE instead of asserting themselves.
class TemplateChoice : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    bool open(Params params) {
        if (!openEditor(params)) return false;
        e = editor();
        return e != nullptr;
    }
    bool openNew(int vehicleid, int templateid = -1) {
        return open({{"vehicleid", vehicleid}, {"isreadonly", 0}, {"inspectionid", std::string("-1")},
                     {"templateid", templateid}});
    }
    // Counts the flag in the row data, not the state of the toggle on screen.
    int ticked() {
        int n = 0;
        for (InspectionItem* row : e->activeItems()) n += row->_data->isChecked ? 1 : 0;
        return n;
    }
    // The letters come in a fixed order, so one comparison checks all three toggles: "N" also says
    // that minor and major are off, and "mM" would mean both of those are on. The first operand is
    // made a std::string because two character pointers cannot be added.
    std::string summary() {
        return std::string(e->DefectToggle->isOn() ? "N" : "") + (e->MinorToggle->isOn() ? "m" : "") +
               (e->MajorToggle->isOn() ? "M" : "");
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test records the failure and runs
    // on.
    void pickTemplate(const std::string& name) {
        scrollTo("TemplateDrop");
        ui().pick("TemplateDrop", name);
        ASSERT_TRUE(waitForIdle());
    }
};

TEST_F(TemplateChoice, TheCheckOptionDecidesTheButtonAndThePreTicks) {
    ASSERT_TRUE(signedInDirectly());
    struct Case {
        const char* what;
        int templateid;
        bool button;
        bool allTicked;
    };
    // ST-201: template 2 without options, 5 with "checkoption" 1, 4 with "checkoption" "2".
    for (const Case& c : {Case{"no options", 2, false, false}, Case{"Check all offered", 5, true, false},
                          Case{"pre-checked", 4, false, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openNew(104, c.templateid));
        EXPECT_EQ(e->m_templateid, std::optional<int>(c.templateid));
        ASSERT_TRUE(e->_truckTemplate);
        EXPECT_EQ(e->CheckAllItemBtn->activeSelf(), c.button);
        const int rows = static_cast<int>(e->activeItems().size());
        // Without a row the pre-checked case would compare 0 with 0 and pass without proving
        // anything.
        ASSERT_GT(rows, 0);
        EXPECT_EQ(ticked(), c.allTicked ? rows : 0);
        EXPECT_EQ(summary(), "N");
        // Leaves the editor, so the next case loads it afresh with its own template.
        ASSERT_TRUE(openScene("SceneIndex"));
    }
    // The Check all button ticks what the pre-checked template ticks by itself.
    ASSERT_TRUE(openNew(104, 5));
    scrollTo("CheckAllItemBtn");
    ui().tap("CheckAllItemBtn");
    EXPECT_EQ(ticked(), static_cast<int>(e->activeItems().size()));
}

TEST_F(TemplateChoice, AStoredReportNeitherOffersCheckAllNorTicks) {
    ASSERT_TRUE(signedInDirectly());
    const std::string report = reportOf(101);
    ASSERT_TRUE(open({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", report}}));
    // The stored report's unit changes to ST-201, whose first template is 2; then "Yard Check".
    scrollTo("VehicleNameDrop");
    ui().pick("VehicleNameDrop", "ST-201");
    ASSERT_TRUE(waitForIdle());
    pickTemplate("Yard Check");
    // "Yard Check" is template 5, which does offer the button on a new report, so the stored
    // report is what hides it here.
    EXPECT_FALSE(e->CheckAllItemBtn->activeSelf());
    // The rows are the report's stored ones, ticked as stored.
    const int stored = ticked();
    // At least one row has to be unticked, or ticking everything would go unnoticed in the
    // comparison below.
    EXPECT_LT(stored, static_cast<int>(e->activeItems().size()));
    pickTemplate("Quick Pre-trip Check");
    EXPECT_EQ(ticked(), stored);
}

TEST_F(TemplateChoice, AnotherTemplateDiscardsThePendingChangesAndRebuildsFromTheDatabase) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openNew(104));
    InspectionItem* row = e->_tractorItems.front();
    // Two kinds of pending change are planted: a defect flag on an existing row and an entry in
    // the temporary item list. The new template has to drop both.
    row->_data->CheckD = true;
    row->RefreshUI();
    inspectionobjectEx2 added;
    added.itemid = 9;
    e->_tempInsepectionItems.push_back(added);
    pickTemplate("Yard Check");
    EXPECT_EQ(e->m_templateid, std::optional<int>(5));
    EXPECT_TRUE(e->_tempInsepectionItems.empty());
    for (InspectionItem* r : e->activeItems()) EXPECT_FALSE(r->_data->CheckD);
    // The exact size also shows that the loop above had rows to look at.
    EXPECT_EQ(e->activeItems().size(), 4u);
    EXPECT_EQ(summary(), "N");
}

TEST_F(TemplateChoice, AUnitWithoutTemplatesToastsAndEmptiesTheGrid) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openNew(101));
    ASSERT_FALSE(e->_tractorItems.empty());
    // A copy of the row pointers, because the editor's own list is emptied below. It serves to
    // check that the widgets are hidden and later come back as the same objects in the same order.
    const std::vector<InspectionItem*> rows = e->_tractorItems;
    scrollTo("VehicleNameDrop");
    ui().pick("VehicleNameDrop", "D-701");
    EXPECT_TRUE(toastShows(SceneEditInspectionReport::kNoTemplateText));
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(e->_truckTemplate);
    EXPECT_TRUE(e->TemplateDrop->options().empty());
    EXPECT_TRUE(e->_tractorItems.empty() && e->_tralierItems.empty() && e->_dDefectToggles.empty() &&
                e->_curtemplateitemids.empty());
    EXPECT_EQ(e->m_tractoritem_count + e->m_traileritem_count, 0);
    for (InspectionItem* r : rows) EXPECT_FALSE(r->node().activeSelf());
    // Back on a unit with a template the emptied rows are used again.
    scrollTo("VehicleNameDrop");
    ui().pick("VehicleNameDrop", "T-101");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(e->_tractorItems, rows);

    // The Scan type asks for no checklist: no toast.
    ASSERT_TRUE(waitForNoToast());
    e->ScanToggle->setIsOn(true);
    scrollTo("VehicleNameDrop");
    ui().pick("VehicleNameDrop", "D-701");
    ASSERT_TRUE(waitForIdle());
    // The earlier toast was waited out first, so an empty text here means that this choice raised
    // none.
    EXPECT_EQ(toast(), "");
    EXPECT_FALSE(e->_truckTemplate);
}

TEST_F(TemplateChoice, ANewReportStartsTheOpenRequestsRowDefective) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openNew(101));
    // Unit 0 is the power unit; the null check below has to stop the test before the row is read.
    InspectionItem* horn = e->getInspectionItem(0, 13);
    ASSERT_NE(horn, nullptr);
    EXPECT_TRUE(horn->_data->CheckD);
    EXPECT_TRUE(horn->DToggleSelect->isOn());
    EXPECT_FALSE(horn->CToggleSelect->interactable());
    EXPECT_FALSE(horn->_data->isCheckDDisabled) << "the request names a real sub-code";
    // The exact "m" also says that the no-defect toggle has gone off, which a new report without
    // such a row has on.
    EXPECT_EQ(summary(), "m");
}
