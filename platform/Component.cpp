// A component's own side of the lifecycle: enabling, the routines it owns, destruction. The
// frame loop makes the lifecycle calls; this keeps their state straight.
#include "platform/Component.h"

#include <typeindex>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/RoutineScheduler.h"

namespace platform {

Component::~Component() {
    // Normally every routine ended with the destroy sequence; this keeps a scheduler from ever
    // holding a frame whose owner is gone.
    if (!routines_.empty() && node_) stopAllRoutines();
}

namespace {
// Per component class, the frame steps found missing (main thread only; the entries are never
// removed, so a component may keep a pointer to its class's).
unsigned& missingStepsOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, unsigned> known;
    return known[std::type_index(type)];
}
}  // namespace

unsigned Component::missingSteps() const {
    if (!classMissing_) classMissing_ = &missingStepsOf(typeid(*this));
    return *classMissing_;
}

void Component::learnMissing(unsigned step) {
    missingSteps();
    if (*classMissing_ & step) return;
    *classMissing_ |= step;
    // Only takes components out of the lists: the subtrees found without steps stay so.
    if (node_) node_->engine().stepListsChanged();
}

void Component::fixedTick() { learnMissing(Engine::FixedTickStep); }
void Component::update() { learnMissing(Engine::UpdateStep); }
void Component::lateUpdate() { learnMissing(Engine::LateUpdateStep); }
void Component::immediatePass() { learnMissing(Engine::ImmediatePassStep); }

bool Component::canRun() const {
    return awoken_ && enabled_ && !dying_ && alive() && node_ && !node_->dying() && node_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    VI_ASSERT_MAIN_THREAD();
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    refreshLive();
}

void Component::activate() {
    if (dying_ || !node_ || !node_->activeInHierarchy()) return;
    if (!awoken_) {
        awoken_ = true;
        try {
            awake();
        } catch (const std::exception& e) {
            engineLog(LogType::Exception, "awake() of a component on '" + node_->path() + "' failed: " + e.what());
        }
    }
    refreshLive();
}

void Component::refreshLive() {
    const bool want = canRun();
    if (want == live_) return;
    live_ = want;
    node_->engine().stepListsChanged(node_);
    node_->markLayoutChanged();
    try {
        if (want) onEnable();
        else onDisable();
    } catch (const std::exception& e) {
        engineLog(LogType::Exception, std::string(want ? "onEnable()" : "onDisable()") + " of a component on '" +
                                          node_->path() + "' failed: " + e.what());
    }
    if (live_ && !started_) node_->engine().noteStartPending(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    VI_ASSERT_MAIN_THREAD();
    if (!routine) return RoutineHandle(detail::RoutineScheduler::refused());
    if (dying_ || !alive() || !node_ || node_->dying() || !node_->activeInHierarchy()) {
        // The engine refuses routines on inactive owners; like it, we say so on the console
        // only, and the routine's body never runs.
        consoleEcho("Routine couldn't be started because the node '" + (node_ ? node_->path() : std::string("?")) +
                    "' is inactive or destroyed");
        return RoutineHandle(detail::RoutineScheduler::refused());
    }
    return RoutineHandle(node_->engine().scheduler().start(*this, std::move(routine)));
}

void Component::stopAllRoutines() {
    VI_ASSERT_MAIN_THREAD();
    if (routines_.empty()) return;
    auto copy = routines_;
    auto& scheduler = node_->engine().scheduler();
    for (auto& s : copy) scheduler.stop(s);
}

void Component::destroy() {
    VI_ASSERT_MAIN_THREAD();
    if (dying_ || destroyQueued_ || !node_) return;
    destroyQueued_ = true;
    node_->engine().queueDestroy(*this);
}

void Component::destroyNow() {
    VI_ASSERT_MAIN_THREAD();
    if (dying_ || !node_) return;
    node_->engine().destroyComponentNow(*this);
}

}  // namespace platform
