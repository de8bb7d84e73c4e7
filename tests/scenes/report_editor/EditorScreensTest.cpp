// Pictures of the report editor for people: the header of a new report, the Scan type with a
// photo picked from the gallery, and the read-only form of a completed report.
#include "fleet-server/Documents.h"
#include "platform/scenario/Scenario.h"
#include "scenes/report_editor/EditorFixture.h"
#include "widgets/LocalImageView.h"

// Each test signs in, brings the editor into one state and stores a picture of it with shoot().
// The pictures are not compared with anything; the photo test alone also checks the editor's state
// on the way.
class EditorScreens : public EditorFixture {
protected:
    // Runs a two-line scenario: three frames pass so that pending changes are drawn, then the
    // screenshot is taken. The file name is relative to VI_SCREENS_DIR, and a failed script fails
    // the test with the runner's own report.
    void shoot(const std::string& file) {
        platform::scenario::Hooks none;
        platform::scenario::Runner runner(step(), none);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        const platform::scenario::Result r = runner.runText("frames 3\nscreenshot " + file + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }
};

TEST_F(EditorScreens, NewReportHeader) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
    shoot("report-editor-new.png");
}

TEST_F(EditorScreens, ScanTypeWithAGalleryPhoto) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
    const std::string picked = package() + "/../gallery-paper.jpg";
    writeFile(picked, fleet::makeJpegPhoto(640, 900, 5));
    // One queued answer serves the single pick that the camera button starts below.
    fakes_.gallery->answers = std::deque<std::string>{picked};
    scrollTo("TypeToggleGroup");
    ui().setToggle("ScanToggle", true);
    ui().tap("CameraBtn");
    // The picked photo arrives some frames after the tap, so the save button is tapped only once
    // the preview holds its texture.
    ASSERT_TRUE(runUntil([this] { return editor()->LocalImageView->_tempImageTexture2D != nullptr; }, std::chrono::seconds(10)));
    step().frames(30);
    ui().tap("LocalImageView/PreviewFooter/btn_PhotoSave");
    ASSERT_TRUE(runUntil([this] { return editor()->CameraImage->sprite() != nullptr; }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(spinnerCount(), 0);
    const std::string name = editor()->CameraPathInput->text();
    EXPECT_FALSE(name.empty());
    // The field must hold a bare file name, without any directory of the picked file.
    EXPECT_EQ(name.find('/'), std::string::npos);
    step().frames(30);
    scrollTo("CameraPanel");
    shoot("report-editor-scan.png");
}

TEST_F(EditorScreens, ReadOnlyFormOfACompletedReport) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 1}, {"noitem", 1}, {"inspectionid", reportOf(103)}}));
    scrollTo("TripSection");
    shoot("report-editor-form.png");
}
