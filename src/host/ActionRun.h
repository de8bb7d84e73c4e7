#pragma once
#include <memory>
#include <utility>

// One run of an action that stores something (a Save, a Complete, a check-out), so that one
// tap stores once. A guard (ActionGuard) hands out at most one run at a time; the run is a
// copyable handle, and the action counts as running while any copy of it lives. The action's
// own steps keep a copy: whatever the action defers through the host's deferral helpers
// (UiTool::RunMethod*, SceneBase::BackPreScence's delayed Back) and a panel's slide-out that
// the action started carry the run of the action that started them, without the action
// passing it on; a callback that goes through something else (the synchronisation's result)
// takes it with ActionRun::carry. When the last copy has gone (the action succeeded, failed or
// its scene went) the guard is free again. VeskTrigger::BindAction puts a button behind a
// guard: while a run of it goes on, the button takes no tap. Main thread only (a copy may be
// dropped on any thread).
class ActionRun {
public:
    ActionRun() = default;
    explicit operator bool() const { return token_ != nullptr; }

    // The run whose action, or a step it deferred, is executing now; empty elsewhere.
    static ActionRun current();

    // Makes a run the current one while it lives (the previous one again afterwards).
    class Scope {
    public:
        explicit Scope(ActionRun run);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<const int> previous_;
    };

    // The function keeping the run current now (an empty one when none is) while it lives,
    // and making it current while it runs.
    template <class F>
    static auto carry(F f) {
        return [run = current(), f = std::move(f)](auto&&... args) -> decltype(auto) {
            Scope scope(run);
            return f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    friend class ActionGuard;
    explicit ActionRun(std::shared_ptr<const int> token) : token_(std::move(token)) {}
    std::shared_ptr<const int> token_;
};

// Hands out one run at a time. Copies share the one state: a scene can give the same guard to
// several buttons (Save draft and Complete), and a handler holding a copy outlives nothing.
class ActionGuard {
public:
    ActionGuard() : state_(std::make_shared<std::weak_ptr<const int>>()) {}
    // A run of the guard's own is going.
    bool running() const { return !state_->expired(); }
    // A new run, or an empty one while a run is going.
    ActionRun start() const;
    // Runs the action inside a new run (current while it runs), or inside the guard's run
    // going on when that is the current one (a step of the same action); false, without
    // running it, while another run of the guard goes on.
    template <class F>
    bool run(F&& action) const {
        if (joins()) {
            std::forward<F>(action)();
            return true;
        }
        const ActionRun started = start();
        if (!started) return false;
        const ActionRun::Scope scope(started);
        std::forward<F>(action)();
        return true;
    }

private:
    // The current run is this guard's.
    bool joins() const;
    std::shared_ptr<std::weak_ptr<const int>> state_;
};
