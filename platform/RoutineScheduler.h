#pragma once
// The frame loop's side of routines. Private to the platform layer.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Routine.h"

namespace platform {
class Component;
class Engine;

namespace detail {

enum class WaitKind { None, NextFrame, GameSeconds, Condition, Ready, EndOfFrame, FixedTick, Routine };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;  // set while running
    Routine::Handle frame;
    RoutineStatus status = RoutineStatus::Running;
    bool executing = false;
    bool stopRequested = false;
    bool countsForIdle = true;

    WaitKind wait = WaitKind::None;
    int64_t readyFrame = 0;
    int64_t readyTick = 0;
    int64_t targetNanos = 0;
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> awaited;
    bool awaitedNested = false;
    std::vector<std::weak_ptr<RoutineState>> waiters;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}

    // countsForIdle false: exempt from "run until idle" from its first step (a nested child of
    // an exempt routine is part of that background work).
    std::shared_ptr<RoutineState> start(Component& owner, Routine routine, bool countsForIdle = true);
    static std::shared_ptr<RoutineState> refused();
    void stop(const std::shared_ptr<RoutineState>& s);

    // Called by the frame loop.
    void runFramePhase();
    void runFixedTick();
    void runEndOfFrame();
    bool busy() const { return countedRunning_ > 0; }
    void exemptFromIdle(RoutineState& s);

    // Called by the awaitables.
    void waitNextFrame(RoutineState& s);
    void waitEndOfFrame(RoutineState& s);
    void waitNextFixedTick(RoutineState& s);
    void waitGameSeconds(RoutineState& s, double seconds);
    bool waitCondition(RoutineState& s, std::function<bool()>& condition);
    bool waitRoutine(RoutineState& s, const std::shared_ptr<RoutineState>& other, bool nested);

private:
    void resume(const std::shared_ptr<RoutineState>& s);
    void end(const std::shared_ptr<RoutineState>& s, RoutineStatus status);
    std::shared_ptr<RoutineState> shared(RoutineState& s);
    void enqueue(std::vector<std::shared_ptr<RoutineState>>& queue, RoutineState& s);

    Engine& engine_;
    std::vector<std::shared_ptr<RoutineState>> frameQueue_;
    std::vector<std::shared_ptr<RoutineState>> endOfFrameQueue_;
    std::vector<std::shared_ptr<RoutineState>> fixedQueue_;
    int countedRunning_ = 0;
};

}  // namespace detail
}  // namespace platform
