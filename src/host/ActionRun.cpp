/*
 * Keeps the current run per thread and lets a guard tell whether its own run is the current one.
 */
#include "host/ActionRun.h"

namespace {

// The main thread's current run; a worker never has one.
thread_local ActionRun currentRun;

}  // namespace

ActionRun ActionRun::current() { return currentRun; }

// Saves the old token while installing the new one, so nested scopes unwind in reverse order.
ActionRun::Scope::Scope(ActionRun run) : previous_(std::exchange(currentRun.token_, std::move(run.token_))) {}

ActionRun::Scope::~Scope() { currentRun.token_ = std::move(previous_); }

// The null test matters: with no run going and none current, both tokens are null and would
// compare equal.
bool ActionGuard::joins() const {
    const std::shared_ptr<const int> running = state_->lock();
    return running && running == currentRun.token_;
}

// The guard keeps just a weak reference, so the returned handle and its copies alone decide how
// long the run lasts.
ActionRun ActionGuard::start() const {
    if (running()) return {};
    auto token = std::make_shared<const int>(0);
    *state_ = token;
    return ActionRun(std::move(token));
}
