// Pictures of the saves for people: the question about the PDF after a completed report was
// synchronised.
#include "platform/scenario/Scenario.h"
#include "scenes/report_editor/SaveFixture.h"

class SaveScreens : public SaveFixture {
protected:
    void shoot(const std::string& file) {
        platform::scenario::Hooks none;
        platform::scenario::Runner runner(step(), none);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        const platform::scenario::Result r = runner.runText("frames 3\nscreenshot " + file + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }

    // A checklist of three power-unit items, the last one left unchecked unless allChecked.
    void checklist(bool allChecked) {
        clearGrid();
        readyToSave();
        const char* names[] = {"Brakes", "Lights", "Tyres"};
        for (int i = 0; i < 3; ++i) {
            inspectionobjectEx2 obj = item(11 + i);
            obj.name = names[i];
            e->_tractorTruckList.push_back(obj);
            addRow(obj, 0, Row().checked(allChecked || i < 2));
        }
        e->m_tractoritem_count = 3;
        e->checkDefectAll();
    }
};

TEST_F(SaveScreens, PdfQuestionAfterCompleting) {
    checklist(true);
    scrollTo("ItemsDivContainer");
    e->OnSaveComplated();
    ASSERT_TRUE(runUntil([this] { return boxMessage() == SceneEditInspectionReport::kPdfQuestion && spinnerCount() == 0; },
                         std::chrono::seconds(30)));
    step().frames(30);
    shoot("report-save-pdf-question.png");
    ASSERT_TRUE(answerBox("Cancel"));
    ASSERT_TRUE(waitForScene("SceneIndex"));
}
