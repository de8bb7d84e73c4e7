// The system cursor in a window: a picture with its hot spot becomes the window's colour
// cursor, no picture the default one, and closing the window leaves the default. Skipped
// without a display, unless VI_REQUIRE_DISPLAY is set (the CTest run under Xvfb sets it).
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "RenderTestSupport.h"
#include "platform/SystemCursor.h"
#include "platform/render/Window.h"
#include "platform/ui/Texture.h"

using namespace render_testing;

namespace {

struct WindowCursor : RenderFixture {
    std::unique_ptr<platform::render::Window> window;

    void SetUp() override {
        platform::resetCursor();
        std::string error;
        window = platform::render::Window::open("vehicle-inspection test", 400, 300, &error);
        if (!window) {
            const char* required = std::getenv("VI_REQUIRE_DISPLAY");
            if (required && *required) FAIL() << "the window did not open: " << error;
            GTEST_SKIP() << "no window: " << error;
        }
        window->attach(engine);
        step.frames(1);
    }
    void TearDown() override {
        window.reset();
        platform::resetCursor();
    }
    static std::shared_ptr<platform::ui::Sprite> hand(int size) {
        auto texture = std::make_shared<platform::ui::Texture>(size, size, platform::ui::Color32{255, 255, 255, 255});
        return platform::ui::Sprite::fromTexture(texture);
    }
};

TEST_F(WindowCursor, APictureBecomesTheWindowsCursorAndNoPictureTheDefault) {
    ASSERT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    platform::setCursor(hand(16), {8, 9});
    SDL_Cursor* shown = SDL_GetCursor();
    EXPECT_NE(shown, SDL_GetDefaultCursor());
    // A hot spot beyond the picture (the small hand's) still gives the picture.
    platform::setCursor(hand(8), {12, 12});
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    EXPECT_EQ(platform::currentCursor().hotSpot, (platform::Vec2{12, 12})) << "recorded as given";
    platform::setCursor(nullptr, {0, 0});
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    platform::setCursor(std::make_shared<platform::ui::Sprite>(), {0, 0});
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor()) << "a picture without pixels";

    platform::setCursor(hand(16), {8, 9});
    window.reset();
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    platform::setCursor(hand(16), {8, 9});  // recorded only, with no window
    EXPECT_EQ(platform::cursorChanges(), 6);
}

}  // namespace
