#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class Component;

namespace detail {
struct RoutineState;
class RoutineScheduler;
class TemplateBuilder;
}

// A routine: a C++20 coroutine that a component starts and the frame loop resumes. Write one
// as a member function (or a free function taking its inputs by value) returning Routine:
//
//     platform::Routine SceneIndex::fillRows() {
//         for (int i = 0; i < rows; ++i) { addRow(i); co_await platform::nextFrame(); }
//     }
//     ... startRoutine(fillRows());
//
// Nothing of the body runs until the component starts it; then it runs at once up to its first
// wait. A Routine that is never started is discarded with its frame. Do not write a routine as
// a capturing lambda that is called in place: the captures live in the lambda object, which is
// gone before the routine resumes; wrap such a lambda in routineOf() instead.
class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::exception_ptr error;
        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    explicit operator bool() const { return static_cast<bool>(h_); }

    // Hands the frame over to whoever runs it.
    Handle release() { return std::exchange(h_, {}); }

    // Inside another routine, `co_await child()` starts the child on the same component and
    // waits for it to end; the result is true when it ran to its end.
    struct Awaiter;
    Awaiter operator co_await() && noexcept;

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

enum class RoutineStatus {
    Running,
    Finished,  // ran to its end
    Stopped,   // its owner was destroyed or deactivated, or it was stopped
    Failed,    // an exception left its body (logged to the engine log)
    Refused,   // could not start: the owner was inactive or destroyed (see Component::startRoutine)
};

// A started routine, as seen by the code that started it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}

    RoutineStatus status() const;
    bool running() const { return status() == RoutineStatus::Running; }
    bool finished() const { return status() == RoutineStatus::Finished; }
    bool refused() const { return status() == RoutineStatus::Refused; }
    // Ends the routine at its current wait (or at its next one, when it is the one running).
    void stop();
    // "Run until idle" ignores this routine: for work that lasts the whole session (a periodic
    // probe), which would otherwise keep the app from ever being idle.
    RoutineHandle& exemptFromIdle();

    // Inside a routine, `co_await handle` waits until that routine ends, however it ends; the
    // result is true when it ran to its end.
    struct Awaiter;
    Awaiter operator co_await() const noexcept;

private:
    std::shared_ptr<detail::RoutineState> state_;
};

namespace detail {
// The scheduler's side of the awaitables below.
void waitNextFrame(RoutineState& self);
void waitEndOfFrame(RoutineState& self);
void waitNextFixedTick(RoutineState& self);
void waitGameSeconds(RoutineState& self, double seconds);
bool waitCondition(RoutineState& self, std::function<bool()>& condition);  // false: already true
std::shared_ptr<RoutineState> startNested(RoutineState& parent, Routine child);
bool waitRoutine(RoutineState& self, const std::shared_ptr<RoutineState>& other, bool nested);
bool endedNormally(const std::shared_ptr<RoutineState>& s);
bool hasEnded(const std::shared_ptr<RoutineState>& s);
}  // namespace detail

// Waits until the routines phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitNextFrame(*h.promise().state); }
    void await_resume() const noexcept {}
};
// Waits until the end of the current frame, after it has been drawn; from the end-of-frame
// phase itself, until the end of the next frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitEndOfFrame(*h.promise().state); }
    void await_resume() const noexcept {}
};
// Waits until the next fixed tick has run (never the tick that is running now).
struct NextFixedTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitNextFixedTick(*h.promise().state); }
    void await_resume() const noexcept {}
};
// Waits this many seconds of game time, and at least until the next frame.
struct GameSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitGameSeconds(*h.promise().state, seconds); }
    void await_resume() const noexcept {}
};
// Goes on at once when the condition already holds; otherwise tests it once a frame, in the
// routines phase, and goes on in the first frame in which it holds.
struct Condition {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) { return detail::waitCondition(*h.promise().state, condition); }
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline EndOfFrame endOfFrame() { return {}; }
inline NextFixedTick nextFixedTick() { return {}; }
inline GameSeconds seconds(double s) { return {s}; }
inline Condition until(std::function<bool()> condition) { return {std::move(condition)}; }

struct Routine::Awaiter {
    Routine child;
    std::shared_ptr<detail::RoutineState> started;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Routine::Handle h) {
        started = detail::startNested(*h.promise().state, std::move(child));
        return detail::waitRoutine(*h.promise().state, started, true);
    }
    bool await_resume() const { return detail::endedNormally(started); }
};
inline Routine::Awaiter Routine::operator co_await() && noexcept { return Awaiter{std::move(*this), {}}; }

struct RoutineHandle::Awaiter {
    std::shared_ptr<detail::RoutineState> other;
    bool await_ready() const noexcept { return detail::hasEnded(other); }
    bool await_suspend(Routine::Handle h) { return detail::waitRoutine(*h.promise().state, other, false); }
    bool await_resume() const { return detail::endedNormally(other); }
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const noexcept { return Awaiter{state_}; }

namespace detail {
template <class F>
Routine routineOfImpl(F body) {
    co_await body();
}
}  // namespace detail

// Turns a callable that returns a Routine (typically a capturing lambda) into a routine that
// keeps the callable, and so its captures, alive for as long as it runs.
template <class F>
Routine routineOf(F body) {
    return detail::routineOfImpl<F>(std::move(body));
}

}  // namespace platform
