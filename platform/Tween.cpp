// The sliding panels' motion: eased steps in game time from the frame after the tween is made,
// ending on the target exactly, dying with the node.
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"

namespace platform {

// Stored in the state the handle shares with the TweenSystem, so it must be set before the first
// step: a callback given later is kept but not called. A default-made Tween has no state and
// ignores it.
Tween& Tween::onStart(std::function<void()> callback) {
    if (state_) state_->onStart = std::move(callback);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (state_) state_->onComplete = std::move(callback);
    return *this;
}

void Tween::kill() {
    VI_ASSERT_MAIN_THREAD();
    // Only marks the state, and the next advance() erases it. completed stays false, so the
    // completion callback does not run.
    if (state_) state_->ended = true;
}

bool Tween::active() const { return state_ && !state_->ended; }
bool Tween::complete() const { return state_ && state_->completed; }

Tween tweenAnchoredX(Node& node, float toX, double seconds) {
    VI_ASSERT_MAIN_THREAD();
    auto s = std::make_shared<detail::TweenState>();
    s->target = Weak<Node>(&node);
    s->to = toX;
    // 1.5 seconds becomes 1500000000. Zero, negative, NaN and infinite durations become 0, so the
    // first step lands on the target.
    s->durationNanos = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(std::llround(seconds * 1e9)) : 0;
    s->createdFrame = node.engine().time().frame();
    node.engine().tweens().add(s);
    return Tween(s);
}

namespace detail {
namespace {
void call(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        engineLog(LogType::Exception, std::string("A tween's ") + what + " callback failed: " + e.what());
    }
}
}  // namespace

void TweenSystem::advance(int64_t frame, int64_t deltaNanos) {
    const auto batch = tweens_;  // callbacks may make new tweens; they start next frame
    for (const auto& t : batch) {
        // ended is read here, not when the batch was copied, since a callback earlier in the batch
        // may have killed this tween.
        if (t->ended || frame <= t->createdFrame) continue;
        Node* node = t->target.get();
        if (!node) {
            t->ended = true;
            continue;
        }
        if (!t->started) {
            t->started = true;
            t->from = node->anchoredPosition().x;
            call(t->onStart, "start");
            // The start callback may have killed the tween or destroyed the node, which would
            // leave `node` dangling below.
            if (t->ended || !t->target) continue;
        }
        t->elapsedNanos += deltaNanos;
        Vec2 p = node->anchoredPosition();
        if (t->elapsedNanos >= t->durationNanos) {
            p.x = t->to;
            node->setAnchoredPosition(p);
            // Both flags are set before the callback, so inside it active() is false and
            // complete() is true.
            t->ended = true;
            t->completed = true;
            call(t->onComplete, "complete");
        } else {
            const double u = static_cast<double>(t->elapsedNanos) / static_cast<double>(t->durationNanos);
            // From 0 to 100, a quarter of the time gives 0.4375, so x is 43.75; half gives 75.
            const double eased = u * (2.0 - u);
            p.x = static_cast<float>(t->from + (t->to - t->from) * eased);
            node->setAnchoredPosition(p);
        }
    }
    // Erases from the live list, not the batch, so tweens added by callbacks stay.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->ended; }), tweens_.end());
}

void TweenSystem::killFor(const Node& node) {
    for (auto& t : tweens_)
        if (t->target.get() == &node) t->ended = true;
}

bool TweenSystem::busy() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->ended; });
}

void TweenSystem::clear() {
    // Handles and a running advance() share these states, so they must be marked before the list
    // lets go of them.
    for (auto& t : tweens_) t->ended = true;
    tweens_.clear();
}

}  // namespace detail
}  // namespace platform
