// The report editor's header form: operator and employee, location, inspection time, report
// type and the scan photo, report notes.
#include <filesystem>
#include <fstream>

#include "data/FileTool.h"
#include "scenes/report_editor/EditorFixture.h"
#include "widgets/PhotoFiles.h"
#include "widgets/TextEdit.h"

namespace {

// Drives the header controls of a signed-in editor and checks what the widgets then show, partly
// through taps and picks on the screen, partly by calling the editor's own methods. All tests but
// the one on a stored report's notes start from openNew(), which hands out the editor of a fresh
// report of unit 101. Effects that need frames or background work are awaited before they are
// checked, so the order of action, wait and check matters. The helper here copies a dropdown's
// entries in their order, which lets the location test compare whole lists between calls.
std::vector<std::string> optionTexts(const platform::ui::Dropdown& drop) {
    std::vector<std::string> texts;
    for (const auto& option : drop.options()) texts.push_back(option->text);
    return texts;
}

}  // namespace

class HeaderForm : public EditorFixture {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a
    // signed-in user.
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
    }
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; callers check the pointer themselves before using it.
    SceneEditInspectionReport* openNew() {
        EXPECT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        return editor();
    }
};

TEST_F(HeaderForm, OperatorAndEmployeeFollowEachOther) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    scrollTo("EmployeeRow");
    // The two picks go in opposite directions: the employee moves the operator to driver2, then
    // the operator moves the employee to E0001.
    ui().pick("EmployeeInputDrop", "E1002");
    EXPECT_EQ(ui().text("OperatorNameDrop"), "driver2");
    ui().pick("OperatorNameDrop", "admin");
    EXPECT_EQ(ui().text("EmployeeInputDrop"), "E0001");
    EXPECT_EQ(SceneEditInspectionReport::getCurrentDropIntKey(e->EmployeeInputDrop), std::optional<int>(1));
}

TEST_F(HeaderForm, TheEmployeeFallsBackToTheOperatorsUser) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    struct Case {
        const char* oper;
        const char* employee;
        const char* shown;
    };
    // E1001 in the last two rows is the employee of driver1, whom InitOper selected just before.
    // The second row also shows that the operator's name is matched without its blanks and
    // regardless of case.
    for (const Case& c : {Case{"driver2", "E1003", "E1003"},     // the employee named
                          Case{" Driver2 ", "nobody", "E1002"},  // no such employee: the operator's account
                          Case{"driver2", "", "E1001"},          // none named: the operator dropdown's user
                          Case{"nobody", "nobody", "E1001"}}) {
        SCOPED_TRACE(std::string(c.oper) + " / " + c.employee);
        // Selecting driver1 on each pass gives the fallback a known user, so no case depends on
        // what the case before it left selected.
        e->InitOper("driver1");
        e->InitEmployee(c.oper, c.employee);
        EXPECT_EQ(ui().text("EmployeeInputDrop"), c.shown);
    }
}

TEST_F(HeaderForm, TheLocationListOffersTheStoredTextWhenItIsNoKnownPlace) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    const std::string north = "North Terminal, 45 Depot Street";
    e->InitLocation(north);
    const std::vector<std::string> known = optionTexts(*e->LocationDrop);
    // Exactly one entry: a known place is not added a second time. This list is the base the next
    // call is measured against.
    EXPECT_EQ(std::count(known.begin(), known.end(), north), 1);
    EXPECT_EQ(ui().text("LocationDrop"), north);
    EXPECT_EQ(e->LocationInput->text(), north);

    // Blanks around a known place: the stored text comes first, the known place is chosen.
    e->InitLocation("  " + north + " ");
    std::vector<std::string> withExtra = optionTexts(*e->LocationDrop);
    ASSERT_EQ(withExtra.size(), known.size() + 1);
    EXPECT_EQ(withExtra.front(), "  " + north + " ");
    EXPECT_EQ(ui().text("LocationDrop"), north);
    // The text takes the spelling of the known place, without the blanks of the stored one.
    EXPECT_EQ(e->LocationInput->text(), north);

    // No location: an empty first option, chosen, and an empty text.
    e->InitLocation(std::nullopt);
    withExtra = optionTexts(*e->LocationDrop);
    EXPECT_EQ(withExtra.front(), "");
    EXPECT_EQ(e->LocationDrop->value(), 0);
    EXPECT_EQ(e->LocationInput->text(), "");

    // A choice writes the place into the text, where the save takes it from.
    scrollTo("LocationDropRow");
    // The text is empty at this point, so the place can only have got there through the pick.
    ui().pick("LocationDrop", north);
    EXPECT_EQ(e->LocationInput->text(), north);
}

TEST_F(HeaderForm, TheTimePickerIsLiveOnlyForANewEditableScanReport) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->TimeInputPicker->node().activeSelf());
    scrollTo("TypeToggleGroup");
    ui().setToggle("ScanToggle", true);
    EXPECT_EQ(e->_reportType, 1);
    EXPECT_TRUE(e->TimeInputPicker->node().activeSelf());
    EXPECT_TRUE(ui().visible("CameraImage"));
    EXPECT_FALSE(ui().visible("ItemsDivContainer"));
    EXPECT_TRUE(e->CameraBtn->getComponent<platform::ui::Selectable>()->interactable());
    ui().setToggle("DefautToggle", true);
    EXPECT_EQ(e->_reportType, 0);
    // Hiding is given up to five seconds because the picker's node need not be inactive as soon as
    // the toggle changes.
    EXPECT_TRUE(runUntil([e] { return !e->TimeInputPicker->node().activeSelf(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(ui().visible("ItemsDivContainer"));

    // A stored Scan report, as a draft or amended, keeps its time.
    const std::string lamp = reportOf(101);
    // The row is changed in the table before the editor opens, so the Scan type has to come from
    // storage and not from a tap on the toggle.
    exec("update inspection_report set reporttype = 1, status = 1 where inspectionid = '" + lamp + "'");
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(openEditor({{"isreadonly", mode}, {"inspectionid", lamp}}));
        EXPECT_TRUE(editor()->ScanToggle->isOn());
        // The editor is asked for anew because each openEditor may replace the one that e points
        // to.
        EXPECT_TRUE(runUntil([this] { return !editor()->TimeInputPicker->node().activeSelf(); }, std::chrono::seconds(5)));
    }
}

TEST_F(HeaderForm, TheTimeDialogTakesOnlyADate) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    const std::string before = e->TimeInput->text();
    e->onTimeDialogResult("not a date");
    EXPECT_EQ(e->TimeInput->text(), before);
    e->onTimeDialogResult("2024-03-05 07:09:00");
    EXPECT_EQ(e->TimeInput->text(), "2024-03-05 07:09:00");
    // The picker holds its own copy of the time, which has to follow the text field.
    EXPECT_EQ(e->TimeInputPicker->_dateTimeStr, "2024-03-05 07:09:00");
    // While the picker is hidden a tap on the time opens nothing.
    e->onTimeInputClick();
    // Two frames give a dialog the chance to appear; without them the search could come back empty
    // merely because it ran too early.
    step().frames(2);
    EXPECT_EQ(ui().tryFind("DateEdit1"), nullptr);
}

TEST_F(HeaderForm, TheSpacerLetsTheOpenCalendarFit) {
    struct Case {
        float containerHeight, containerY, contentHeight, barY, barHeight, spacer;
    };
    // The spacer is what the calendar needs below the top of the form, less the content's height,
    // and not under 0. First row: 400 + 236 + 10 + 1150 = 1796, less 900 gives 896. Second row:
    // 3000 + 236 + 10 + 1150 = 4396, which fits into 5000. Third row: 1796 less 1796 is 0.
    for (const Case& c : {Case{1150, -10, 900, -400, 236, 896},  // the calendar hangs below the form
                          Case{1150, -10, 5000, -3000, 236, 0},  // there is room below the bar
                          Case{1150, -10, 1796, -400, 236, 0}}) {  // exactly room
        EXPECT_FLOAT_EQ(SceneEditInspectionReport::PickerSpacerHeight(c.containerHeight, c.containerY, c.contentHeight,
                                                                      c.barY, c.barHeight),
                        c.spacer);
    }
    // Opened and closed on the form, the spacer grows and goes back to 0.
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    // A new report starts with the picker hidden, so it has to be enabled before it can be opened.
    e->SetInspectionTimeEnabled(true);
    e->TimeInputPicker->ShowSelect(true);
    e->onPickerShownOrHidden();
    step().frames(3);
    const platform::RectTransform& bar = e->TimeInputBar->rectTransform();
    // Fed with the live sizes, the function gives the value to expect. This part therefore checks
    // that the editor measures the right rectangles, while the rows above check the arithmetic.
    const float expected = SceneEditInspectionReport::PickerSpacerHeight(
        e->TimeInputPicker->ContainerTf->height(), e->TimeInputPicker->ContainerTf->anchoredPosition().y,
        e->MainScrollRect->content()->rectTransform().height(), bar.anchoredPosition().y, bar.height());
    EXPECT_FLOAT_EQ(e->pickerBottomHelper->rectTransform().sizeDelta().y, expected);
    e->TimeInputPicker->ShowSelect(false);
    e->onPickerShownOrHidden();
    step().frames(3);
    EXPECT_FLOAT_EQ(e->pickerBottomHelper->rectTransform().sizeDelta().y, 0);
}

TEST_F(HeaderForm, ReportNotesShowNewestFirstAsTypedAndAnEmptyNoteIsRefused) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    scrollTo("AddNotesBar");
    ui().tap("AddNotesBtn");
    step().frames(2);
    ASSERT_TRUE(ui().visible("TextEdit"));
    EXPECT_EQ(ui().text("TextEdit/Panel/Title"), SceneEditInspectionReport::kNotesTitle);
    ui().tap("TextEdit/Panel/Buttons/SaveBtn");
    EXPECT_EQ(waitForToast(), SceneEditInspectionReport::kNotesEmptyText);
    EXPECT_TRUE(ui().visible("TextEdit"));

    ui().type("TextEdit/Panel/TextInputField", "Left mirror loose");
    ui().tap("TextEdit/Panel/Buttons/SaveBtn");
    step().frames(2);
    EXPECT_FALSE(ui().visible("TextEdit"));
    // The three escaped bytes are an en dash in UTF-8. What follows the dash in a note's header is
    // not compared.
    const std::string header = "driver1 \xE2\x80\x93 ";
    std::string shown = e->NotesText->text();
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // "starts with" check.
    ASSERT_EQ(shown.rfind(header, 0), 0u) << shown;
    EXPECT_NE(shown.find("\r\nLeft mirror loose"), std::string::npos);
    // The stored notes separate lines with <br/>, as the check on getNotes() below shows; the form
    // has to turn that into line breaks.
    EXPECT_EQ(shown.find("<br/>"), std::string::npos);

    // Mark-up is kept as typed.
    ui().tap("AddNotesBtn");
    step().frames(2);
    ui().type("TextEdit/Panel/TextInputField", "<b>Brakes</b> ok");
    ui().tap("TextEdit/Panel/Buttons/SaveBtn");
    step().frames(2);
    shown = e->NotesText->text();
    // Equal strings show that nothing was taken out of the text as mark-up.
    EXPECT_EQ(e->NotesText->plainText(), shown);
    const std::size_t newest = shown.find("\r\n<b>Brakes</b> ok\r\n");
    const std::size_t older = shown.find("\r\nLeft mirror loose");
    // Fatal, because the offset computed from newest below would wrap round if the note had not
    // been found.
    ASSERT_NE(newest, std::string::npos) << shown;
    EXPECT_LT(newest, older);
    // newest points at the line break before the note. Skipping 2 for it, 16 for the note and 2
    // for the break after it lands on the older note's header.
    EXPECT_EQ(shown.substr(newest + 2 + std::string("<b>Brakes</b> ok").size() + 2, header.size()), header);
    EXPECT_NE(e->reportAdditionalInfo->getNotes().find("<br/><b>Brakes</b> ok<br/>"), std::string::npos);
    EXPECT_EQ(e->reportAdditionalInfo->local_status, 1);
}

TEST_F(HeaderForm, AStoredReportShowsItsNotesAndTheReadOnlyFormTakesNone) {
    ASSERT_TRUE(openEditor({{"isreadonly", 1}, {"noitem", 1}, {"inspectionid", reportOf(103)}}));
    SceneEditInspectionReport* e = editor();
    EXPECT_NE(e->NotesText->text().find("\r\nParked at the north terminal, keys at the gate."), std::string::npos)
        << e->NotesText->text();
    // The handler is called directly, so the refusal has to come from the handler itself and not
    // from a button that cannot be tapped.
    e->onAddNotes();
    step().frames(2);
    EXPECT_EQ(ui().tryFind("TextEdit"), nullptr);
}

TEST_F(HeaderForm, TheScanPhotoIsABareNameOfTheAttachmentsFolder) {
    SceneEditInspectionReport* e = openNew();
    ASSERT_NE(e, nullptr);
    // A picture in the attachments folder, and the same name one folder up.
    const std::string folder = FileTool::getAttachmentsPath();
    std::filesystem::create_directories(folder);
    // A real picture, so that its format cannot be the reason when it is not shown.
    const auto png = PhotoFiles::EncodePng(platform::ui::Texture(4, 4));
    for (const std::string& path : {folder + "/scan1.png", folder + "/../outside.png"}) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    for (const char* name : {"../outside.png", "/tmp/outside.png", ".."}) {
        SCOPED_TRACE(name);
        // Cleared on each pass, so that the check below speaks of this name alone.
        e->CameraImage->setSprite(nullptr);
        e->CameraPathInput->setText(name);
        e->OnChangeReportType(true);
        // The wait comes before the check, since a picture still being loaded would also leave the
        // sprite empty.
        EXPECT_TRUE(waitForIdle());
        EXPECT_EQ(e->CameraImage->sprite(), nullptr);
        // A refused name must take its spinner down too.
        EXPECT_EQ(spinnerCount(), 0);
    }
    // The counterpart to the refusals: the same picture under a bare name does load, so the empty
    // sprites above are not due to loading that never works.
    e->CameraPathInput->setText("scan1.png");
    e->OnChangeReportType(true);
    EXPECT_TRUE(runUntil([e] { return e->CameraImage->sprite() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(spinnerCount(), 0);
}
