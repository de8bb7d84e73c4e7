#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Node.h"
#include "platform/Object.h"

namespace platform {

namespace detail {
struct TweenState;
}

// A running animation, as seen by the code that made it.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : state_(std::move(s)) {}

    // Runs when the tween takes its first step (the first frame after it was made).
    Tween& onStart(std::function<void()> callback);
    // Runs when it reaches its end value; not after kill() or the node's destruction.
    Tween& onComplete(std::function<void()> callback);
    // Stops it where it is, without completing.
    void kill();
    // Made and not yet ended (completed or killed).
    bool active() const;
    bool complete() const;

private:
    std::shared_ptr<detail::TweenState> state_;
};

// Moves the node's anchored x to `toX` over `seconds` of game time, easing out (fast start,
// gentle stop: the curve t(2 - t)). The start value is the node's anchored x when the tween
// takes its first step. The tween dies with the node: destroying the node kills it without
// completing.
Tween tweenAnchoredX(Node& node, float toX, double seconds);

namespace detail {

struct TweenState {
    Weak<Node> target;
    float from = 0;
    float to = 0;
    int64_t durationNanos = 0;
    int64_t elapsedNanos = 0;
    int64_t createdFrame = 0;
    bool started = false;
    bool ended = false;
    bool completed = false;
    std::function<void()> onStart;
    std::function<void()> onComplete;
};

class TweenSystem {
public:
    void add(std::shared_ptr<TweenState> t) { tweens_.push_back(std::move(t)); }
    // One step of every tween, in the order they were made, by this frame's game delta.
    void advance(int64_t frame, int64_t deltaNanos);
    void killFor(const Node& node);
    bool busy() const;
    void clear();

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace detail
}  // namespace platform
