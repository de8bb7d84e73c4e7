// The desktop window: SDL events become input, screen size, pause and quit.
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiSystem.h"
#include "platform/render/WindowCursor.h"

namespace platform::render {

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

namespace {

// The modes of the window's display, smallest first (SDL lists them largest first), each size
// once at its highest refresh rate.
std::vector<Resolution> displayResolutions(SDL_Window* window) {
    std::vector<Resolution> list;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    for (int i = SDL_GetNumDisplayModes(display) - 1; i >= 0; --i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        const Resolution r{mode.w, mode.h, mode.refresh_rate};
        if (!list.empty() && list.back().width == r.width && list.back().height == r.height)
            list.back().refreshRate = std::max(list.back().refreshRate, r.refreshRate);
        else
            list.push_back(r);
    }
    return list;
}

}  // namespace

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string* error) {
    VI_ASSERT_MAIN_THREAD();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<Window>();
    };
    if (!displayAvailable()) return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        const std::string why = std::string("window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    w->renderer_ = Renderer::forWindow(w->window_);
    if (!w->renderer_) {
        const std::string why = std::string("renderer: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_StartTextInput();
    w->updateScreenSize();
    screen().setSafeArea(0, 0);
    screen().setFullScreen(false);
    screen().setFullScreenMode(FullScreenMode::Windowed);
    screen().setResolutions(displayResolutions(w->window_));
    installWindowCursor();
    return w;
}

Window::~Window() {
    hooks_.clear();
    renderer_.reset();
    if (window_) {
        removeWindowCursor();
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        // SDL's video stays up for the process: quitting it unloads the X11 and D-Bus
        // libraries it opened, and a second window in the same process (tests) would load
        // them again. The system frees them at exit.
    }
}

void Window::attach(Engine& engine) {
    hooks_.clear();
    // Connected before the UI of the engine is made (main attaches before the first frame),
    // so the pump runs ahead of the UI's input hook and a frame applies its own events; if
    // the UI exists already, events wait one frame.
    hooks_.emplace_back(engine.phaseHook(FramePhase::Input).connect([this] { pumpEvents(); }));
    ui::UiSystem::of(engine).input().setTouchSupported(SDL_GetNumTouchDevices() > 0);
    renderer_->attach(engine, true);
}

void Window::updateScreenSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
    if (w > 0 && h > 0) screen().setSize(w, h);
}

Vec2 Window::toScreen(float x, float y) const {
    // Window coordinates are points; the screen is in output pixels (they differ on high-DPI).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = static_cast<float>(screen().width()) / std::max(1, ww);
    const float sy = static_cast<float>(screen().height()) / std::max(1, wh);
    return {x * sx, screen().height() - y * sy};
}

void Window::pumpEvents() {
    VI_ASSERT_MAIN_THREAD();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

namespace {

bool mapKey(SDL_Keycode k, ui::Key& out) {
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = ui::Key::Return; return true;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = ui::Key::Escape; return true;
        case SDLK_BACKSPACE: out = ui::Key::Backspace; return true;
        case SDLK_DELETE: out = ui::Key::Delete; return true;
        case SDLK_TAB: out = ui::Key::Tab; return true;
        case SDLK_LEFT: out = ui::Key::Left; return true;
        case SDLK_RIGHT: out = ui::Key::Right; return true;
        case SDLK_UP: out = ui::Key::Up; return true;
        case SDLK_DOWN: out = ui::Key::Down; return true;
        case SDLK_HOME: out = ui::Key::Home; return true;
        case SDLK_END: out = ui::Key::End; return true;
        default: return false;
    }
}

// SDL finger ids are 64-bit; the input's touch ids are ints.
int touchId(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }

}  // namespace

void Window::handle(const SDL_Event& e) {
    ui::Input& in = ui::input();
    switch (e.type) {
        case SDL_QUIT: application().quit(); break;
        case SDL_APP_WILLENTERBACKGROUND: application().notifyPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: application().notifyPause(false); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateScreenSize();
                    renderer_->invalidate();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!application().paused()) application().notifyPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (application().paused()) application().notifyPause(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE: application().quit(); break;
                // What the window showed is gone: the next frame is drawn even if unchanged.
                case SDL_WINDOWEVENT_EXPOSED: renderer_->invalidate(); break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: renderer_->invalidate(); break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in.pressMouse(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                in.releaseMouse(toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                in.moveMouse(toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            in.scrollWheel(e.wheel.preciseY * flip, e.wheel.preciseX * flip);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            in.setTouchSupported(true);
            const Vec2 p{e.tfinger.x * screen().width(), (1.f - e.tfinger.y) * screen().height()};
            const int id = touchId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) in.touchDown(id, p);
            else if (e.type == SDL_FINGERMOTION) in.touchMove(id, p);
            else in.touchUp(id);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            ui::Key k;
            if (!mapKey(e.key.keysym.sym, k)) break;
            if (e.type == SDL_KEYUP) in.releaseKey(k);
            else if (!e.key.repeat || k == ui::Key::Backspace || k == ui::Key::Left || k == ui::Key::Right) in.pressKey(k);
            break;
        }
        case SDL_TEXTINPUT: in.typeText(e.text.text); break;
        default: break;
    }
}

}  // namespace platform::render
