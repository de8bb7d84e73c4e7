// Save draft and Complete of a new report: the readings question, the location, number,
// template and photo rules, the completeness rules, the report save and what follows it (the
// delayed Back of a draft, the synchronisation with its result line and the PDF question).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "scenes/report_editor/SaveFixture.h"

namespace {

using S = SceneEditInspectionReport;

}  // namespace

// Runs the editor's two saves, onSaveDraft and OnSaveComplated, over a checklist the test lays out
// itself, then checks toasts, question boxes, the phone's tables, what reached the server and the
// scene that follows. SetUp leaves a new report of unit 101 with an empty checklist; a test fills
// the form, may add pending changes or spoil one input, and saves. A successful save ends in
// SceneIndex, so looping tests drop their editor pointer and open a new report on the next pass. A
// refused save must leave the editor with its pending note and item. Tables are read only after
// the toast, which tells that the save has come to its result.
class SaveTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // The base's ASSERTs only leave its own function, so e may still be null here, and
        // clearGrid() would dereference it.
        if (HasFatalFailure()) return;
        clearGrid();
    }

    // A fresh new report of unit 101 with one checked power-unit item (a checklist of one),
    // ready to be saved.
    void oneCheckedItem() {
        // Cleared again although SetUp did so, because looping tests call this on an editor just
        // opened, whose grid has placed its own rows.
        clearGrid();
        readyToSave();
        const inspectionobjectEx2 brakes = item(11);
        e->_tractorTruckList = {brakes};
        // The counter says how many power-unit rows Complete asks for, so it has to match the
        // single row added here.
        e->m_tractoritem_count = 1;
        addRow(brakes, 0, Row().checked());
    }

    // Waits for the question and answers it.
    bool answerQuestion(const std::string& question, const std::string& button) {
        // Asked once the spinner has gone (it covers the screen while it shows).
        const bool asked =
            runUntil([&] { return boxMessage() == question && spinnerCount() == 0; }, std::chrono::seconds(20));
        step().frames(2);
        EXPECT_TRUE(asked) << "no question \"" << question << "\"; box: \"" << boxMessage() << "\"";
        // No button is tapped unless the expected question was there, so a different box is not
        // answered by mistake.
        return asked && answerBox(button);
    }

    // After a refusal: nothing stored, the editor as it was, no spinner.
    void expectNothingLost(int reportsBefore) {
        // Needs somethingPending() to have been called once before the save: the two sizes of 1
        // below are its note and its item.
        EXPECT_EQ(reports(), reportsBefore);
        EXPECT_EQ(activeScene(), "SceneEditReport");
        // The same pointer means the editor was not rebuilt. Fatal, because the next lines read
        // through e.
        ASSERT_EQ(editor(), e);
        EXPECT_EQ(e->_tempInsepectionNotes.size(), 1u);
        EXPECT_EQ(e->_tempInsepectionItems.size(), 1u);
        EXPECT_EQ(spinnerCount(), 0);
    }

    // A pending note and a pending added item that a refused save must keep.
    void somethingPending() {
        // Call this after oneCheckedItem(), whose clearGrid() would empty _tempInsepectionItems
        // again.
        e->_tempInsepectionNotes.push_back(pendingNote(11, "Cracked lens"));
        e->_tempInsepectionItems.push_back(item(21, 0, "10020"));
        addRow(e->_tempInsepectionItems.back(), 0, Row().checked());
    }
};

// ---- Save draft

TEST_F(SaveTest, ADraftStoresTheReportItsRowsAndNotesWithoutSyncAndGoesBackTwoSecondsLater) {
    oneCheckedItem();
    e->_tempInsepectionNotes.push_back(pendingNote(11, "Cracked lens"));
    const int before = reports();
    // Counted beforehand, so that posts made earlier do not matter; only the difference is judged
    // at the end.
    const std::size_t uploads = model().posts("postsynchrodata").size();
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    EXPECT_EQ(reports(), before + 1);
    const std::string id = newestReport();
    // Read as status 1 for a draft, the unit, the driver, and local_status 1 for a row that still
    // waits for its upload.
    EXPECT_EQ(sqlValue("select status || '/' || vehicleid || '/' || driver || '/' || local_status from inspection_report "
                       "where inspectionid = '" + id + "'"),
              "1/101/driver1/1");
    // With a count of 1, min() simply gives that row's value: code 1 for the checked item 11.
    EXPECT_EQ(sqlValue("select count(*) || '/' || min(code) || '/' || min(itemid) from inspection_object where "
                       "delete_dt is null and inspectionid = '" + id + "'"),
              "1/1/11");
    // The pending note named only its item, not a checklist row. Finding it through inspobjectid
    // shows that the save tied it to the row it stored.
    EXPECT_EQ(sqlValue("select n.notes from inspection_notes n join inspection_object o on o.inspobjectid = "
                       "n.inspobjectid where o.inspectionid = '" + id + "'"),
              "Cracked lens");
    EXPECT_EQ(sqlValue("select count(*) from t_report_additional_info where inspectionid = '" + id + "'"), "1");
    // The pending changes are gone with the save; the editor stays for the delayed Back.
    EXPECT_TRUE(e->_tempInsepectionNotes.empty());
    EXPECT_FALSE(e->_truckTemplate.has_value());
    // The Back waits 2 s of the test clock: at 1.5 s it has not come.
    step().seconds(1.5);
    EXPECT_EQ(activeScene(), "SceneEditReport");
    ASSERT_TRUE(waitForScene("SceneIndex"));
    // Compared after the Back, so an upload started at any moment up to then would show.
    EXPECT_EQ(model().posts("postsynchrodata").size(), uploads) << "a draft does not synchronise";
}

TEST_F(SaveTest, ADraftShowsReportSavedAlsoForAUnitWithMajorDefects) {
    oneCheckedItem();
    e->MajorToggle->setIsOnWithoutNotify(true);
    e->DefectToggle->setIsOnWithoutNotify(false);
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    // The 2 stands for the Major toggle set above; the toast is nevertheless the same as for any
    // other draft.
    EXPECT_EQ(sqlValue("select inspectresult from inspection_report where inspectionid = '" + newestReport() + "'"), "2");
    ASSERT_TRUE(waitForScene("SceneIndex"));
}

TEST_F(SaveTest, TheSmallerReadingQuestionIsStrictWhileTheChangeFlagsAllowAHundredth) {
    struct Case {
        const char* typed;
        bool asks;
        const char* unitAfter;  // the unit's stored odometer after the save
    };
    // 999.995 is below 1000 and asks, yet the gap of 0.005 is under a hundredth and the unit keeps
    // 1000.0. An empty field counts as 0, so it asks and, once confirmed, is written. 1000.005 is
    // not smaller and too close to be written; 1000.02 is not smaller either, but is far enough
    // away to be stored.
    for (const Case& c : {Case{"999.995", true, "1000.0"}, Case{"", true, "0.0"}, Case{"1000.005", false, "1000.0"},
                          Case{"1000.02", false, "1000.02"}, Case{"1000,02", false, "1000.02"}}) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        // On the first pass the editor from SetUp is already open when this runs. That works
        // because the save reads the stored readings again before it compares.
        ASSERT_NO_FATAL_FAILURE(exec("update vehicle set odometer = 1000 where vehicleid = 101"));
        if (!e) {
            ASSERT_NO_FATAL_FAILURE(openNewReport(101));
        }
        oneCheckedItem();
        // Typed after oneCheckedItem(), which fills in the unit's stored odometer and would
        // overwrite it.
        type(e->OdometerInput, c.typed);
        e->onSaveDraft();
        if (c.asks) {
            ASSERT_TRUE(answerQuestion(S::kSmallerReadingQuestion, "OK"));
        }
        ASSERT_TRUE(toastShows(S::kReportSavedText));
        EXPECT_EQ(sqlValue("select odometer from vehicle where vehicleid = 101"), c.unitAfter);
        // The report keeps the reading as typed even where the unit's own odometer stays
        // unchanged, such as 999.995 beside 1000.0.
        std::string stored = *c.typed ? std::string(c.typed) : "0.0";
        std::replace(stored.begin(), stored.end(), ',', '.');  // a comma is the decimal point
        EXPECT_EQ(sqlValue("select odometer from inspection_report where inspectionid = '" + newestReport() + "'"), stored);
        ASSERT_TRUE(waitForScene("SceneIndex"));
        // The editor went with its scene; the null makes the next pass open a new report.
        e = nullptr;
    }
}

TEST_F(SaveTest, CancelOfTheQuestionStoresNothingAndKeepsEverything) {
    oneCheckedItem();
    somethingPending();
    type(e->OdometerInput, "");  // 0 below the stored odometer
    const int before = reports();
    e->onSaveDraft();
    ASSERT_TRUE(answerQuestion(S::kSmallerReadingQuestion, "Cancel"));
    // Lets work that went on in spite of the Cancel finish first, so that it would show up in the
    // checks below.
    ASSERT_TRUE(waitForIdle());
    expectNothingLost(before);
    // The stored readings were read again for the comparison.
    EXPECT_EQ(e->oldOdometer, std::stod(sqlValue("select odometer from vehicle where vehicleid = 101")));
}

TEST_F(SaveTest, NoStoredReadingsAskNothingAndChangeNothing) {
    oneCheckedItem();
    // Deleted only now, because oneCheckedItem() reads the unit's readings from this row to fill
    // the form.
    ASSERT_NO_FATAL_FAILURE(exec("delete from vehicle where vehicleid = 101"));
    type(e->OdometerInput, "5");
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    EXPECT_EQ(boxMessage(), "");
    // Without an old reading there is nothing to compare with, hence no question.
    EXPECT_FALSE(e->oldOdometer.has_value());
    EXPECT_EQ(sqlValue("select odometer from inspection_report where inspectionid = '" + newestReport() + "'"), "5.0");
    ASSERT_TRUE(waitForScene("SceneIndex"));
}

// ---- Refusals

TEST_F(SaveTest, TheLocationIsRequiredUnlessTheTemplateSaysNoOrTheReportIsAScan) {
    struct Case {
        const char* what;
        std::optional<std::string> templateOptions;  // none: no template
        bool scan;
        bool refused;
    };
    // A location is asked for unless told otherwise: only an explicit "N" in the template's
    // options or the Scan type lifts the rule, and having no template at all does not.
    const std::vector<Case> cases = {
        {"template without options", std::string(""), false, true},
        {"location required", std::string(R"({"checkoption":0,"requiredlocation":"Y"})"), false, true},
        {"no template", std::nullopt, false, true},
        {"location not required", std::string(R"({"checkoption":0,"requiredlocation":"N"})"), false, false},
        {"a scan with its photo", std::string(""), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!e) {
            ASSERT_NO_FATAL_FAILURE(openNewReport(101));
        }
        oneCheckedItem();
        somethingPending();
        // Replaces the template that oneCheckedItem() put in. The dropdown keeps its entry even
        // when the template is reset, so that case meets the location rule and not the one about a
        // unit without templates.
        if (c.templateOptions) useTemplate(*c.templateOptions);
        else e->_truckTemplate.reset();
        // Emptied after oneCheckedItem(), which types a location.
        type(e->LocationInput, "");
        if (c.scan) {
            e->ScanToggle->setIsOn(true);
            type(e->CameraPathInput, "paper.jpg");
        }
        const int before = reports();
        e->onSaveDraft();
        if (c.refused) {
            ASSERT_TRUE(toastShows(S::kLocationBlankText));
            ASSERT_TRUE(waitForIdle());
            expectNothingLost(before);
            // A refusal leaves the editor open, so the test goes away by itself and the pending
            // note and item do not reach the next pass.
            ASSERT_TRUE(openScene("SceneIndex"));
        } else {
            ASSERT_TRUE(toastShows(S::kReportSavedText));
            EXPECT_EQ(reports(), before + 1);
            ASSERT_TRUE(waitForScene("SceneIndex"));
        }
        e = nullptr;
    }
}

TEST_F(SaveTest, BadInputStopsTheSaveWithItsToastAndLosesNothing) {
    struct Case {
        const char* what;
        // Run once the form is ready. It captures this and not the editor, so it spoils the report
        // opened for the current pass.
        std::function<void()> make;
        bool complete;
        std::string toast;
    };
    // "-" and "." are pieces of a number without a digit. "1e309" is written correctly but exceeds
    // the range of a double, about 1.8e308, and gets the same message as letters do.
    const std::vector<Case> cases = {
        {"a sign alone as odometer", [this] { type(e->OdometerInput, "-"); }, false,
         "Please enter a number for Odometer."},
        {"an odometer beyond any number", [this] { type(e->OdometerInput, "1e309"); }, false,
         "Please enter a number for Odometer."},
        {"letters as engine hours", [this] { type(e->HourInput, "abc"); }, false,
         "Please enter a number for Engine hours."},
        {"a point alone as trailer 2's width", [this] { type(e->W2Text, "."); }, false,
         "Please enter a number for Trailer 2 width."},
        {"a unit without templates", [this] { e->TemplateDrop->clearOptions(); }, false, S::kNoTemplateText},
        {"a scan completed without its photo",
         [this] {
             e->ScanToggle->setIsOn(true);
             type(e->CameraPathInput, "");
         },
         true, S::kNoPhotoText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened on every pass, the first included, so each case starts with a form that only its
        // own change spoils.
        ASSERT_NO_FATAL_FAILURE(openNewReport(101));
        oneCheckedItem();
        somethingPending();
        c.make();
        const int before = reports();
        if (c.complete) e->OnSaveComplated();
        else e->onSaveDraft();
        // The text differs by field and rule, so it also tells that the save stopped at the
        // expected place.
        ASSERT_TRUE(toastShows(c.toast));
        ASSERT_TRUE(waitForIdle());
        expectNothingLost(before);
        // A bad number must not be taken for a smaller reading, which would bring up the question.
        EXPECT_EQ(boxMessage(), "");
        ASSERT_TRUE(openScene("SceneIndex"));
    }
}

TEST_F(SaveTest, ASaveFailureKeepsTheEditorAndEveryPendingChange) {
    oneCheckedItem();
    somethingPending();
    // The database refuses the report's row: the save fails as a whole.
    exec("create trigger refuse_reports before insert on inspection_report begin select raise(abort, 'refused'); end");
    const int before = reports();
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kSaveFailureText));
    ASSERT_TRUE(waitForIdle());
    // The failure comes while the report is being written, so the pending note and item may be let
    // go only after the write has succeeded.
    expectNothingLost(before);
    // Longer than a save's delayed Back: none comes.
    step().seconds(2.5);
    EXPECT_EQ(activeScene(), "SceneEditReport");
}

// ---- Complete

TEST_F(SaveTest, CompleteCountsHiddenMainRowsAndTheTrailerPartOncePerTrailerAndOnceMore) {
    readyToSave();
    // One trailer item is asked for three times when two trailers are set: in the power unit's
    // table and once for each trailer. The first Complete therefore needs 1 + 3 x 1 = 4 rows.
    e->m_tractoritem_count = 1;
    e->m_traileritem_count = 1;
    setTrailer(1, 201, "TRL-7501");
    setTrailer(2, 202, "TRL-7502");
    const inspectionobjectEx2 brakes = item(9011), doors = item(9012, 1);
    e->_tractorTruckList = {brakes, doors};
    addRow(brakes, 0, Row().checked());
    addRow(doors, 3, Row().hidden());   // hidden in the main table: counts
    addRow(doors, 1, Row().checked());
    InspectionItem* second = addRow(doors, 2, Row().checked().hidden());  // hidden in a trailer table: does not
    const int before = reports();
    // Three rows count here: the brakes, the hidden doors row of the main table although it is
    // unchecked, and trailer 1's doors. That is one short of four.
    e->OnSaveComplated();
    ASSERT_TRUE(toastShows(S::kCheckAllText));
    // The first toast has to be gone, so that the next one is seen as the answer to the second
    // attempt.
    ASSERT_TRUE(waitForNoToast());
    // A defect without a note as well: the notes rule speaks first.
    InspectionItem* defect = addRow(item(9013), 0, Row().defective("5|1|0|driver1|20240101000000"));
    // Five rows are needed now and four count, so the checklist is still short. Both rules are
    // broken, and the toast shows which of them is tested first.
    e->m_tractoritem_count = 2;
    e->OnSaveComplated();
    ASSERT_TRUE(toastShows(S::kNotesMissingText));
    EXPECT_EQ(reports(), before);
    EXPECT_EQ(spinnerCount(), 0);
    // With trailer 2's row shown and the note written, 2 + 3 x 1 rows count.
    e->_tempInsepectionNotes.push_back(pendingNote(9013, "Broken"));
    second->node().setActive(true);
    // The five are the brakes, the hidden main doors row, the doors of both trailers and the
    // defect, which counts through its D mark although it is not checked. The pointer is tested
    // because addRow() returns null when the widget could not be made.
    ASSERT_TRUE(defect && e->countCheckedItems() == 5);
    EXPECT_EQ(e->requiredCheckedItems(2), 5);
}

TEST_F(SaveTest, CompletingOnlineSynchronisesAndOffersThePdfOfAChecklistReport) {
    for (const char* answer : {"Cancel", "OK"}) {
        SCOPED_TRACE(answer);
        if (!e) {
            ASSERT_NO_FATAL_FAILURE(openNewReport(101));
        }
        oneCheckedItem();
        // Emptied first, so that a value found later must come from this pass's synchronisation.
        AppTool::SetString("LastAsyncTime", "");
        const std::size_t exports = model().posts("getexportedpdf").size();
        e->OnSaveComplated();
        ASSERT_TRUE(toastShows(S::kReportSavedText));
        const std::string id = newestReport();
        EXPECT_EQ(ui().text("StatusDrop"), "Completed");
        ASSERT_TRUE(answerQuestion(S::kPdfQuestion, answer));
        EXPECT_FALSE(AppTool::GetString("LastAsyncTime").empty());
        // Exactly one row: the report reached the server and was not stored there twice.
        EXPECT_EQ(model().rowsWhere("inspection_report", "inspectionid", id).size(), 1u);
        // Status 2 is a completed report. local_status has gone from 1 to 0 because the upload was
        // accepted.
        EXPECT_EQ(sqlValue("select status || '/' || local_status from inspection_report where inspectionid = '" + id + "'"),
                  "2/0");
        ASSERT_TRUE(waitForScene("SceneIndex"));
        // Compared with the count taken before the save, since the first pass shares this server:
        // "Cancel" adds no request and "OK" adds exactly one.
        EXPECT_EQ(model().posts("getexportedpdf").size(), exports + (std::string(answer) == "OK" ? 1 : 0));
        e = nullptr;
    }
}

TEST_F(SaveTest, AScanReportWithItsPhotoCompletesWithoutRulesOrRowsAndWithoutThePdfQuestion) {
    readyToSave();
    type(e->LocationInput, "");
    // A checklist report with five rows asked for and none present would be refused with the
    // check-all text.
    e->m_tractoritem_count = 5;  // no row counts for a scan
    const std::string photo = "paper-scan.jpg";
    std::filesystem::create_directories(FileTool::getAttachmentsPath());
    // The file is there under the name typed below, but holds plain text: completing does not
    // depend on a readable picture.
    std::ofstream(std::filesystem::path(FileTool::getAttachmentsPath()) / photo) << "not really a jpeg";
    e->ScanToggle->setIsOn(true);
    type(e->CameraPathInput, photo);
    e->OnSaveComplated();
    // Two toasts in this order: the first for the save on the phone, the second for the
    // synchronisation. For a checklist report the PDF question would come after it.
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    ASSERT_TRUE(toastShows(S::kSaveSuccessText));
    ASSERT_TRUE(waitForScene("SceneIndex"));
    const std::string id = newestReport();
    // reporttype 1 is the Scan type and status 2 a completed report; the photo is stored by its
    // bare file name, without the folder.
    EXPECT_EQ(sqlValue("select reporttype || '/' || status || '/' || attatchment from inspection_report where "
                       "inspectionid = '" + id + "'"),
              "1/2/" + photo);
    EXPECT_EQ(sqlValue("select count(*) from inspection_object where inspectionid = '" + id + "'"), "0");
    EXPECT_EQ(model().posts("getexportedpdf").size(), 0u);
}

TEST_F(SaveTest, AFailedSyncAfterCompletingShowsItsLineAndLeavesTheReportForTheNextSync) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"the server time cannot be read",
         [this] { server().faults().script("getsyncdate", fleet::Fault::httpStatus(500)); },
         "Save success,Synchronization failed due to network issues."},
        {"offline", [this] { offline(); }, "Save success,Data synchronization will not run due to network unreachable."},
        // An upload that gets no answer or an error status fails the run: the report waits.
        {"the upload gets an error status",
         [this] { server().faults().script("postsynchrodata", fleet::Fault::httpStatus(500), 50); },
         "Save success,Synchronization failed due to network issues."},
        {"the upload's connection drops",
         [this] { server().faults().script("postsynchrodata", fleet::Fault::drop(), 50); },
         "Save success,Synchronization failed due to network issues."},
        // The server refuses the rows: the run fails like any other, and no PDF is offered.
        {"the upload is refused",
         [this] { model().setUploadRefused("inspection_report", true); },
         "Save success,Synchronization failed due to network issues."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!e) {
            ASSERT_NO_FATAL_FAILURE(openNewReport(101));
        }
        oneCheckedItem();
        // Started only now, so that opening and filling the editor still meet a working server and
        // just the save's synchronisation is hit.
        c.fail();
        e->OnSaveComplated();
        ASSERT_TRUE(toastShows(S::kReportSavedText));
        ASSERT_TRUE(toastShows(c.toast, std::chrono::seconds(60)));
        // Shown on the screen the editor went back to.
        ASSERT_TRUE(waitForScene("SceneIndex"));
        EXPECT_EQ(toast(), c.toast);
        ASSERT_TRUE(waitForScene("SceneIndex"));
        const std::string id = newestReport();
        // The failed synchronisation does not undo the completion: status stays 2, and
        // local_status 1 keeps the report marked for the next run.
        EXPECT_EQ(sqlValue("select status || '/' || local_status from inspection_report where inspectionid = '" + id + "'"),
                  "2/1");
        EXPECT_TRUE(model().rowsWhere("inspection_report", "inspectionid", id).empty());
        // All three kinds of failure are undone whichever the case used, because the next pass
        // opens its report with the same server and connection.
        online();
        server().faults().clear();
        model().setUploadRefused("inspection_report", false);
        e = nullptr;
    }
}

TEST_F(SaveTest, EverySyncCodeHasItsLine) {
    struct Case {
        const char* code;
        const char* text;
        bool error;
    };
    // Two codes mean success, and only "4", the unreachable network, is flagged as an error. A
    // code outside the known ones, such as "9", falls to the unknown-error line.
    for (const Case& c : {Case{"0", "Save success.", false}, Case{"5", "Save success.", false},
                          Case{"1", "Save success,Synchronization failed due to network issues.", false},
                          Case{"2", "Save success,Synchronization failed due to permission issues.", false},
                          Case{"3", "Save success,Synchronization failed due to program error.", false},
                          Case{"4", "Save success,Data synchronization will not run due to network unreachable.", true},
                          Case{"9", "Save success,Synchronization failed due to unknown error.", false},
                          Case{"", "Save success,Synchronization failed due to unknown error.", false}}) {
        SCOPED_TRACE(c.code);
        // A static function of the code alone, so the lines can be checked without running a
        // synchronisation.
        const S::SyncOutcome outcome = S::syncOutcome(c.code);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST_F(SaveTest, AReopenedDraftWithANewNoteKeepsOneAdditionalInformationRow) {
    oneCheckedItem();
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    const std::string id = newestReport();
    ASSERT_TRUE(waitForScene("SceneIndex"));
    ASSERT_NO_FATAL_FAILURE(openStoredReport(id, 101, 0));
    // Swaps the rows loaded from the stored draft for a single checked one and fills the form
    // again, so that the second save meets no refusal.
    oneCheckedItem();
    // Names the stored draft as the report the second save is for.
    e->m_id = id;
    // Adds the note without going through the dialog; the result tells whether it was accepted.
    ASSERT_TRUE(e->takeReportNote("Checked twice"));
    e->onSaveDraft();
    ASSERT_TRUE(toastShows(S::kReportSavedText));
    // The first save already wrote one such row, so the second has to update it. A count of 2
    // would mean that it had inserted another.
    EXPECT_EQ(sqlValue("select count(*) from t_report_additional_info where inspectionid = '" + id + "'"), "1");
    EXPECT_NE(sqlValue("select info from t_report_additional_info where inspectionid = '" + id + "'").find("Checked twice"),
              std::string::npos);
    ASSERT_TRUE(waitForScene("SceneIndex"));
}
