// The completed-report view against the app's own screens, the seed database and the stand-in
// server's demo fleet: what the printed form shows of a report, and what it does with bad input.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "scenes/AppSceneFixture.h"
#include "scenes/report_view/RepaireItem.h"
#include "scenes/report_view/SceneMyReport.h"
#include "scenes/report_view/TractorItem.h"
#include "scenes/report_view/TrailerItem.h"

namespace {

// The demo report with trailers, an en-route defect and two repairers (demo/fleet.json).
constexpr const char* kDemoReport = "1001401234567005";

std::string shown(const platform::ui::Text* text) { return text ? text->text() : "<no element>"; }
bool on(const platform::ui::Toggle* toggle) { return toggle && toggle->isOn(); }
bool active(const platform::Node* node) { return node && node->activeInHierarchy(); }
bool active(const platform::Component* c) { return c && c->node().activeInHierarchy(); }

}  // namespace

class ReportViewScene : public AppSceneFixture {
protected:
    void SetUp() override {
        AppSceneFixture::SetUp();
        ASSERT_TRUE(signIn());
    }

    SceneMyReport* open(const std::string& inspectionid) {
        // A long form lays out slowly on a loaded machine: the bound is generous.
        EXPECT_TRUE(openScene("SceneMyReport", {{"inspectionid", std::string(inspectionid)}}, std::chrono::seconds(240)));
        EXPECT_EQ(spinnerCount(), 0);
        return currentSceneAs<SceneMyReport>();
    }

    // Writes rows the test needs straight into the app's database, as a synchronisation would
    // have left them.
    void exec(const std::string& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QorSqliteTool::dbPath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // A completed report on T-101 created 2024-01-01 08:00 naming only trailer 2, with its
    // item rows.
    void report(const std::string& id, const std::string& extraColumns = "", const std::string& extraValues = "") {
        exec("insert into inspection_report (inspectionid, vehicleid, vehiclename, companyname, address, reporttype, "
             "triptype, inspectiontime, odometer, hour, location, tractorlic0, jurisdiction0, hight0, width0, "
             "tractorlic1, tractorlic2, jurisdiction2, hight2, width2, trailer2id, inspectresult, inspector, status, "
             "driver, create_dt, cvip, cvipexpiration" + extraColumns + ") values ('" + id +
             "', 101, 'T-101', 'Demo Freight Lines', '1200 Industrial Road', 0, 1, '2024-01-01 08:00:00', 1234.5, "
             "12, 'Yard', 'PRX-4101', 'ON', 4.1, null, '', 'TRL-7503', 'QC', 4, 2.6, 203, 1, 'mechanic2', 2, "
             "'driver4', '2024-01-01 08:00:00', 'CV-1', '0001-01-01 00:00:00'" + extraValues + ");");
    }
    void item(const std::string& report, int itemid, const std::string& columns, const std::string& values) {
        exec("insert into inspection_object (inspectionid, itemid, inspobjectid, templateid, code, create_dt" +
             columns + ") values ('" + report + "', " + std::to_string(itemid) + ", '" + report + "-" +
             std::to_string(itemid) + "', 1, '1', '2024-01-01 08:00:00'" + values + ");");
    }
};

TEST_F(ReportViewScene, ShowsTheDemoReportWithItsTablesRepairsAndSignatures) {
    SceneMyReport* scene = open(kDemoReport);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(shown(scene->CompanyName), "Demo Freight Lines 1200 Industrial Road");
    EXPECT_TRUE(on(scene->PreTripToggle));
    EXPECT_FALSE(on(scene->PostTripToggle));
    EXPECT_FALSE(scene->PreTripToggle->interactable());
    EXPECT_EQ(shown(scene->Odometertext), "412101.40");
    EXPECT_EQ(shown(scene->HwText), "4.1/2.6");
    EXPECT_EQ(shown(scene->Hw1Text), "4/2.6");
    EXPECT_EQ(shown(scene->RequestNum), "MR-5011");
    EXPECT_EQ(shown(scene->DriverNameText), "Kim Haddad");

    // Notes of two lines each ending in <br/>: one break between them, none at the end; shown
    // as plain text.
    EXPECT_TRUE(active(scene->NotesBar));
    EXPECT_EQ(shown(scene->NotesText), "Air line chafed at the gladhand, taped.\r\nLeft rear marker lens cracked.");
    EXPECT_FALSE(scene->NotesText->richText());

    // Minor and major defects; all closures noted or no issue: no need to correct.
    EXPECT_FALSE(on(scene->DefectToggle));
    EXPECT_TRUE(on(scene->MinorToggle));
    EXPECT_TRUE(on(scene->MajorToggle));
    EXPECT_TRUE(on(scene->RepairNoNeedCorrectedToggle));
    EXPECT_FALSE(on(scene->RepairCorrectedToggle));

    // The en-route entry of Driver controls shows only in the en-route table, with the
    // no-issue picture; the brake's noted repair in the main table with the noted picture.
    ASSERT_TRUE(active(scene->CheckItems_Tractor_Enroute));
    auto* enroute = scene->CheckItems_Tractor_Enroute->findChild("TractorItem0");
    ASSERT_NE(enroute, nullptr);
    auto* enrouteRow = enroute->getComponent<TractorItem>();
    EXPECT_EQ(shown(enrouteRow->NCText), "6/a");
    EXPECT_TRUE(on(enrouteRow->DToggleSelect));
    auto* mark = dynamic_cast<platform::ui::Image*>(enrouteRow->RToggleSelect->graphic());
    ASSERT_TRUE(mark && mark->overrideSprite());
    EXPECT_EQ(mark->overrideSprite()->name, "Game2D/Controls/MyReport/NoIssue");
    auto* brake = scene->CheckItems_Tractor->findChild("TractorItem0")->getComponent<TractorItem>();
    EXPECT_EQ(shown(brake->NCText), "1/c");
    EXPECT_EQ(dynamic_cast<platform::ui::Image*>(brake->RToggleSelect->graphic())->overrideSprite()->name,
              "Game2D/Controls/MyReport/Noted");
    EXPECT_FALSE(brake->CToggleSelect->interactable());

    // Trailer rows: the lamp on trailer 1, the tire on trailer 2; the item added later only
    // en route.
    auto* lamp = scene->TrailerTable->findChild("TrailerItem1")->getComponent<TrailerItem>();
    EXPECT_EQ(shown(lamp->NCText1), "18/a");
    EXPECT_TRUE(on(lamp->DToggleSelect1));
    EXPECT_TRUE(on(lamp->RToggleSelect1));
    ASSERT_TRUE(active(scene->CheckItems_Trailer_Enroute));
    auto* added = scene->TrailerEnrouteTable->findChild("TrailerItem0")->getComponent<TrailerItem>();
    EXPECT_EQ(shown(added->ItemText), "Trailer air lines");
    EXPECT_EQ(scene->TrailerEnrouteTable->findChild("TrailerItem1"), nullptr);

    // One repair row per repairer with its latest time and signature.
    ASSERT_EQ(scene->_repaireInfos.size(), 2u);
    EXPECT_EQ(scene->_repaireInfos[0].repaire_account, "mechanic2");
    EXPECT_EQ(scene->_repaireInfos[0].repaire_name, "Jordan Park");
    EXPECT_EQ(scene->_repaireInfos[1].repaire_account, "mechanic3");
    auto* second = scene->RepairesContainer->findChild("RepaireItem1")->getComponent<RepaireItem>();
    EXPECT_EQ(shown(second->RepaireDateText).substr(10), " 09:30:00");
    EXPECT_TRUE(active(second->RepaireSignImage));
    EXPECT_EQ(scene->RepairesContainer->findChild("RepaireItem2"), nullptr);

    // Every defect of the report is repaired and confirmed: the review signature shows with
    // the report's creation time. The additional driver without a signature gets no row, but
    // counts: driver5 is row 0, driver1 (no signature) leaves no row 1.
    EXPECT_TRUE(active(scene->DriverFMCSignImage));
    EXPECT_EQ(shown(scene->DriverFMCDateText).substr(10), " 07:00:00");
    EXPECT_TRUE(active(scene->AdditionalDriversTf->findChild("DriverItem0")));
    EXPECT_EQ(scene->AdditionalDriversTf->findChild("DriverItem1"), nullptr);
    EXPECT_FALSE(active(scene->CameraImage->node().parent()));
}

TEST_F(ReportViewScene, OneRepairRowPerRepairerWithTheLatestDateAndTrailer2Only) {
    report("7001");
    item("7001", 1, ", driver0, repairer0, nc0, dsubcodemm0, rsubcodemm0",
         ", 1, 1, '1/a', '11|1|0|20240101070000', '11|3|0|mech_a|20240102100000'");
    item("7001", 2, ", driver0, repairer0, nc0, dsubcodemm0, rsubcodemm0",
         ", 1, 1, '2/a', '21|1|0|20240101070000', '21|4|0|mech_a|20240105093000'");
    item("7001", 17, ", check2, driver2, nc0, nc2, dsubcodemm2", ", 1, 1, '21', '21/b', '172|1|0|20240101070000'");
    SceneMyReport* scene = open("7001");
    ASSERT_NE(scene, nullptr);

    ASSERT_EQ(scene->_repaireInfos.size(), 1u);
    EXPECT_EQ(scene->_repaireInfos[0].repaire_time, "20240105093000");
    auto* row = scene->RepairesContainer->findChild("RepaireItem0")->getComponent<RepaireItem>();
    EXPECT_EQ(shown(row->RepaireDateText), "2024-01-05 09:30:00");
    // An account without a user row: no name, no signature.
    EXPECT_EQ(scene->_repaireInfos[0].repaire_name, "");
    EXPECT_FALSE(active(row->RepaireSignImage));

    // Only trailer 2: its header row and its table column; trailer 1's hidden, in the table's
    // head too.
    EXPECT_FALSE(active(scene->Tralier1Text));
    for (const char* head : {"TrailerTableHeadUnits/U1", "TrailerTableHeadMarks/C1", "TrailerTableHeadMarks/N1"})
        EXPECT_FALSE(active(scene->TrailerTable->find(head))) << head;
    EXPECT_TRUE(active(scene->TrailerTable->find("TrailerTableHeadUnits/U2")));
    EXPECT_TRUE(active(scene->Tralier2Text));
    EXPECT_EQ(shown(scene->Tralier2Text), "TRL-7503");
    EXPECT_EQ(shown(scene->Hw2Text), "4/2.6");
    EXPECT_EQ(shown(scene->HwText), "4.1/");
    auto* tire = scene->TrailerTable->findChild("TrailerItem0")->getComponent<TrailerItem>();
    EXPECT_TRUE(active(tire->NCText2));
    EXPECT_FALSE(active(tire->NCText1));
    EXPECT_EQ(shown(tire->NCText2), "21/b");
    EXPECT_TRUE(on(tire->DToggleSelect2));
    EXPECT_TRUE(on(tire->CToggleSelect2));

    // The no-expiry CVIP shows "", post-trip; the defect is not yet confirmed repaired, so no
    // review signature even though the driver has one.
    EXPECT_EQ(shown(scene->CvipDateText), "");
    EXPECT_TRUE(on(scene->PostTripToggle));
    EXPECT_FALSE(active(scene->DriverFMCSignImage));
    EXPECT_EQ(shown(scene->DriverFMCDateText), "");
    EXPECT_TRUE(active(scene->DriverSignImage));
    // Noted and no-issue closures of the power unit, but trailer 2's defect is not repaired.
    EXPECT_FALSE(on(scene->RepairNoNeedCorrectedToggle));
    EXPECT_TRUE(on(scene->MinorToggle));
    EXPECT_FALSE(on(scene->MajorToggle));
}

TEST_F(ReportViewScene, NoNeedToCorrectOnlyWithDefectsThatAllPass) {
    report("7002");
    item("7002", 1, ", driver0, repairer0, nc0, dsubcodemm0, rsubcodemm0",
         ", 1, 1, '1/c', '13|1|1|20240101070000', '13|4|1|mechanic2|20240102100000'");
    report("7003");
    item("7003", 1, ", driver0, nc0, dsubcodemm0", ", 0, '1', '13|0|1|20240101070000'");
    SceneMyReport* scene = open("7002");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(on(scene->RepairNoNeedCorrectedToggle));
    EXPECT_FALSE(on(scene->RepairCorrectedToggle));
    EXPECT_TRUE(on(scene->MajorToggle));

    scene = open("7003");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(on(scene->RepairNoNeedCorrectedToggle));
    EXPECT_TRUE(on(scene->DefectToggle));
    EXPECT_FALSE(on(scene->MinorToggle) || on(scene->MajorToggle));
    EXPECT_FALSE(active(scene->NotesBar));
}

TEST_F(ReportViewScene, ALongItemNameShowsWholeOnTwoLines) {
    report("7004");
    item("7004", 7, ", nc0", ", '9'");
    SceneMyReport* scene = open("7004");
    ASSERT_NE(scene, nullptr);
    auto* row = scene->CheckItems_Tractor->findChild("TractorItem0");
    ASSERT_NE(row, nullptr);
    const platform::ui::Text* name = row->getComponent<TractorItem>()->ItemText;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(shown(name), "Emergency equipment and safety devices");
    EXPECT_GT(name->preferredHeight(), 1.5f * static_cast<float>(name->fontSize())) << "the name wraps";
    // Lines that do not fit whole are not drawn: the second line needs room in the row.
    EXPECT_LE(name->preferredHeight(), name->node().rectTransform().height());
}

TEST_F(ReportViewScene, LongValuesWrapAndTheirRowsGrowOverNothingBelow) {
    report("7005");
    const std::string place = "North gate of the Main Yard, 1200 Industrial Road, beside the fuel island and wash bay";
    const std::string plate = "TEMPORARY PERMIT 4101 OF THE LEASED UNIT";
    exec("update inspection_report set location = '" + place + "', tractorlic0 = '" + plate +
         "' where inspectionid = '7005';");
    SceneMyReport* scene = open("7005");
    ASSERT_NE(scene, nullptr);
    struct Case {
        const platform::ui::Text* value;
        const char* below;  // the element under its row
        std::string text;
    };
    for (const Case& c : {Case{scene->LocationText, "CvipLabel", place}, Case{scene->TralierText, "UnitRow2", plate}}) {
        SCOPED_TRACE(c.below);
        ASSERT_NE(c.value, nullptr);
        EXPECT_EQ(shown(c.value), c.text);
        const platform::ui::Rect box = c.value->node().rectTransform().screenRect();
        EXPECT_GT(c.value->preferredHeight(), 1.5f * static_cast<float>(c.value->fontSize())) << "the value wraps";
        EXPECT_GE(box.height + 0.5f, c.value->preferredHeight()) << "its row grows to hold it";
        const platform::Node* next = scene->node().find(std::string("List/Content/") +
                                                        (c.below == std::string("CvipLabel") ? "FiguresBlock/CvipRow/Cvip/CvipLabel"
                                                                                            : "UnitsBlock/UnitRow2"));
        ASSERT_NE(next, nullptr);
        EXPECT_LE(next->rectTransform().screenRect().yMax(), box.y + 0.5f) << "what follows starts below it";
    }
}

TEST_F(ReportViewScene, AnIdThatNamesNoReportShowsTheEmptyForm) {
    const std::string before = sqlValue("select count(*) from inspection_report");
    SceneMyReport* scene = open("no-such-report");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(shown(scene->Odometertext), "0.00");
    EXPECT_EQ(shown(scene->HourText), "0.00");
    EXPECT_EQ(shown(scene->CompanyName), " ");
    EXPECT_TRUE(on(scene->PostTripToggle));
    EXPECT_FALSE(active(scene->InspectorSignImage));
    EXPECT_EQ(scene->CheckItems_Tractor->findChild("TractorItem0"), nullptr);
    EXPECT_FALSE(active(scene->CheckItems_Tractor_Enroute));
    EXPECT_EQ(sqlValue("select count(*) from inspection_report"), before);
}

TEST_F(ReportViewScene, AScanReportWhosePictureFailsKeepsThePanelEmpty) {
    report("7004", ", attatchment", ", 'missing.jpg'");
    exec("update inspection_report set reporttype = 1 where inspectionid = '7004';");
    report("7005", ", attatchment", ", '../vehicle/vehicleinspection.sqlite'");
    exec("update inspection_report set reporttype = 1 where inspectionid = '7005';");
    for (const char* id : {"7004", "7005"}) {
        SceneMyReport* scene = open(id);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(runUntil([this] { return spinnerCount() == 0; }, std::chrono::seconds(20)));
        EXPECT_TRUE(active(scene->CameraImage->node().parent())) << id;
        EXPECT_FALSE(scene->CameraImage->sprite()) << id;
        // The checklist parts stay as the template has them.
        EXPECT_EQ(shown(scene->Odometertext), "") << id;
        EXPECT_EQ(shown(scene->TralierText), "") << id;
        EXPECT_FALSE(on(scene->RepairCorrectedToggle)) << id;
        EXPECT_TRUE(on(scene->DefectToggle)) << id;
        EXPECT_FALSE(on(scene->RepairNoNeedCorrectedToggle)) << id;
        for (platform::Node* hidden : scene->ScanHideItems) EXPECT_EQ(hidden->localScale().y, 0) << id;
    }
}
