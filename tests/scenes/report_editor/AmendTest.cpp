// The amend save of a completed report (mode 2): the count before the notes, the nothing-changed
// stop, a report note as a change of its own, added and trailer-only items as new rows, the
// trailers of mode 2 only, and the synchronisation and Back that follow.
#include <functional>

#include "scenes/report_editor/SaveFixture.h"

namespace {

using S = SceneEditInspectionReport;

}  // namespace

// Each test opens a stored report through amend(), puts its own rows into the emptied grid, calls
// onSave() and then reads the outcome from the toast, the active scene and the phone's database;
// two tests also ask the server's model.
class AmendTest : public SaveFixture {
protected:
    // The demo fleet's completed Scan report of T-102 by driver1 (no item rows, no trailers),
    // and its completed checklist report of T-101 with trailer TR-501.
    std::string paper() { return sqlValue("select inspectionid from inspection_report where vehicleid = 102"); }
    // T-101 can have more than one report, so unit, trailer, driver and status together pick the
    // completed one.
    std::string lamp() {
        return sqlValue("select inspectionid from inspection_report where vehicleid = 101 and trailer1id = 201 and "
                        "driver = 'driver1' and status = 2");
    }

    // A fatal assertion in here only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. An empty id is refused before anything is
    // opened.
    void amend(const std::string& id, int vehicleid) {
        ASSERT_FALSE(id.empty());
        // From the main menu, so that Back leads there.
        if (activeScene() != "SceneIndex") {
            ASSERT_TRUE(openScene("SceneIndex"));
        }
        ASSERT_NO_FATAL_FAILURE(openStoredReport(id, vehicleid, 2));
        clearGrid();
    }

    std::string history(const std::string& id) {
        return sqlValue("select change_his from inspection_report where inspectionid = '" + id + "'");
    }
    std::string info(const std::string& id) {
        return sqlValue("select info from t_report_additional_info where inspectionid = '" + id + "'");
    }
};

TEST_F(AmendTest, BothRulesFailingShowTheCountFirst) {
    ASSERT_NO_FATAL_FAILURE(amend(lamp(), 101));
    const std::string before = history(e->m_id);
    // Two items are expected and one row follows, so the count rule fails. That row is also
    // defective without a note, so both rules are broken and the toast tells which one is tested
    // first.
    e->m_tractoritem_count = 2;
    addRow(item(9013), 0, Row().defective("5|1|0|driver1|20240101000000"));
    e->onSave();
    ASSERT_TRUE(toastShows(S::kCheckAllText));
    // The first toast has to be gone before the second save, so that the next check reads the
    // answer to that save.
    ASSERT_TRUE(waitForNoToast());
    EXPECT_EQ(spinnerCount(), 0);
    // The count met, the defect still lacks its note.
    addRow(item(9014), 0, Row().checked());
    e->onSave();
    ASSERT_TRUE(toastShows(S::kNotesMissingText));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(activeScene(), "SceneEditReport");
    // Neither refused save may leave a trace: the history equals the copy taken before the first
    // attempt and the editor stays open.
    EXPECT_EQ(history(e->m_id), before);
    EXPECT_EQ(spinnerCount(), 0);
}

TEST_F(AmendTest, AScanReportWithNothingNewGoesBackWithoutStoring) {
    const std::string id = paper();
    ASSERT_NO_FATAL_FAILURE(amend(id, 102));
    const std::string before = history(id);
    // Compared with the count after the save instead of with zero, so posts made before this point
    // do not matter.
    const std::size_t uploads = model().posts("postsynchrodata").size();
    e->onSave();
    ASSERT_TRUE(toastShows(S::kNothingChangedText));
    // Shown on the screen the editor went back to.
    ASSERT_TRUE(waitForScene("SceneIndex"));
    EXPECT_EQ(toast(), S::kNothingChangedText);
    EXPECT_EQ(history(id), before);
    EXPECT_EQ(model().posts("postsynchrodata").size(), uploads);
}

TEST_F(AmendTest, AReportNoteAloneIsStoredAndSynchronised) {
    struct Case {
        const char* what;
        bool syncFails;
        std::string toast;
    };
    for (const Case& c : {Case{"synchronised", false, S::kSaveSuccessText},
                          Case{"the sync fails", true, "Save success,Synchronization failed due to network issues."}}) {
        SCOPED_TRACE(c.what);
        const std::string id = paper();
        ASSERT_NO_FATAL_FAILURE(amend(id, 102));
        // Both cases amend the same report, so the text carries the case's name. Otherwise the
        // note that the first case brought to the server would satisfy the search in the second.
        const std::string note = std::string("Tyres rotated, ") + c.what;
        ASSERT_TRUE(e->takeReportNote(note));
        // Scripted only once the report is open, so the fault meets the requests that come after
        // the save starts.
        if (c.syncFails) server().faults().script("getsyncdate", fleet::Fault::httpStatus(500));
        e->onSave();
        ASSERT_TRUE(toastShows(c.toast, std::chrono::seconds(60)));
        ASSERT_TRUE(waitForScene("SceneIndex"));
        EXPECT_EQ(toast(), c.toast);
        EXPECT_NE(info(id).find(note), std::string::npos);
        EXPECT_NE(history(id).find("Updated at"), std::string::npos);
        bool onServer = false;
        // The whole row is searched as text, so the check does not depend on the column that holds
        // the note.
        for (const auto& row : model().rowsWhere("t_report_additional_info", "inspectionid", id))
            if (row.dump().find(note) != std::string::npos) onServer = true;
        // A failed synchronisation does not undo the save: the note is in the phone's database in
        // both cases, on the server only in the first.
        EXPECT_EQ(onServer, !c.syncFails);
        server().faults().clear();
    }
}

TEST_F(AmendTest, AddedAndTrailerOnlyItemsAreStoredAsNewRowsBesideTheStoredOnes) {
    const std::string id = lamp();
    ASSERT_NO_FATAL_FAILURE(amend(id, 101));
    // Taken before the save, since the new rows must come on top of these. Three grid rows are
    // added below, but two of them show item 31, so the expected total is stored + 2, not stored +
    // 3.
    const int stored = std::stoi(
        sqlValue("select count(*) from inspection_object where delete_dt is null and inspectionid = '" + id + "'"));
    const inspectionobjectEx2 added = item(21, 0, "10020");
    const inspectionobjectEx2 extra = item(31, 1, "obj-31");
    e->_tempInsepectionItems = {added};
    e->_trailer1InspectionItemList = {extra};
    addRow(added, 0, Row().defective("5|1|0|driver1|20240101000000"));
    addRow(extra, 3, Row().checked());
    addRow(extra, 1, Row().checked());
    // The pending note knows its item only by the id 21. The save has to tie it to the key of the
    // new row, which the join at the end of the test proves.
    e->_tempInsepectionNotes.push_back(pendingNote(21, "Added and broken"));
    e->onSave();
    ASSERT_TRUE(toastShows(S::kSaveSuccessText, std::chrono::seconds(60)));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sqlValue("select count(*) from inspection_object where delete_dt is null and inspectionid = '" + id + "'"),
              std::to_string(stored + 2));
    for (int itemid : {21, 31}) {
        SCOPED_TRACE(itemid);
        const std::string row = sqlValue("select inspobjectid from inspection_object where delete_dt is null and "
                                         "inspectionid = '" + id + "' and itemid = " + std::to_string(itemid));
        EXPECT_FALSE(row.empty());
        EXPECT_NE(row, "-1");
        // 10020 is the id the added item carried in memory; the stored row must have received a
        // key of its own.
        EXPECT_NE(row, "10020");
    }
    EXPECT_EQ(sqlValue("select n.notes from inspection_notes n join inspection_object o on o.inspobjectid = "
                       "n.inspobjectid where o.inspectionid = '" + id + "' and o.itemid = 21"),
              "Added and broken");
}

TEST_F(AmendTest, ATrailerSetWhileAmendingReachesTheSaveInAmendModeOnly) {
    const std::string id = paper();
    struct Case {
        int mode;
        const char* trailerAfter;
    };
    // Mode 0 runs first because both cases use the same report: once mode 2 has stored trailer
    // 202, the -1 expected for mode 0 could no longer be told from a leftover.
    for (const Case& c : {Case{0, "-1"}, Case{2, "202"}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ASSERT_NO_FATAL_FAILURE(amend(id, 102));
        // The report is opened in mode 2 both times and the mode is changed afterwards, so the two
        // runs differ only in what the save sees.
        e->m_isreadonly = c.mode;
        setTrailer(1, 202, "TRL-7502");
        // The note gives both runs something to store, so the save succeeds with or without the
        // trailer.
        ASSERT_TRUE(e->takeReportNote("With a trailer"));
        e->onSave();
        ASSERT_TRUE(toastShows(S::kSaveSuccessText, std::chrono::seconds(60)));
        ASSERT_TRUE(waitForIdle());
        // A null trailer reads as -1 here, so one expected text covers both ways of having none.
        EXPECT_EQ(sqlValue("select ifnull(trailer1id, -1) from inspection_report where inspectionid = '" + id + "'"),
                  c.trailerAfter);
    }
}

TEST_F(AmendTest, AFailedSaveKeepsTheEditorAndItsChanges) {
    ASSERT_NO_FATAL_FAILURE(amend(paper(), 102));
    // The report was opened under its real id; swapping the id afterwards is what makes the save
    // fail.
    e->m_id = "4711";
    ASSERT_TRUE(e->takeReportNote("Lost?"));
    e->_tempInsepectionNotes.push_back(pendingNote(11, "Kept"));
    e->onSave();
    ASSERT_TRUE(toastShows(S::kSaveFailureText));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(activeScene(), "SceneEditReport");
    // The pending note and the report note must both survive in memory, so the driver can try
    // again without typing them anew.
    EXPECT_EQ(e->_tempInsepectionNotes.size(), 1u);
    EXPECT_NE(e->reportAdditionalInfo->getNotes().find("Lost?"), std::string::npos);
    EXPECT_EQ(spinnerCount(), 0);
}
