// Pictures of the item defect panel for people: the Major tab with a defect list, a repaired
// sub-code with its badge, and a new note with a photo.
#include "fleet-server/Documents.h"
#include "panels/item/ItemDetailFixture.h"
#include "platform/scenario/Scenario.h"
#include "widgets/PhotoFiles.h"

// Each test brings the panel into one state and has shoot() save a picture of it. No picture is
// compared with an earlier one, so how the panel looks is left to the person viewing it.
class ItemDetailScreens : public ItemDetailFixture {
protected:
    void SetUp() override {
        ItemDetailFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openOn(101));
    }
    // Runs a two-line script: three frames to let the panel draw, then the screenshot, with the
    // file name taken relative to the screens directory.
    void shoot(const std::string& file) {
        platform::scenario::Hooks none;
        platform::scenario::Runner runner(step(), none);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        const platform::scenario::Result r = runner.runText("frames 3\nscreenshot " + file + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }
};

TEST_F(ItemDetailScreens, MajorTabWithADefectList) {
    auto data = state(1, "11|1|0|20240301080000;13|1|1|20240301080000");
    placeRow(data);
    ASSERT_TRUE(open(data));
    settle();
    shoot("item-panel-major.png");
}

// 142 is loaded as repaired and 141 is answered with "No issue" here, so the picture holds both
// kinds of repaired row.
TEST_F(ItemDetailScreens, ARepairedSubcode) {
    auto data = state(14, "141|1|0|20240301080000;142|1|1|20240301080000",
                      "141|0|0|driver1|20240301080000;142|1|1|mechanic2|20240302080000");
    placeRow(data);
    ASSERT_TRUE(open(data));
    select({141});
    panel->RepaireSelectInDefectList();
    step().frames(3);
    ASSERT_TRUE(answerBox("No issue"));
    settle();
    shoot("item-panel-repaired.png");
}

TEST_F(ItemDetailScreens, ANewNoteWithAPhoto) {
    auto data = state(1);
    placeRow(data);
    ASSERT_TRUE(open(data));
    const std::string jpeg = fleet::makeJpegPhoto(640, 480, 7);
    // StorePhoto() takes bytes, hence the copy from the string. An empty result would open the
    // note without a photo, so the test stops there.
    const std::string photo = PhotoFiles::StorePhoto(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
    ASSERT_FALSE(photo.empty());
    panel->AddNote(photo);
    settle();
    ui().type("NoteNameInput", "Air leak at the left brake chamber, audible with the engine off.");
    settle();
    shoot("item-panel-new-note.png");
}
