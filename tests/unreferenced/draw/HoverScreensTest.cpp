// The probe screen of the pointer-feedback components, played by
// tests/scenarios/unreferenced/hover.txt; it saves the tooltip over the line tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScriptPlay.h"
#include "DrawTestSupport.h"
#include "platform/Templates.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

// Shows the system cursor: its state as text and its picture.
class HoverProbe : public Component {
public:
    ui::Text* CursorState = nullptr;
    ui::Image* CursorPicture = nullptr;

    // Registering the two fields by name lets a scene description fill them in. It has to happen
    // before a script builds the screen, so SetUp calls it.
    static void Register() {
        registerComponent<HoverProbe>("HoverProbe")
            .field("CursorState", &HoverProbe::CursorState)
            .field("CursorPicture", &HoverProbe::CursorPicture);
    }

protected:
    void update() override {
        // The type needs its namespace here, because inside the class the plain name CursorState
        // means the text field.
        const platform::CursorState& cursor = currentCursor();
        const bool hand = cursor.picture != nullptr;
        // Both pointers must be set before the first update, since neither is checked. A hot spot
        // of (12, 12) reads "Cursor: hand, hot spot 12, 12"; fractions are cut off.
        CursorState->setText(hand ? "Cursor: hand, hot spot " + std::to_string(static_cast<int>(cursor.hotSpot.x)) + ", " +
                                        std::to_string(static_cast<int>(cursor.hotSpot.y))
                                  : "Cursor: default");
        CursorPicture->setSprite(cursor.picture);
        // Without a picture the image is made transparent, so that it does not show as a plain
        // white box.
        CursorPicture->setColor(hand ? ui::Color{1, 1, 1, 1} : ui::Color::clear());
    }
};

// Pictures from the probe's fixtures, else from the app's resources (the cursors).
std::shared_ptr<ui::Sprite> probePicture(const std::string& resourcePath) {
    for (const std::string& root : {std::string(VI_TEST_SOURCE_DIR) + "/tests/unreferenced/draw/fixtures",
                                   std::string(VI_TEST_SOURCE_DIR) + "/resources"}) {
        const std::string file = root + "/" + resourcePath + ".png";
        if (!std::filesystem::is_regular_file(file)) continue;
        // A file that cannot be read as a texture is passed over too, and the next root is tried.
        if (auto texture = render::loadTextureFile(file)) {
            auto s = ui::Sprite::fromTexture(std::move(texture));
            s->name = resourcePath;
            return s;
        }
    }
    // The result is never null: an unknown path gives a sprite with its name and no texture.
    auto s = std::make_shared<ui::Sprite>();
    s->name = resourcePath;
    return s;
}

struct HoverScreens : draw_testing::DrawFixture {
    void SetUp() override {
        // The base set-up comes first, since the lines below change settings on top of it.
        DrawFixture::SetUp();
        HoverProbe::Register();
        setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/unreferenced/draw/fixtures");
        screen().setSize(540, 960);
    }
    scenario::Result play(const std::string& script) {
        return script_play::play(step, "unreferenced/" + script, {}, [] { ui::setSpriteLoader(probePicture); });
    }
};

TEST_F(HoverScreens, HoverFeedbackTheHandCursorAndTheTooltip) {
    const scenario::Result r = play("hover.txt");
    EXPECT_TRUE(r.ok) << r.report();
}

}  // namespace
