#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Signal.h"
#include "platform/render/Renderer.h"

union SDL_Event;

namespace platform {
class Engine;
}

namespace platform::render {

// Whether a display can be opened: an X11 or Wayland display is named in the environment.
bool displayAvailable();

// The desktop window: SDL's video, a renderer on it, and the window's events turned into the
// platform's: pointer, touch, wheel, keys and typed text into ui::input(), its size into
// Screen (no system bars on the desktop, so no safe-area insets), minimising and restoring as
// the app's pause and resume, closing as quit.
class Window {
public:
    // Null with `error` set when there is no display or SDL cannot open one.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *renderer_; }
    SDL_Window* sdlWindow() const { return window_; }

    // Pumps the events in the engine's input phase and draws and shows every frame.
    void attach(Engine& engine);
    // Applies the waiting window events now (the input phase does it every frame).
    void pumpEvents();
    // One event, as the pump applies it (tests feed synthetic ones).
    void handle(const SDL_Event& event);

private:
    Window() = default;
    void updateScreenSize();
    Vec2 toScreen(float windowX, float windowY) const;

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::vector<ScopedConnection> hooks_;
};

}  // namespace platform::render
