// The desktop window: it opens on a display, draws the tree every frame, and turns window
// events into the platform's input and app state. Skipped without a display, unless
// VI_REQUIRE_DISPLAY is set (the CTest run under Xvfb sets it).
#include <SDL.h>

#include <cstdio>

#include "RenderTestSupport.h"
#include "platform/Templates.h"
#include "platform/render/Window.h"
#include "platform/ui/Input.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"

using namespace render_testing;

namespace {

struct WindowTest : RenderFixture {
    std::unique_ptr<platform::render::Window> window;

    void SetUp() override {
        std::string error;
        window = platform::render::Window::open("vehicle-inspection test", 400, 300, &error);
        if (!window) {
            const char* required = std::getenv("VI_REQUIRE_DISPLAY");
            if (required && *required) FAIL() << "the window did not open: " << error;
            GTEST_SKIP() << "no window: " << error;
        }
        window->attach(engine);
        // The display's own first events (the window mapped, the pointer entering) are taken
        // before a test feeds its own.
        step.frames(3);
    }
    void TearDown() override { window.reset(); }
};

TEST_F(WindowTest, OpensAndAScreenshotShowsTheDrawnTree) {
    EXPECT_EQ(platform::screen().width(), 400);
    EXPECT_EQ(platform::screen().height(), 300);
    ASSERT_NE(platform::instantiate("Ui/Card", nullptr), nullptr);
    const std::string file = (scratch / "window.png").string();
    bool saved = false;
    std::string error;
    window->renderer().requestScreenshot(file, [&](bool ok, const std::string& why) {
        saved = ok;
        error = why;
    });
    step.frames(2);
    ASSERT_TRUE(saved) << error;
    const auto png = platform::render::loadTextureFile(file);
    ASSERT_NE(png, nullptr);
    EXPECT_TRUE(pixelIs(*png, 30, 30, kRed));
    EXPECT_TRUE(pixelIs(*png, 70, 50, kGreen));
    EXPECT_TRUE(pixelIs(*png, 250, 40, kBlue));
    EXPECT_TRUE(pixelIs(*png, 5, 5, kWhite));
}

TEST_F(WindowTest, WindowEventsBecomeInputPauseAndQuit) {
    platform::Node* card = platform::instantiate("Ui/Card", nullptr);
    auto& button = card->find("RedBox")->addComponent<platform::ui::Button>();
    int clicks = 0;
    platform::ScopedConnection c = button.onClick().connect([&] { ++clicks; });

    // Window y runs down: the red box's bottom-left (20, 20) is window (20, 280).
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 260;
    window->handle(e);
    step.frames(1);
    EXPECT_EQ(platform::ui::input().mousePosition(), (platform::Vec2{40, 40}));
    e.type = SDL_MOUSEBUTTONUP;
    window->handle(e);
    step.frames(1);
    EXPECT_EQ(clicks, 1);

    // A finger tap at the same place (SDL gives fingers as fractions of the window).
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 40.f / 400;
    e.tfinger.y = 260.f / 300;
    window->handle(e);
    step.frames(1);
    EXPECT_EQ(platform::ui::input().touchCount(), 1);
    EXPECT_TRUE(platform::ui::input().touchSupported());
    e.type = SDL_FINGERUP;
    window->handle(e);
    step.frames(1);
    EXPECT_EQ(clicks, 2);

    // Typed text and keys reach the input.
    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "ab");
    window->handle(e);
    step.frames(1);
    EXPECT_EQ(platform::ui::input().unclaimedText(), U"ab");
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    window->handle(e);
    step.frames(1);
    EXPECT_TRUE(platform::ui::input().keyWentDown(platform::ui::Key::Escape));

    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    window->handle(e);
    EXPECT_TRUE(platform::application().paused());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    window->handle(e);
    EXPECT_FALSE(platform::application().paused());

    e = {};
    e.type = SDL_QUIT;
    window->handle(e);
    EXPECT_TRUE(platform::application().quitAsked());
}

}  // namespace
