#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/Signal.h"

namespace platform {

class Component;
namespace detail {
class RoutineScheduler;
class TweenSystem;
class TemplateBuilder;
}  // namespace detail

// The phases of one frame, in the order they run. This is the one definition of the frame;
// docs/architecture.md ("Platform layer") shows it as a table.
//
//   Input          input hooks (pointer and keyboard events are delivered here)
//   FixedTicks     as many fixed ticks as game time has passed (0.02 s each, so 50 a second;
//                  at 60 frames a second some frames have none). Each tick: fixedTick() of
//                  every component, then the routines waiting for the next fixed tick.
//   Updates        the main-thread dispatcher's queue is drained, then update() of every
//                  component, then the tweens advance.
//   Routines       routines waiting for the next frame, for seconds of game time or for a
//                  condition, in the order in which they began to wait.
//   LateUpdates    lateUpdate() of every component.
//   Layout         layout hooks (the rectangle layer rebuilds what changed).
//   Draw           draw hooks (the renderer; nothing when headless).
//   ImmediatePass  immediatePass() of every component, then the immediate-pass hooks (the
//                  renderer draws what the overlay recorded).
//   EndOfFrame     routines waiting for the end of the frame; then the destroys asked for
//                  during the frame; then a scene load asked for during the frame; then the
//                  quit notification, when the app was asked to quit.
//
// Components start (start()) at the beginning of FixedTicks and again at the beginning of
// Updates, so a component made during a frame's fixed ticks still starts before that frame's
// updates, and one made later starts in the next frame. Components run in tree order: the
// persistent roots first, then the scene's roots, each depth-first, a node's components in
// the order they were added.
enum class FramePhase {
    BetweenFrames,
    Input,
    FixedTicks,
    Updates,
    Routines,
    LateUpdates,
    Layout,
    Draw,
    ImmediatePass,
    EndOfFrame,
};
const char* framePhaseName(FramePhase phase);

// Frame timing. Game time advances by each frame's real duration, cut to at most maxDelta so
// a long stall (the app in the background, a debugger) does not replay minutes of fixed ticks;
// real time does not stop and is not cut.
class Time {
public:
    static constexpr double fixedStep = 0.02;
    static constexpr int64_t fixedStepNanos = 20'000'000;
    static constexpr double maxDelta = 1.0 / 3.0;

    // Seconds of game time at the start of this frame; inside a fixed tick, the tick's time.
    double game() const { return (inFixedTick_ ? fixedNanos_ : gameNanos_) / 1e9; }
    // Game seconds since the previous frame; inside a fixed tick, the fixed step.
    double delta() const { return inFixedTick_ ? fixedStep : deltaNanos_ / 1e9; }
    // Unscaled real seconds since the engine started, read at this moment (not per frame).
    double realtime() const;
    // Number of the current (or last) frame; 0 before the first.
    int64_t frame() const { return frame_; }
    int64_t fixedTicks() const { return fixedTicks_; }

    int64_t gameNanos() const { return gameNanos_; }
    int64_t deltaNanos() const { return deltaNanos_; }

private:
    friend class Engine;
    int64_t startRealNanos_ = 0;
    int64_t lastRealNanos_ = 0;
    int64_t gameNanos_ = 0;
    int64_t deltaNanos_ = 0;
    int64_t fixedNanos_ = 0;
    int64_t frame_ = 0;
    int64_t fixedTicks_ = 0;
    bool inFixedTick_ = false;
};

// The engine: the tree, the scene, the frame loop, routines and tweens. One exists at a time;
// the app's main and each test make one, and scene code reaches it through the free functions
// (createNode, instantiate, loadScene, time, ...) rather than by name.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // Runs one frame at the real time the installed clock reports now.
    void runFrame();
    // Runs frames paced to the target frame rate until the app has quit and its quit
    // notification has gone out. Returns the process exit code.
    int run();
    void setTargetFrameRate(int framesPerSecond);
    int targetFrameRate() const { return targetFps_; }
    // Takes the installed clock's present reading as the start of real time and of the next
    // frame's delta (after a test clock was installed).
    void restartClock();

    const Time& time() const { return time_; }
    FramePhase phase() const { return phase_; }
    // Hooks of the phases that belong to other layers (input, layout, draw, immediate pass).
    Signal<>& phaseHook(FramePhase phase) { return hooks_[static_cast<std::size_t>(phase)]; }

    // Per-engine state of a later layer (the canvas UI keeps its input, events and overlay
    // here): made on first use with this engine, destroyed with it after its tree is gone.
    template <class T>
    T& extension() {
        static const char key = 0;
        for (auto& [k, p] : extensions_)
            if (k == &key) return *static_cast<T*>(p.get());
        auto made = std::make_shared<T>(*this);
        extensions_.emplace_back(&key, made);
        return *made;
    }

    // Nothing pending: no routine (but those exempted), no tween, no queued main-thread
    // action, no worker item, no destroy and no scene load, and nothing a later layer reports
    // as pending (input queued for the next frame).
    bool idle() const;
    // Adds such a report; it is asked on every idle() for the engine's life.
    void addBusyCheck(std::function<bool()> busy) { busyChecks_.push_back(std::move(busy)); }

    // --- scenes
    // Loads the scene "Scenes/<name>" at the end of this frame, replacing the active scene's
    // nodes (persistent ones stay). `loaded` runs when the load is over: true once the new
    // scene is in place and awake, false when its template could not be built (the active
    // scene then stays) or when a later request in the same frame replaced this one.
    void loadScene(const std::string& name, std::function<void(bool loaded)> loaded = {});
    const std::string& activeSceneName() const { return sceneName_; }
    // A load has been asked for and not yet carried out.
    bool sceneLoadPending() const { return sceneRequest_ != nullptr; }
    Signal<const std::string&>& sceneLoaded() { return sceneLoaded_; }

    // The roots: persistent ones first, then the active scene's.
    std::vector<Node*> roots() const;
    Node* findRoot(const std::string& name) const;

    // The routine and tween machinery (opaque outside the platform layer).
    detail::RoutineScheduler& scheduler() { return *scheduler_; }
    detail::TweenSystem& tweens() { return *tweens_; }

private:
    friend class Node;
    friend class Component;
    friend class detail::TemplateBuilder;
    friend Node& createNode(std::string name, Node* parent);

    Node& newNode(std::string name, Node* parent);
    // Puts a detached node (a built template) under parent or among the scene's roots, and
    // wakes what became active.
    Node& adopt(std::unique_ptr<Node> node, Node* parent);
    std::unique_ptr<Node> makeDetached(std::string name);
    void queueDestroy(Node& node);
    void queueDestroy(Component& component);
    void destroyNodeNow(Node& node);
    void destroyComponentNow(Component& component);
    std::vector<std::unique_ptr<Node>>& rootList(bool persistent) {
        return persistent ? persistentRoots_ : sceneRoots_;
    }
    void noteStartPending(Component& component);
    void runStarts();
    // The frame steps of components, as bits (the steps a component class lacks).
    enum FrameStep : unsigned { FixedTickStep = 1, UpdateStep = 2, LateUpdateStep = 4, ImmediatePassStep = 8 };
    static constexpr std::size_t frameStepCount = 4;
    // Something the step lists are made of changed at a node: its activity, its place in the
    // tree, its children or components, a component's being live or started. The node and its
    // ancestors are walked again; subtrees found without any stepping component are skipped
    // until something in them changes. Without a node: the root lists changed, or a step a
    // class was found to lack (which only takes components out).
    void stepListsChanged(Node* at = nullptr);
    void rebuildStepLists();
    // Adds the stepping components of n's subtree to the lists; whether it holds any.
    bool collectSteps(Node& n);
    void runComponents(FrameStep step);
    void endOfFrame();
    void performSceneLoad();
    void teardown();
    int64_t clockNanos() const;

    Time time_;
    FramePhase phase_ = FramePhase::BetweenFrames;
    int targetFps_ = 60;
    std::array<Signal<>, 10> hooks_;
    std::unique_ptr<detail::RoutineScheduler> scheduler_;
    std::unique_ptr<detail::TweenSystem> tweens_;
    std::vector<std::unique_ptr<Node>> persistentRoots_;
    std::vector<std::unique_ptr<Node>> sceneRoots_;
    std::vector<std::unique_ptr<Node>> deadNodes_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<Weak<Node>> destroyNodes_;
    std::vector<Weak<Component>> destroyComponents_;
    std::vector<Weak<Component>> pendingStarts_;
    // Per frame step, the live, started components whose class has that step, in tree order;
    // made again before a step runs when something they are made of changed since.
    std::array<std::vector<Component*>, frameStepCount> stepLists_;
    bool stepListsStale_ = true;
    bool stepCacheValid_ = false;  // the nodes' stepless_ marks were set by a walk
    std::string sceneName_;
    struct SceneRequest {
        std::string name;
        std::function<void(bool)> loaded;
    };
    std::unique_ptr<SceneRequest> sceneRequest_;
    Signal<const std::string&> sceneLoaded_;
    bool tearingDown_ = false;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> extensions_;
    std::vector<std::function<bool()>> busyChecks_;
};

Engine& engine();
inline const Time& time() { return Engine::current().time(); }
inline void loadScene(const std::string& name, std::function<void(bool)> loaded = {}) {
    Engine::current().loadScene(name, std::move(loaded));
}
inline const std::string& activeSceneName() { return Engine::current().activeSceneName(); }

}  // namespace platform
