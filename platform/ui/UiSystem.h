#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Signal.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class Canvas;
class EventSystem;
class Graphic;
class Input;
class Overlay;
class ScrollView;

// One graphic in drawing order: the renderer draws these front to back of the list, hit testing
// walks it backwards.
struct DrawItem {
    Graphic* graphic = nullptr;
    int sortingOrder = 0;
    bool clipped = false;
    Rect clip;  // screen rectangle of the masks above it, when clipped
};

// The canvas UI of one engine: input, events, the overlay, and the frame hooks that run them.
// Made on first use (by the first UI component that wakes, or by any of the calls below) and
// kept for the engine's life.
//
//   input phase   injected input becomes UI events (Input, EventSystem)
//   layout phase  layout groups and size fitters where something changed in an active tree,
//                 then scroll views settle (clamping, inertia)
//   draw phase    the overlay forgets last frame's commands
//   after the immediate pass  unclaimed overlay presses are dropped
class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& of(Engine& engine) { return engine.extension<UiSystem>(); }
    static UiSystem& current() { return of(Engine::current()); }

    Engine& engine() const { return engine_; }
    Input& input() { return *input_; }
    EventSystem& events() { return *events_; }
    Overlay& overlay() { return *overlay_; }

    // Every graphic of every active canvas, in drawing order: canvases by sorting order (a
    // nested canvas that overrides sorting starts a batch of its own), within a canvas in tree
    // order, so later siblings are drawn over earlier ones.
    std::vector<DrawItem> drawList() const;
    // The topmost raycast target under a screen point: its node, or null.
    Node* raycast(Vec2 screenPoint) const;
    // Every raycast target under the point, topmost first.
    std::vector<Node*> raycastAll(Vec2 screenPoint) const;
    std::vector<Canvas*> rootCanvases() const;

    // Scroll views register themselves while they are live.
    void addScrollView(ScrollView& view);
    void removeScrollView(ScrollView& view);

private:
    void layoutPhase();

    Engine& engine_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Overlay> overlay_;
    std::vector<Weak<ScrollView>> scrollViews_;
    std::vector<ScopedConnection> hooks_;
    // What the trees are laid out for: a change of the screen's size or of the text metric
    // starts a new epoch, and a tree laid out in an earlier one is laid out whole.
    int screenWidth_ = -1;
    int screenHeight_ = -1;
    std::uint64_t metric_ = 0;
    std::uint64_t epoch_ = 0;
};

inline UiSystem& uiSystem() { return UiSystem::current(); }
Input& input();
EventSystem& eventSystem();
Overlay& overlay();

}  // namespace platform::ui
