// The editable report-view rows (no screen of the app shows them), on test templates: how they
// bind a row record and hand the marks' changes to their callbacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Templates.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/report_view/EditTractorItem.h"
#include "scenes/report_view/EditTrailerItem.h"
#include "scenes/report_view/NewTractorItem.h"

namespace {

// The codes and D flags run by unit: index 0 is the power unit, 1 and 2 the trailers. All three D
// flags are on, so the R marks depend on the repairer flags alone. repairer2 stays without a
// value, which makes 1, 0 and none the three cases under test.
inspectionObjectItemData trailerRecord(const std::string& lic1, const std::string& lic2) {
    inspectionobjectEx2 obj;
    obj.name = "Tires";
    obj.code = "1";
    obj.check1 = 0;
    obj.repairer0 = 1;
    obj.repairer1 = 0;  // defective on trailer 1, not repaired
    obj.dsubcodemm2 = "173|1|1|20240101070000";
    return inspectionObjectItemData(obj, std::vector<bool>{true, true, true}, {"21/a", "21/b", "21/c"}, lic1, lic2);
}

}  // namespace

class EditRows : public AppSceneFixture {
protected:
    void SetUp() override {
        AppSceneFixture::SetUp();
        namespace fs = std::filesystem;
        // The copy must come before any call to row(), which instantiates by the
        // "ReportViewFixtures/" path under the resources. Overwriting lets the copy succeed over
        // files that are already there.
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "tests/scenes/report_view/fixtures", resources() + "/ReportViewFixtures",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // row() parents its nodes to the current scene, so one has to be open. A fatal failure
        // here keeps gtest from running the test body.
        ASSERT_TRUE(openScene("SceneMyReport"));
    }
    // Gives null both for a missing template and for a template without a T component, but only
    // the first records a failure here. Callers must therefore assert on the pointer before using
    // it.
    template <class T>
    T* row(const std::string& name) {
        platform::Node* node = platform::instantiate("ReportViewFixtures/" + name, &currentScene()->node());
        EXPECT_NE(node, nullptr) << name;
        return node ? node->getComponent<T>() : nullptr;
    }
};

TEST_F(EditRows, TrailerRowMarksRepairsByTheRepairFlagsAndBindsTheColumnsThePlatesReach) {
    auto* item = row<EditTrailerItem>("EditTrailerItem");
    ASSERT_NE(item, nullptr);
    // A marker text: if binding with one plate touched trailer 2's column, it would be replaced or
    // cleared.
    item->NCText2->setText("kept");
    item->BindData(trailerRecord("TRL-1", ""));
    EXPECT_EQ(item->_data.newitemtype, 1);
    EXPECT_EQ(item->CToggleSelect->node().tag(), "1");
    EXPECT_TRUE(item->RToggleSelect->isOn()) << "D on, repairer0 1";
    EXPECT_FALSE(item->CToggleSelect1->isOn()) << "check1 0";
    EXPECT_FALSE(item->RToggleSelect1->isOn()) << "D on, repairer1 0";
    EXPECT_EQ(item->NCText1->text(), "21/b");
    // One plate: trailer 2's column is neither bound nor hidden.
    EXPECT_EQ(item->NCText2->text(), "kept");
    EXPECT_TRUE(item->NCText2->node().activeSelf());
    EXPECT_FALSE(item->DToggleSelect1->interactable());

    item->BindData(trailerRecord("TRL-1", "TRL-2"));
    EXPECT_EQ(item->getLicCount(), 2);
    EXPECT_EQ(item->NCText2->text(), "21/c");
    // With D on, repairer flags 1, 0 and none give R on, off and on: a missing flag is not read as
    // 0.
    EXPECT_TRUE(item->RToggleSelect2->isOn()) << "D on, repairer2 none";
}

TEST_F(EditRows, ChangesGoToTheRowsOwnCallbacksWithTheRecord) {
    auto* trailer = row<EditTrailerItem>("EditTrailerItem");
    auto* tractor = row<EditTractorItem>("EditTractorItem");
    auto* single = row<NewTractorItem>("NewTractorItem");
    ASSERT_TRUE(trailer && tractor && single);
    std::vector<std::string> calls;
    // The returned callback outlives this call, so it copies the label and refers only to the
    // list. A first argument that is not a bool throws, while a record of another type is logged
    // as "?".
    const auto change = [&calls](std::string what) {
        return [&calls, what](std::any on, std::any record) {
            const auto* data = std::any_cast<inspectionObjectItemData>(&record);
            calls.push_back(what + (std::any_cast<bool>(on) ? " on " : " off ") +
                            (data ? data->inspectionobjectEx.name.value_or("") : "?"));
        };
    };
    // Callbacks are told apart by position alone: D of trailer 2 is the ninth after the record, so
    // eight nulls precede it.
    trailer->BindData(trailerRecord("TRL-1", "TRL-2"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, change("trailer D2"));
    inspectionobjectEx2 obj;
    obj.name = "Horn";
    obj.repairer0 = 0;
    const inspectionObjectItemData power(obj, true, "16", "", "");
    tractor->BindData(power, change("tractor C"), nullptr, nullptr, nullptr);
    single->BindData(power, nullptr, nullptr, change("single R"), nullptr);
    EXPECT_TRUE(tractor->DToggleSelect->isOn());
    EXPECT_FALSE(tractor->RToggleSelect->isOn()) << "repairer0 0";
    EXPECT_FALSE(single->RToggleSelect->isOn());
    EXPECT_EQ(tractor->NCText->text(), "16");

    trailer->DToggleSelect2->setIsOn(false);
    trailer->DToggleSelect1->setIsOn(false);  // no callback for it
    tractor->CToggleSelect->setIsOn(true);
    tractor->CToggleSelect1->setIsOn(true);   // the power-unit row has no trailer callbacks
    single->RToggleSelect->setIsOn(true);
    // The exact list also shows that binding reported nothing and that marks without a callback
    // stay silent.
    EXPECT_EQ(calls, (std::vector<std::string>{"trailer D2 off Tires", "tractor C on Horn", "single R on Horn"}));
}
