// The report editor's scene: its parameters, its modes and their locks, the section toggles
// and leaving it.
#include <algorithm>
#include <set>

#include "data/StringUtil.h"
#include "data/inspectionreportEx2.h"
#include "platform/ui/Graphic.h"
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

namespace {

// Whether the field's own picture shows the locked look (the disabled state colour over it).
bool looksLocked(const VeskInputField* field) {
    const auto* picture = field->node().getComponent<platform::ui::Image>();
    return picture && picture->tint() == field->colors().disabled;
}

using Params = SceneData::Params;

struct Interactive {
    std::set<std::string> live;    // every toggle, dropdown and input under the form that takes input
    std::set<std::string> locked;  // the others
};

// The form's controls as the locks left them (the items of the dropdowns' list templates are
// the lists', not the form's).
Interactive formControls(SceneEditInspectionReport& e) {
    Interactive out;
    platform::Node* content = e.MainScrollRect->content();
    const auto inList = [](const platform::Component* c) {
        for (const platform::Node* n = c->node().parent(); n; n = n->parent())
            if (n->getComponent<platform::ui::Dropdown>()) return true;
        return false;
    };
    const auto add = [&](const platform::ui::Selectable* s) {
        if (inList(s)) return;
        (s->interactable() ? out.live : out.locked).insert(s->node().name());
    };
    for (auto* t : content->getComponentsInChildren<platform::ui::Toggle>(true)) add(t);
    for (auto* d : content->getComponentsInChildren<platform::ui::Dropdown>(true)) add(d);
    for (auto* i : content->getComponentsInChildren<platform::ui::InputField>(true)) add(i);
    return out;
}

}  // namespace

// ---- Parameters

TEST_F(EditorFixture, TheParametersTakeTheirDefaultsAndTheListRowWins) {
    ASSERT_TRUE(signedInDirectly());
    const std::string lamp = reportOf(101);
    ASSERT_FALSE(lamp.empty());
    inspectionreportEx2 row;
    row.inspectionid = lamp;
    row.vehicleid = 101;
    struct Case {
        const char* what;
        Params params;
        std::optional<int> vehicleid;
        std::string inspectionid;
        std::optional<int> isreadonly;
        // The template in force once the checklist is built: the parameter's when the unit has
        // it, else the unit's default (a new report), else its first.
        int templateid;
        bool addItemShown;
        const char* odometer;
        const char* hour;
    };
    const std::vector<Case> cases = {
        {"nothing given", {}, std::nullopt, "-1", std::nullopt, 3, true, "", ""},
        {"the list's New", {{"vehicleid", 102}, {"clear", 1}, {"templateid", 7}}, 102, "-1", std::nullopt, 1, true, "", ""},
        {"noitem 1 hides Add item", {{"vehicleid", 102}, {"noitem", 1}}, 102, "-1", std::nullopt, 1, false, "", ""},
        {"another noitem shows it", {{"vehicleid", 102}, {"noitem", 0}}, 102, "-1", std::nullopt, 1, true, "", ""},
        {"readings handed over", {{"odometer", 1234.5}, {"hour", 7.0}}, std::nullopt, "-1", std::nullopt, 3, true,
         "1234.5", "7"},
        {"the row wins over both ids",
         {{"vehicleid", 102}, {"inspectionid", std::string("B99-1")}, {"isreadonly", 1}, {"noitem", 1}, {"inspectionreportEx", row}},
         101, lamp, 1, -1, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(openEditor(c.params));
        SceneEditInspectionReport* e = editor();
        EXPECT_EQ(e->m_inspectionid, c.inspectionid);
        EXPECT_EQ(e->m_isreadonly, c.isreadonly);
        EXPECT_EQ(ui().visible("AddItemBtn"), c.addItemShown);
        if (c.inspectionid == "-1") {
            EXPECT_EQ(e->m_templateid, c.templateid);
            EXPECT_TRUE(e->isNewInspection());
            // Without a unit, or with one not in the list, the first unit is the report's.
            const std::string expectedUnit =
                c.vehicleid ? sqlValue("select name from devices where id = " + std::to_string(*c.vehicleid))
                            : e->VehicleNameDrop->options().front()->text;
            EXPECT_EQ(ui().text("VehicleNameDrop"), expectedUnit);
            // The readings handed over are taken; the unit's header fill then shows its own.
            if (*c.odometer) {
                EXPECT_EQ(e->m_odometer, std::optional<double>(std::stod(c.odometer)));
                EXPECT_EQ(e->m_hour, std::optional<double>(std::stod(c.hour)));
            }
        } else {
            EXPECT_EQ(e->m_id, lamp);
            EXPECT_EQ(e->m_vehicleid, c.vehicleid);
            EXPECT_EQ(ui().text("VehicleNameDrop"), "T-101");
        }
        ASSERT_TRUE(openScene("SceneIndex"));
    }
}

TEST_F(EditorFixture, ANewReportStartsAsADefaultPreTripDraftOfTheSignedInUser) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
    SceneEditInspectionReport* e = editor();
    EXPECT_EQ(ui().text("StatusDrop"), "Draft");
    EXPECT_EQ(e->StatusDrop->options().size(), 2u);
    EXPECT_TRUE(e->DefautToggle->isOn());
    EXPECT_FALSE(e->ScanToggle->isOn());
    EXPECT_TRUE(e->PreTripToggle->isOn());
    EXPECT_EQ(ui().text("OperatorNameDrop"), "driver1");
    EXPECT_EQ(ui().text("EmployeeInputDrop"), "E1001");
    EXPECT_EQ(ui().text("InspectorDrop"), "driver1");
    EXPECT_TRUE(DateTime::parseExact(e->TimeInput->text(), "yyyy-MM-dd HH:mm:ss")) << e->TimeInput->text();
    // A new report's notes row, in memory until the first save.
    ASSERT_TRUE(e->reportAdditionalInfo);
    EXPECT_EQ(e->reportAdditionalInfo->local_status, 1);
    EXPECT_EQ(e->reportAdditionalInfo->create_by.value_or(""), "driver1");
    // Both trailer slots are empty: their sections closed through their handlers.
    EXPECT_FALSE(e->ExpandTralier1Toggle->isOn());
    EXPECT_FALSE(e->ExpandTralier2Toggle->isOn());
    EXPECT_EQ(ui().text("ExpandTralier1Toggle"), "Add Trailer1");
    EXPECT_FALSE(ui().visible("Tralier1PlateRow"));
    EXPECT_TRUE(e->ExpandTralier1Toggle->interactable());
    EXPECT_FALSE(ui().visible("Trailer1ToggleMask"));
    // Every control of a new report takes input, but C of the row that T-101's open request
    // starts defective.
    EXPECT_EQ(formControls(*e).locked, (std::set<std::string>{"CameraPathInput", "ItemCToggle"}));
    EXPECT_EQ(spinnerCount(), 0);
}

TEST_F(EditorFixture, AReportIdThatNamesNoReportGoesBackWithoutBuildingAnything) {
    ASSERT_TRUE(signedInDirectly());
    currentScene()->SceneData->SetNextNavigationData("inspectionid", std::string("B99-0000"));
    currentScene()->SceneData->SetNextNavigationData("isreadonly", 0);
    currentScene()->NavigationTo("SceneEditReport");
    EXPECT_EQ(waitForToast(), SceneEditInspectionReport::kReportNotFoundText);
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(spinnerCount(), 0);
    // No option of the form was made, and no control bound.
    EXPECT_TRUE(e->OperatorNameDrop->options().empty());
    EXPECT_TRUE(e->VehicleNameDrop->options().empty());
    EXPECT_TRUE(runUntil([this] { return activeScene() == "SceneIndex"; }, std::chrono::seconds(30))) << activeScene();
}

// ---- Modes

TEST_F(EditorFixture, ReadOnlyLocksEveryControlButTheMainSectionToggle) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 1}, {"noitem", 1}, {"inspectionid", reportOf(101)}}));
    SceneEditInspectionReport* e = editor();
    Interactive controls = formControls(*e);
    // The lock is the form's: the row widgets placed after it are not locked by it (a row's
    // tap opens the item panel, which takes the mode).
    ASSERT_FALSE(e->_tractorItems.empty());
    for (InspectionItem* row : e->_tractorItems) {
        SCOPED_TRACE(row->node().name());
        EXPECT_TRUE(row->DToggleSelect->interactable());
        EXPECT_TRUE(row->RToggleSelect->interactable());
    }
    std::erase_if(controls.live, [](const std::string& name) { return name.rfind("Item", 0) == 0; });
    // Company and address stay live, read-only, so their text scrolls.
    EXPECT_EQ(controls.live, (std::set<std::string>{"ExpandToggle", "CompanyNameInput", "AddressInput"}));
    EXPECT_TRUE(e->CompanyNameInput->readOnly());
    EXPECT_TRUE(e->AddressInput->readOnly());
    EXPECT_EQ(e->CompanyNameInput->text(), "Demo Freight Lines");
    EXPECT_TRUE(controls.locked.count("OperatorNameDrop") && controls.locked.count("Tralier2Input") &&
                controls.locked.count("ExpandTralier1Toggle") && controls.locked.count("DefectToggle"));
    EXPECT_TRUE(ui().visible("BottomBar/CancelBtn"));
    for (const char* hidden : {"SaveDraftBtn", "CompleteNewBtn", "SaveBtn", "SaveBar", "AddNotesBar", "DefectPanel", "AddItemBtn"})
        EXPECT_FALSE(ui().visible(hidden)) << hidden;
    EXPECT_TRUE(ui().visible("Trailer1ToggleMask"));
    EXPECT_TRUE(ui().visible("Trailer2ToggleMask"));
    EXPECT_FALSE(e->CameraBtn->getComponent<platform::ui::Selectable>()->interactable());
    EXPECT_TRUE(runUntil([e] { return !e->TimeInputPicker->node().activeSelf(); }, std::chrono::seconds(5)));
    // The stored report fills the form; its readings are remembered in the inputs as well.
    EXPECT_EQ(e->m_maintitle.rfind("Inspection Report ", 0), 0u);
    EXPECT_EQ(e->OdometerInput->oldValue, StringUtil::GetDoubleStr(e->oldOdometer, 2));
    EXPECT_EQ(e->HourInput->oldValue, StringUtil::GetDoubleStr(e->oldHour, 2));
    EXPECT_EQ(e->OdometerInput->oldValue, e->OdometerInput->text());
    EXPECT_EQ(ui().text("NavigationBar/Title"), e->m_maintitle);
    EXPECT_EQ(ui().text("StatusDrop"), "Completed");
    EXPECT_EQ(e->LocationInput->text(), "Main Yard, 1200 Industrial Road");
    // Every locked field looks locked, the read-only ones too.
    ui().step().frames(1);
    for (const VeskInputField* field : {e->LocationInput, e->CompanyNameInput, e->AddressInput, e->Tralier1Input})
        EXPECT_TRUE(looksLocked(field)) << field->node().name();
    // The main section toggle still works.
    ui().setToggle("ExpandToggle", false);
    EXPECT_FALSE(ui().visible("CompanyRow"));
}

TEST_F(EditorFixture, AmendKeepsNotesItemTogglesAndTheEmptyTrailerSlotLive) {
    ASSERT_TRUE(signedInDirectly());
    // The lamp report carries trailer 1 and leaves trailer 2 empty.
    const std::string lamp = sqlValue(
        "select inspectionid from inspection_report where vehicleid = 101 and trailer1id = 201 "
        "and coalesce(trailer2id, -1) <= 0 order by inspectionid limit 1");
    ASSERT_FALSE(lamp.empty());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 2}, {"inspectionid", lamp}, {"templateid", 1}}));
    SceneEditInspectionReport* e = editor();
    EXPECT_EQ(e->m_vehicleid1, std::optional<int>(201));
    EXPECT_EQ(e->m_vehicleid2, std::optional<int>(-1));
    const Interactive controls = formControls(*e);
    EXPECT_EQ(controls.live, (std::set<std::string>{"ExpandToggle", "CompanyNameInput", "AddressInput", "NotesInput",
                                                    "Tralier2Input", "Tralier2Drop", "Tralier2DropTemp", "ItemCToggle",
                                                    "ItemDToggle", "ItemRToggle"}));
    EXPECT_TRUE(controls.locked.count("Tralier1Input") && controls.locked.count("Tralier1Drop") &&
                controls.locked.count("Tralier1DropTemp") && controls.locked.count("TemplateDrop"));
    for (const char* shown : {"BottomBar/CancelBtn", "SaveBtn", "AddNotesBar"}) EXPECT_TRUE(ui().visible(shown)) << shown;
    for (const char* hidden : {"SaveDraftBtn", "CompleteNewBtn", "DefectPanel"}) EXPECT_FALSE(ui().visible(hidden)) << hidden;
    EXPECT_TRUE(ui().visible("Trailer1ToggleMask"));
    EXPECT_FALSE(e->OperatorNameDrop->interactable());
    // What can still be typed in looks as on a new report.
    ui().step().frames(1);
    EXPECT_FALSE(looksLocked(e->NotesInput));
    EXPECT_TRUE(looksLocked(e->Tralier1Input));
}

TEST_F(EditorFixture, AmendAddsTheLowerCasedAccountToTheAdditionalDriversOnce) {
    ASSERT_TRUE(signedInDirectly());
    const std::string brake = reportOf(103);
    // Another driver's report, joined by an account typed in capitals; its notes row is the
    // server's (in step, local_status 0).
    exec("update inspection_report set driver = 'driver2' where inspectionid = '" + brake + "'");
    storeSignedInUser("11", "Driver1", "Miller,Dana", kDemoPassword);
    ASSERT_TRUE(openEditor({{"vehicleid", 103}, {"isreadonly", 2}, {"inspectionid", brake}}));
    ASSERT_TRUE(editor()->reportAdditionalInfo);
    EXPECT_EQ(editor()->reportAdditionalInfo->signDriverAccountsList(), std::vector<std::string>{"driver1"});
    EXPECT_EQ(editor()->reportAdditionalInfo->local_status, 2);

    // Listed already: nothing is added and the row stays as it was.
    exec("update t_report_additional_info set info = '{\"additional_driver\":\"driver1\",\"notes\":\"\"}' "
         "where inspectionid = '" + brake + "'");
    ASSERT_TRUE(openScene("SceneIndex"));
    ASSERT_TRUE(openEditor({{"vehicleid", 103}, {"isreadonly", 2}, {"inspectionid", brake}}));
    EXPECT_EQ(editor()->reportAdditionalInfo->signDriverAccountsList(), std::vector<std::string>{"driver1"});
    EXPECT_EQ(editor()->reportAdditionalInfo->local_status, 0);

    // The report's own driver joins nothing.
    exec("update inspection_report set driver = 'Driver1' where inspectionid = '" + brake + "'");
    exec("update t_report_additional_info set info = '' where inspectionid = '" + brake + "'");
    ASSERT_TRUE(openScene("SceneIndex"));
    ASSERT_TRUE(openEditor({{"vehicleid", 103}, {"isreadonly", 2}, {"inspectionid", brake}}));
    EXPECT_EQ(editor()->reportAdditionalInfo->signDriverAccounts(), "");
}

// ---- Section toggles

TEST_F(EditorFixture, TrailerSectionsRelabelAndTrailerOneStaysWhileTrailerTwoIsShown) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}}));
    SceneEditInspectionReport* e = editor();
    scrollTo("Trailer1Section");
    ui().setToggle("ExpandTralier1Toggle", true);
    EXPECT_EQ(ui().text("ExpandTralier1Toggle"), "Del Trailer1");
    scrollTo("Trailer2Section");
    EXPECT_TRUE(ui().visible("Tralier1PlateRow"));
    ui().setToggle("ExpandTralier2Toggle", true);
    EXPECT_EQ(ui().text("ExpandTralier2Toggle"), "Del Trailer2");
    EXPECT_TRUE(ui().visible("Tralier2DropRow"));
    // Trailer 1 cannot be removed while trailer 2 is shown.
    EXPECT_FALSE(e->ExpandTralier1Toggle->interactable());
    scrollTo("Trailer1Section");
    ui().tap("ExpandTralier1Toggle");
    EXPECT_TRUE(e->ExpandTralier1Toggle->isOn());
    scrollTo("Trailer2Section");
    ui().setToggle("ExpandTralier2Toggle", false);
    EXPECT_EQ(ui().text("ExpandTralier2Toggle"), "Add Trailer2");
    scrollTo("Trailer1Section");
    EXPECT_FALSE(ui().visible("Tralier2DropRow"));
    EXPECT_TRUE(e->ExpandTralier1Toggle->interactable());
    ui().setToggle("ExpandTralier1Toggle", false);
    EXPECT_EQ(ui().text("ExpandTralier1Toggle"), "Add Trailer1");
    // The main section shows and hides the unit's details and the report type.
    scrollTo("UnitSection");
    ui().setToggle("ExpandToggle", false);
    EXPECT_FALSE(ui().visible("CompanyRow"));
    EXPECT_FALSE(ui().visible("TypeToggleGroup"));
    ui().setToggle("ExpandToggle", true);
    EXPECT_TRUE(ui().visible("CompanyRow"));
    EXPECT_TRUE(ui().visible("TypeToggleGroup"));
}

// ---- Leaving

TEST_F(EditorFixture, LeavingAsksByTheStatusNotByTheMode) {
    ASSERT_TRUE(signedInDirectly());
    const std::string lamp = reportOf(101);
    struct Case {
        const char* what;
        const char* status;  // the stored report's, or null for a new report
        int mode;
        const char* question;  // null: leaves at once
    };
    const std::vector<Case> cases = {
        {"a new report is a draft", nullptr, 0, SceneEditInspectionReport::kSaveDraftQuestion},
        {"a draft opened read-only still asks", "1", 1, SceneEditInspectionReport::kSaveDraftQuestion},
        {"a completed report in amend mode", "2", 2, SceneEditInspectionReport::kSaveQuestion},
        {"a completed report read-only leaves", "2", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Params params{{"vehicleid", 101}, {"isreadonly", c.mode}};
        if (c.status) {
            exec(std::string("update inspection_report set status = ") + c.status + " where inspectionid = '" + lamp + "'");
            params["inspectionid"] = lamp;
        }
        ASSERT_TRUE(openEditor(params));
        editor()->_tempInsepectionNotes.emplace_back();
        ui().tap("BottomBar/CancelBtn");
        step().frames(2);
        if (!c.question) {
            EXPECT_TRUE(runUntil([this] { return activeScene() == "SceneIndex"; }, std::chrono::seconds(5)));
            continue;
        }
        EXPECT_EQ(boxMessage(), c.question);
        // Cancel only closes the box.
        ASSERT_TRUE(answerBox("Cancel"));
        step().frames(2);
        EXPECT_EQ(boxMessage(), "");
        EXPECT_EQ(activeScene(), "SceneEditReport");
        EXPECT_EQ(editor()->_tempInsepectionNotes.size(), 1u);
        // No forgets the pending changes and goes back.
        ui().tap("BottomBar/CancelBtn");
        step().frames(2);
        // The scene may be gone by the time the tap's frames have run.
        const platform::Weak<SceneEditInspectionReport> e(editor());
        ASSERT_TRUE(answerBox("No"));
        if (SceneEditInspectionReport* still = e.get()) {
            EXPECT_TRUE(still->_tempInsepectionNotes.empty());
        }
        EXPECT_TRUE(runUntil([this] { return activeScene() == "SceneIndex"; }, std::chrono::seconds(5)));
    }
}
