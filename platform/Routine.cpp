// The routine scheduler: the wait each routine is in, resuming it in its phase of the frame,
// and stopping it safely even while its own frame, or a nested routine's, is on the stack.
#include "platform/Routine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/RoutineScheduler.h"

namespace platform {

// A handle with no state behind it reads as Refused, so callers need no null check before asking.
RoutineStatus RoutineHandle::status() const { return state_ ? state_->status : RoutineStatus::Refused; }

void RoutineHandle::stop() {
    VI_ASSERT_MAIN_THREAD();
    // The state is tested for a scheduler as well, because refused() hands out records that never
    // get one; stopping such a handle does nothing.
    if (state_ && state_->scheduler) state_->scheduler->stop(state_);
}

RoutineHandle& RoutineHandle::exemptFromIdle() {
    VI_ASSERT_MAIN_THREAD();
    if (state_ && state_->scheduler) state_->scheduler->exemptFromIdle(*state_);
    return *this;
}

namespace detail {

void waitNextFrame(RoutineState& s) { s.scheduler->waitNextFrame(s); }
void waitEndOfFrame(RoutineState& s) { s.scheduler->waitEndOfFrame(s); }
void waitNextFixedTick(RoutineState& s) { s.scheduler->waitNextFixedTick(s); }
void waitGameSeconds(RoutineState& s, double seconds) { s.scheduler->waitGameSeconds(s, seconds); }
bool waitCondition(RoutineState& s, std::function<bool()>& c) { return s.scheduler->waitCondition(s, c); }

std::shared_ptr<RoutineState> startNested(RoutineState& parent, Routine child) {
    // end() clears the owner, and without one the child could not be listed anywhere, so its frame
    // never runs. Otherwise the child joins the parent's owner and takes over the parent's current
    // idle setting.
    if (!parent.owner) return RoutineScheduler::refused();
    return parent.scheduler->start(*parent.owner, std::move(child), parent.countsForIdle);
}

bool waitRoutine(RoutineState& s, const std::shared_ptr<RoutineState>& other, bool nested) {
    return s.scheduler->waitRoutine(s, other, nested);
}

bool endedNormally(const std::shared_ptr<RoutineState>& s) { return s && s->status == RoutineStatus::Finished; }
// Null and Refused count as ended here, though endedNormally() is false for both, so waiting on
// either goes straight on instead of suspending forever.
bool hasEnded(const std::shared_ptr<RoutineState>& s) { return !s || s->status != RoutineStatus::Running; }

// --- scheduler

std::shared_ptr<RoutineState> RoutineScheduler::refused() {
    auto s = std::make_shared<RoutineState>();
    s->status = RoutineStatus::Refused;
    return s;
}

std::shared_ptr<RoutineState> RoutineScheduler::shared(RoutineState& s) { return s.shared_from_this(); }

// Runs the routine at once, up to its first wait, before returning. One that never waits is
// therefore already Finished, or Failed, in the returned state, and has left the owner's list
// again.
std::shared_ptr<RoutineState> RoutineScheduler::start(Component& owner, Routine routine, bool countsForIdle) {
    auto s = std::make_shared<RoutineState>();
    s->scheduler = this;
    s->owner = &owner;
    s->frame = routine.release();
    // The frame's promise must point at its state before the first resume, as the routine can ask
    // for a wait straight away.
    s->frame.promise().state = s.get();
    s->countsForIdle = countsForIdle;
    // Listing and counting come before resume(), because end() may run inside it and undoes both:
    // the idle count then goes 0, 1, 0 rather than below zero.
    owner.routines_.push_back(s);
    if (countsForIdle) ++countedRunning_;
    resume(s);
    return s;
}

void RoutineScheduler::exemptFromIdle(RoutineState& s) {
    // Takes the routine out of the count once only: with the flag cleared, neither a second call
    // nor end() subtracts it again.
    if (s.countsForIdle && s.status == RoutineStatus::Running) --countedRunning_;
    s.countsForIdle = false;
    // The child it already waits on is part of the same work; later children start exempt.
    if (s.awaited && s.awaitedNested) exemptFromIdle(*s.awaited);
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& s) {
    // An ended routine may still sit in a queue or a waiter list, and end() has emptied its frame,
    // so it is passed over here.
    if (s->status != RoutineStatus::Running || !s->frame) return;
    if (s->stopRequested) {
        end(s, RoutineStatus::Stopped);
        return;
    }
    // The old wait is cleared before the frame runs, since the frame sets its next one from inside
    // resume().
    s->wait = WaitKind::None;
    s->condition = nullptr;
    // While this is set, stop() only records a request, so a routine that stops itself does not
    // destroy the frame it is running in.
    s->executing = true;
    s->frame.resume();
    s->executing = false;
    if (s->frame.done()) {
        // The error is read while the frame still exists, as end() destroys the promise along with
        // it. A frame that ran to its end counts as Finished or Failed even if a stop was
        // requested meanwhile.
        if (auto error = s->frame.promise().error) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            engineLog(LogType::Exception, "A routine of node '" + (s->owner ? s->owner->node().path() : std::string()) +
                                              "' ended with an exception: " + what);
            end(s, RoutineStatus::Failed);
        } else {
            end(s, RoutineStatus::Finished);
        }
    } else if (s->stopRequested) {
        // The frame is now suspended, so the stop put off during its run can be carried out. Any
        // wait it has just queued is dropped later by the status check in the phase loops.
        end(s, RoutineStatus::Stopped);
    }
}

void RoutineScheduler::stop(const std::shared_ptr<RoutineState>& s) {
    if (s->status != RoutineStatus::Running) return;
    // A nested child goes first: its frame may refer to the parent's.
    if (s->awaited && s->awaitedNested) stop(s->awaited);
    // The child is looked at again because the stop above may have ended it, which also clears
    // awaited. If it is still Running, its own frame is on the stack; once it ends, end() finds
    // this routine among its waiters with stopRequested set and ends it too.
    if (s->executing || (s->awaited && s->awaitedNested && s->awaited->status == RoutineStatus::Running)) {
        // Its frame is on the stack (or a nested child's frame is, which may refer to it):
        // destroy it once control is back here.
        s->stopRequested = true;
        return;
    }
    end(s, RoutineStatus::Stopped);
}

void RoutineScheduler::end(const std::shared_ptr<RoutineState>& s, RoutineStatus status) {
    if (s->status != RoutineStatus::Running) return;
    // The status changes before anything is torn down, so a stop() or end() reached from
    // destructors in the frame returns at once.
    s->status = status;
    if (s->countsForIdle) --countedRunning_;
    if (s->frame) {
        // The handle is emptied before destroy(), so nothing reached from the frame's destructors
        // can resume or destroy it a second time.
        auto frame = std::exchange(s->frame, {});
        frame.destroy();
    }
    if (Component* owner = std::exchange(s->owner, nullptr)) {
        auto& list = owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), s), list.end());
    }
    s->condition = nullptr;
    s->awaited.reset();
    s->wait = WaitKind::None;

    // From here on only locals are used, not s: stop() may have passed the parent's own awaited
    // pointer, which the resets below empty.
    auto waiters = std::move(s->waiters);
    s->waiters.clear();
    for (auto& w : waiters) {
        auto waiter = w.lock();
        // Waiters are held weakly, and one may have ended or moved on to another wait; only those
        // still waiting for a routine are woken.
        if (!waiter || waiter->status != RoutineStatus::Running || waiter->wait != WaitKind::Routine) continue;
        if (waiter->stopRequested) {
            end(waiter, RoutineStatus::Stopped);
        } else if (status == RoutineStatus::Stopped) {
            // Stops arrive from anywhere (a destroy, a deactivation); the waiter goes on at the
            // next routines phase rather than inside that code.
            waiter->wait = WaitKind::Ready;
            waiter->awaited.reset();
            frameQueue_.push_back(waiter);
        } else {
            // After a normal end or a failure the waiter continues right here, inside end(), so a
            // chain of nested routines can unwind within one phase.
            waiter->awaited.reset();
            resume(waiter);
        }
    }
}

void RoutineScheduler::enqueue(std::vector<std::shared_ptr<RoutineState>>& queue, RoutineState& s) {
    queue.push_back(shared(s));
}

void RoutineScheduler::waitNextFrame(RoutineState& s) {
    s.wait = WaitKind::NextFrame;
    // Counting from the current frame keeps a wait made in frame 10 from being met before frame
    // 11, even if the routines phase of frame 10 is still to come.
    s.readyFrame = engine_.time().frame() + 1;
    enqueue(frameQueue_, s);
}

void RoutineScheduler::waitGameSeconds(RoutineState& s, double seconds) {
    s.wait = WaitKind::GameSeconds;
    s.readyFrame = engine_.time().frame() + 1;
    // Negative, infinite and NaN times become zero, which still waits for the next frame. For 0.25
    // s at game time 1,000,000,000 ns the target is 1,250,000,000 ns.
    const double clamped = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    s.targetNanos = engine_.time().gameNanos() + static_cast<int64_t>(std::llround(clamped * 1e9));
    enqueue(frameQueue_, s);
}

bool RoutineScheduler::waitCondition(RoutineState& s, std::function<bool()>& condition) {
    // A condition that is empty or already true needs no wait: false tells the caller to go on
    // without suspending, and the condition is left unmoved.
    if (!condition || condition()) return false;
    s.wait = WaitKind::Condition;
    s.readyFrame = engine_.time().frame() + 1;
    s.condition = std::move(condition);
    enqueue(frameQueue_, s);
    return true;
}

void RoutineScheduler::waitEndOfFrame(RoutineState& s) {
    s.wait = WaitKind::EndOfFrame;
    const bool inEnd = engine_.phase() == FramePhase::EndOfFrame;
    // Asked for earlier in frame 10, the wait ends in frame 10. Asked for during the end-of-frame
    // phase it ends in frame 11, so a routine looping on this wait runs once per frame.
    s.readyFrame = engine_.time().frame() + (inEnd ? 1 : 0);
    // Between frames the current number belongs to the frame already done, so the wait is for the
    // next one.
    if (engine_.phase() == FramePhase::BetweenFrames) s.readyFrame = engine_.time().frame() + 1;
    enqueue(endOfFrameQueue_, s);
}

void RoutineScheduler::waitNextFixedTick(RoutineState& s) {
    s.wait = WaitKind::FixedTick;
    s.readyTick = engine_.time().fixedTicks() + 1;
    enqueue(fixedQueue_, s);
}

bool RoutineScheduler::waitRoutine(RoutineState& s, const std::shared_ptr<RoutineState>& other, bool nested) {
    if (hasEnded(other)) return false;
    if (other.get() == &s) return false;  // waiting for itself would never end
    s.wait = WaitKind::Routine;
    s.awaited = other;
    s.awaitedNested = nested;
    // No queue holds this routine while it waits; the other's end() is what wakes it, through this
    // entry.
    other->waiters.push_back(shared(s));
    return true;
}

void RoutineScheduler::runFramePhase() {
    const int64_t frame = engine_.time().frame();
    const int64_t now = engine_.time().gameNanos();
    // The queue is emptied first because resumed routines add new waits to it while the loop runs;
    // those are not looked at until the next run of this phase.
    auto batch = std::move(frameQueue_);
    frameQueue_.clear();
    std::vector<std::shared_ptr<RoutineState>> keep;
    for (auto& s : batch) {
        if (s->status != RoutineStatus::Running) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::NextFrame: ready = frame >= s->readyFrame; break;
            case WaitKind::GameSeconds: ready = frame >= s->readyFrame && now >= s->targetNanos; break;
            case WaitKind::Ready: ready = true; break;
            case WaitKind::Condition:
                // Before its ready frame the condition is not called at all. If it throws, the
                // routine ends as Failed and its waiters go on, while the rest of the batch still
                // runs.
                if (frame >= s->readyFrame) {
                    try {
                        ready = s->condition();
                    } catch (const std::exception& e) {
                        engineLog(LogType::Exception, std::string("A routine's wait condition failed: ") + e.what());
                        end(s, RoutineStatus::Failed);
                        continue;
                    }
                }
                break;
            default: continue;  // no longer waiting here
        }
        if (ready) resume(s);
        else keep.push_back(s);
    }
    // Routines still waiting stay ahead of those queued during the loop, so the order of waiting
    // is kept.
    keep.insert(keep.end(), frameQueue_.begin(), frameQueue_.end());
    frameQueue_ = std::move(keep);
}

void RoutineScheduler::runFixedTick() {
    const int64_t tick = engine_.time().fixedTicks();
    auto batch = std::move(fixedQueue_);
    fixedQueue_.clear();
    std::vector<std::shared_ptr<RoutineState>> keep;
    for (auto& s : batch) {
        // Entries for routines that have ended or now wait for something else are dropped here,
        // not kept.
        if (s->status != RoutineStatus::Running || s->wait != WaitKind::FixedTick) continue;
        // A wait made during tick 5 is ready at tick 6. A routine that waits again when resumed
        // goes into the emptied queue, so it runs at most once per tick.
        if (tick >= s->readyTick) resume(s);
        else keep.push_back(s);
    }
    keep.insert(keep.end(), fixedQueue_.begin(), fixedQueue_.end());
    fixedQueue_ = std::move(keep);
}

void RoutineScheduler::runEndOfFrame() {
    const int64_t frame = engine_.time().frame();
    auto batch = std::move(endOfFrameQueue_);
    endOfFrameQueue_.clear();
    std::vector<std::shared_ptr<RoutineState>> keep;
    for (auto& s : batch) {
        if (s->status != RoutineStatus::Running || s->wait != WaitKind::EndOfFrame) continue;
        // Waits made during this phase carry the next frame's number and land in the live queue,
        // so they are merged below and not resumed in this pass.
        if (frame >= s->readyFrame) resume(s);
        else keep.push_back(s);
    }
    keep.insert(keep.end(), endOfFrameQueue_.begin(), endOfFrameQueue_.end());
    endOfFrameQueue_ = std::move(keep);
}

}  // namespace detail
}  // namespace platform
