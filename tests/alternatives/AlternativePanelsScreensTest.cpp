// The spare panels' scripts (tests/scenarios/alternatives/), played on the probe laid over the
// report editor on the demo driver's draft, with the pictures they save for people.
#include <fstream>
#include <sstream>

#include "AlternativesProbe.h"
#include "fleet-server/Documents.h"
#include "host/Picture.h"
#include "platform/scenario/Scenario.h"
#include "scenes/report_editor/EditorFixture.h"

class AlternativePanelsScreens : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Install copies the probe's template into resources(), so the fixture has to be set up
        // first.
        AlternativesProbe::Install(resources());
        fakes_.permissions->granted.insert(platform::kCameraPermission);
        const std::string jpeg = fleet::makeJpegPhoto(640, 480, 9);
        // The 1 x 1 texture is only a start for LoadImage to fill from the JPEG, which gives the
        // fake back camera a real picture to photograph.
        auto picture = std::make_shared<platform::ui::Texture>(1, 1);
        PictureCodec::LoadImage(*picture, std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
        fakes_.camera->deviceList = {{"back", false, 0, false, picture}};
    }
    void TearDown() override {
        // Both are static members and outlive the test, so they are emptied here as well as in
        // Install.
        AlternativesProbe::accepted.clear();
        AlternativesProbe::pickerList.reset();
        EditorFixture::TearDown();
    }

    // The editor on the demo driver's draft of T-101, with the probe over it.
    AlternativesProbe* openProbe() {
        // A null result means that signing in, opening the editor or placing the probe failed; the
        // tests assert on it before they play a script. An empty draft id is recorded as a failure
        // but does not end the opening.
        if (!signedInDirectly()) return nullptr;
        const std::string draft = sqlValue("select inspectionid from inspection_report where vehicleid = 101 and status = 1");
        EXPECT_FALSE(draft.empty()) << "the demo fleet's draft";
        if (!openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", draft}})) return nullptr;
        AlternativesProbe* probe = AlternativesProbe::Place(*editor());
        step().frames(3);
        return probe;
    }

    platform::scenario::Result play(const std::string& name) {
        std::ifstream in(std::string(VI_TEST_SOURCE_DIR) + "/tests/scenarios/alternatives/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        platform::scenario::Hooks hooks;
        // The hooks let the script read the toasts and find message box buttons through
        // ShownDialogs.
        hooks.toasts = [] { return ShownDialogs::Toasts(); };
        hooks.messageBoxButton = [](const std::string& title, std::string& found) {
            return ShownDialogs::MessageBoxButton(title, found);
        };
        platform::scenario::Runner runner(step(), hooks);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        return runner.runText(text.str());
    }
};

TEST_F(AlternativePanelsScreens, SubCodePicker) {
    ASSERT_NE(openProbe(), nullptr);
    const auto result = play("subcode-dialog.txt");
    EXPECT_TRUE(result.ok) << result.report();
    ASSERT_NE(AlternativesProbe::pickerList, nullptr);
    // The probe and the dialog were given the same shared list, so what the dialog removes is seen
    // here.
    EXPECT_TRUE(AlternativesProbe::pickerList->empty()) << "OK empties the caller's list";
}

TEST_F(AlternativePanelsScreens, ThirdCameraPanel) {
    ASSERT_NE(openProbe(), nullptr);
    const auto result = play("camera-view-3.txt");
    EXPECT_TRUE(result.ok) << result.report();
    ASSERT_EQ(AlternativesProbe::accepted.size(), 1u);
    std::error_code ec;
    // With an error code, exists answers false on a file system error where it would otherwise
    // throw.
    EXPECT_TRUE(std::filesystem::exists(FileTool::getAttachmentsPath() + AlternativesProbe::accepted[0].name, ec));
}

TEST_F(AlternativePanelsScreens, SecondItemPanel) {
    ASSERT_NE(openProbe(), nullptr);
    const auto result = play("item-panel-1.txt");
    EXPECT_TRUE(result.ok) << result.report();
    // Item 1 is the probe's pickerItem; itemRow adds such a row to the editor when it has none.
    InspectionItem* row = editor()->getInspectionItem(0, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->_data, nullptr);
    const std::string defects = row->_data->defectmm.getDsubcodemm();
    // A row placed by the probe starts with 13|0|1| and 14|0|1|, so the 1 expected in the second
    // place comes from what the script did in the panel.
    EXPECT_NE(defects.find("13|1|1|"), std::string::npos) << defects;
    EXPECT_NE(defects.find("14|1|1|"), std::string::npos) << defects;
    EXPECT_NE(row->_data->repairmm.getRsubcodemm().find("14|1|1|driver1|"), std::string::npos);
    EXPECT_TRUE(row->_data->CheckD);
}
