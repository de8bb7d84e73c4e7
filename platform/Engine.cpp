// The frame loop: phases, fixed ticks, the destroys and the scene load at the end of the frame;
// and the roots of the tree, which the scene loads replace.
#include "platform/Engine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/RoutineScheduler.h"
#include "platform/Templates.h"
#include "platform/Tween.h"
#include "platform/WorkerPool.h"

namespace platform {
namespace {
// Drives a tree of nodes and their components through one frame after another on the main thread.
// runFrame() advances the clocks and then runs the phases in a fixed order, calling components
// from per-step lists that are rebuilt only after the tree has changed. Destroyed nodes and
// components leave the tree at once but are parked in the dead lists, so raw pointers still in use
// during the frame stay readable. endOfFrame() carries out queued destroys, then a requested scene
// load, and frees the parked objects last.
Engine* currentEngine = nullptr;

// The private steps are named as member pointers inside Engine, a friend of Component, so this
// free function needs no access of its own. The handler reads the component's node for the log, so
// that node must still exist when a step throws.
void guarded(Component& c, void (Component::*step)(), const char* what) {
    try {
        (c.*step)();
    } catch (const std::exception& e) {
        engineLog(LogType::Exception, std::string(what) + " of a component on '" + c.node().path() + "' failed: " + e.what());
    }
}
}  // namespace

const char* framePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::BetweenFrames: return "between frames";
        case FramePhase::Input: return "input";
        case FramePhase::FixedTicks: return "fixed ticks";
        case FramePhase::Updates: return "updates";
        case FramePhase::Routines: return "routines";
        case FramePhase::LateUpdates: return "late updates";
        case FramePhase::Layout: return "layout";
        case FramePhase::Draw: return "draw";
        case FramePhase::ImmediatePass: return "immediate pass";
        case FramePhase::EndOfFrame: return "end of frame";
    }
    return "?";
}

// Reads the clock at each call, so unlike the frame's delta it moves on within a frame.
double Time::realtime() const {
    const int64_t now = static_cast<int64_t>(std::llround(clock().realtimeSeconds() * 1e9));
    return (now - startRealNanos_) / 1e9;
}

Engine::Engine()
    : scheduler_(std::make_unique<detail::RoutineScheduler>(*this)), tweens_(std::make_unique<detail::TweenSystem>()) {
    VI_ASSERT_MAIN_THREAD();
    if (currentEngine) engineLog(LogType::Warning, "A second engine was made; the newest one is the current engine");
    currentEngine = this;
    restartClock();
}

// Teardown comes first, while the scheduler and tweens still exist and engine() still resolves for
// onDestroy() callbacks. If a newer engine has become current, destroying this one leaves it so.
Engine::~Engine() {
    VI_ASSERT_MAIN_THREAD();
    teardown();
    busyChecks_.clear();
    extensions_.clear();
    if (currentEngine == this) currentEngine = nullptr;
}

// Ends the process when there is no engine; ask exists() first where that can happen.
Engine& Engine::current() {
    if (!currentEngine) {
        engineLog(LogType::Assert, "No engine exists");
        std::terminate();
    }
    return *currentEngine;
}

bool Engine::exists() { return currentEngine != nullptr; }

Engine& engine() { return Engine::current(); }

int64_t Engine::clockNanos() const { return static_cast<int64_t>(std::llround(clock().realtimeSeconds() * 1e9)); }

// Gives both stamps the same reading: realtime restarts from zero and the next frame measures its
// delta from here. Game time is left as it is.
void Engine::restartClock() {
    time_.startRealNanos_ = clockNanos();
    time_.lastRealNanos_ = time_.startRealNanos_;
}

// The fallback to 60 also keeps zero out of the division in run().
void Engine::setTargetFrameRate(int fps) { targetFps_ = fps > 0 ? fps : 60; }

// --- tree

std::unique_ptr<Node> Engine::makeDetached(std::string name) {
    return std::unique_ptr<Node>(new Node(*this, std::move(name)));
}

Node& Engine::newNode(std::string name, Node* parent) { return adopt(makeDetached(std::move(name)), parent); }

// A parent that belongs to another engine or is no longer alive is ignored, and the node becomes a
// scene root. The node is linked before it is activated, so callbacks run by the activation find
// it in its place in the tree.
Node& Engine::adopt(std::unique_ptr<Node> node, Node* parent) {
    VI_ASSERT_MAIN_THREAD();
    Node& ref = *node;
    if (parent && (parent->engine_ != this || !parent->alive())) parent = nullptr;
    ref.parent_ = parent;
    if (parent) parent->children_.push_back(std::move(node));
    else sceneRoots_.push_back(std::move(node));
    stepListsChanged(&ref);
    ref.markLayoutChanged(Node::LayoutChange::Whole);
    if (ref.activeInHierarchy()) ref.activationChanged(true);
    return ref;
}

std::vector<Node*> Engine::roots() const {
    std::vector<Node*> out;
    for (const auto& n : persistentRoots_) out.push_back(n.get());
    for (const auto& n : sceneRoots_) out.push_back(n.get());
    return out;
}

// Persistent roots are listed before scene roots, so a persistent one wins when both have the
// name.
Node* Engine::findRoot(const std::string& name) const {
    for (Node* n : roots())
        if (n->name() == name && n->alive()) return n;
    return nullptr;
}

void Engine::noteStartPending(Component& c) { pendingStarts_.emplace_back(&c); }

void Engine::queueDestroy(Node& node) { destroyNodes_.emplace_back(&node); }
void Engine::queueDestroy(Component& c) { destroyComponents_.emplace_back(&c); }

namespace {
// Lists a parent before its children, the order in which destroyNodeNow() runs callbacks.
void collectSubtree(Node& n, std::vector<Node*>& out) {
    out.push_back(&n);
    for (Node* c : n.children()) collectSubtree(*c, out);
}
}  // namespace

// The dying_ test ends a repeated call, including one made from a callback of the same destroy.
// The whole subtree is marked before any callback runs, so each callback already finds all of it
// dying.
void Engine::destroyNodeNow(Node& node) {
    if (node.dying_) return;
    stepListsChanged(node.parent_);
    std::vector<Node*> subtree;
    collectSubtree(node, subtree);
    for (Node* n : subtree) n->dying_ = true;
    // Last callbacks: every disable first, then every destroy, parents before children.
    for (Node* n : subtree)
        for (auto& c : n->components_) {
            c->dying_ = true;
            if (c->live_) {
                // Cleared before the callback, so activeAndEnabled() is already false inside
                // onDisable().
                c->live_ = false;
                guarded(*c, &Component::onDisable, "onDisable()");
            }
        }
    for (Node* n : subtree)
        for (auto& c : n->components_) {
            c->stopAllRoutines();
            if (c->awoken_) guarded(*c, &Component::onDestroy, "onDestroy()");
        }
    // Children added by those callbacks go with the node; make sure they are marked too.
    subtree.clear();
    // This second walk runs no onDisable() or onDestroy(); it marks, stops routines and tweens,
    // and ends the life of each object.
    collectSubtree(node, subtree);
    for (Node* n : subtree) {
        n->dying_ = true;
        for (auto& c : n->components_) {
            c->dying_ = true;
            c->stopAllRoutines();
            c->endLife();
        }
        tweens_->killFor(*n);
        n->endLife();
    }
    if (node.parent_) node.parent_->markLayoutChanged();
    auto& list = node.siblings();
    // Searched only now, because the callbacks may have changed the list of siblings. The owning
    // pointer moves to deadNodes_, which keeps the memory until the end of the frame.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &node; });
    if (it != list.end()) {
        deadNodes_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Engine::destroyComponentNow(Component& c) {
    if (c.dying_) return;
    stepListsChanged(c.node_);
    c.dying_ = true;
    if (c.live_) {
        c.live_ = false;
        guarded(c, &Component::onDisable, "onDisable()");
    }
    c.stopAllRoutines();
    if (c.awoken_) guarded(c, &Component::onDestroy, "onDestroy()");
    // Ends whatever routine is still registered once onDestroy() has returned.
    c.stopAllRoutines();
    c.endLife();
    c.node_->markLayoutChanged();
    auto& list = c.node_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        deadComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

// --- the frame

namespace {
struct StepEntry {
    void (Component::*call)();
    const char* what;
};
}  // namespace

// Marks the path up to the root, because collectSteps() would otherwise skip an ancestor
// remembered as having no steps. A null node, as when a root is destroyed, only makes the lists
// stale.
void Engine::stepListsChanged(Node* at) {
    stepListsStale_ = true;
    for (Node* n = at; n; n = n->parent_) n->stepDirty_ = true;
}

void Engine::rebuildStepLists() {
    stepListsStale_ = false;
    for (auto& list : stepLists_) list.clear();
    for (auto& r : persistentRoots_) collectSteps(*r);
    for (auto& r : sceneRoots_) collectSteps(*r);
    stepCacheValid_ = true;
}

// Adds the subtree's components to the lists, parents before children, and returns whether it
// added any. A node that added none is remembered as stepless and skipped with its whole subtree
// until it is marked dirty.
bool Engine::collectSteps(Node& n) {
    // An inactive subtree counts as none: activating it marks it and its ancestors again.
    if (!n.activeSelf_ || n.dying_) return false;
    if (stepCacheValid_ && !n.stepDirty_ && n.stepless_) return false;
    bool any = false;
    for (auto& c : n.components_) {
        // A component that has not started is left out; runStarts() makes the lists stale again
        // when it starts.
        if (!c->live_ || !c->started_) continue;
        const unsigned missing = c->missingSteps();
        // Bit i of missing stands for list i: with missing at binary 0101 the component joins
        // lists 1 and 3.
        for (std::size_t i = 0; i < frameStepCount; ++i)
            if (!(missing & (1u << i))) {
                stepLists_[i].push_back(c.get());
                any = true;
            }
    }
    for (auto& ch : n.children_)
        if (collectSteps(*ch)) any = true;
    n.stepDirty_ = false;
    n.stepless_ = !any;
    return any;
}

void Engine::runComponents(FrameStep step) {
    static constexpr std::array<StepEntry, frameStepCount> steps = {{
        {&Component::fixedTick, "fixedTick()"},
        {&Component::update, "update()"},
        {&Component::lateUpdate, "lateUpdate()"},
        {&Component::immediatePass, "immediatePass()"},
    }};
    // The step is a single bit, and the number of zeros below it is the index: 4 gives 2, the
    // lateUpdate() entry. The table, the bits and the lists must keep the same order.
    const std::size_t index = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(step)));
    if (stepListsStale_) rebuildStepLists();
    if (stepLists_[index].empty()) return;
    // A copy: the steps may change the tree, which makes the lists again before the next step.
    const std::vector<Component*> list = stepLists_[index];
    // An earlier component of the list may have disabled or destroyed this one, so its state is
    // tested again just before the call.
    for (Component* c : list)
        if (c->live_ && c->alive()) guarded(*c, steps[index].call, steps[index].what);
}

void Engine::runStarts() {
    // Taken out before the loop, so components noted by a start() go into a fresh list and wait
    // for the next runStarts().
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& w : batch) {
        Component* c = w.get();
        // An entry whose component is gone, already started or not live is dropped and not kept
        // for later.
        if (!c || c->started_ || !c->live_) continue;
        // Set before the call, so a start() that throws is not run again.
        c->started_ = true;
        stepListsChanged(c->node_);
        guarded(*c, &Component::start, "start()");
    }
}

void Engine::runFrame() {
    VI_ASSERT_MAIN_THREAD();
    if (tearingDown_) return;
    const int64_t now = clockNanos();
    // A clock that went backwards counts as no time passed.
    const int64_t real = std::max<int64_t>(0, now - time_.lastRealNanos_);
    time_.lastRealNanos_ = now;
    // After a long stall game time moves by the cap only, which also limits how many fixed ticks
    // the frame has to catch up on.
    time_.deltaNanos_ = std::min<int64_t>(real, static_cast<int64_t>(Time::maxDelta * 1e9));
    time_.gameNanos_ += time_.deltaNanos_;
    ++time_.frame_;

    phase_ = FramePhase::Input;
    hooks_[static_cast<std::size_t>(FramePhase::Input)].emit();

    phase_ = FramePhase::FixedTicks;
    runStarts();
    // With ticks of 20 ms and 50 ms of game time, the first frame ticks at 20 and 40; the
    // remaining 10 ms count towards the next frame. Whole nanoseconds keep rounding errors from
    // adding up.
    while (time_.fixedNanos_ + Time::fixedStepNanos <= time_.gameNanos_) {
        time_.fixedNanos_ += Time::fixedStepNanos;
        ++time_.fixedTicks_;
        time_.inFixedTick_ = true;
        runComponents(FixedTickStep);
        scheduler_->runFixedTick();
        time_.inFixedTick_ = false;
    }

    phase_ = FramePhase::Updates;
    // Run again so that components noted during the fixed ticks start before this frame's updates.
    runStarts();
    // Drained before the updates, so they see the effects of the actions queued so far.
    drainMainThreadQueue();
    runComponents(UpdateStep);
    tweens_->advance(time_.frame_, time_.deltaNanos_);

    phase_ = FramePhase::Routines;
    scheduler_->runFramePhase();

    phase_ = FramePhase::LateUpdates;
    runComponents(LateUpdateStep);

    phase_ = FramePhase::Layout;
    hooks_[static_cast<std::size_t>(FramePhase::Layout)].emit();
    phase_ = FramePhase::Draw;
    hooks_[static_cast<std::size_t>(FramePhase::Draw)].emit();

    phase_ = FramePhase::ImmediatePass;
    runComponents(ImmediatePassStep);
    hooks_[static_cast<std::size_t>(FramePhase::ImmediatePass)].emit();

    phase_ = FramePhase::EndOfFrame;
    endOfFrame();
    phase_ = FramePhase::BetweenFrames;
}

void Engine::endOfFrame() {
    scheduler_->runEndOfFrame();
    // Destroys may ask for more destroys; bounded so a component that destroys something in
    // every onDestroy cannot hold the frame forever.
    for (int round = 0; round < 64 && (!destroyNodes_.empty() || !destroyComponents_.empty()); ++round) {
        // Both queues are moved out, so destroys asked for by callbacks land in fresh ones and are
        // handled in the next round. What is left after 64 rounds stays queued for the next frame.
        auto nodes = std::move(destroyNodes_);
        destroyNodes_.clear();
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& c : comps)
            if (Component* p = c.get()) destroyComponentNow(*p);
        for (auto& n : nodes)
            if (Node* p = n.get()) destroyNodeNow(*p);
    }
    if (sceneRequest_) performSceneLoad();
    application().announceQuitIfAsked();
    // Components are freed before nodes, so a parked component's node still exists when the
    // component is deleted.
    deadComponents_.clear();
    deadNodes_.clear();
}

bool Engine::idle() const {
    // Workers before the queue: a worker posts its result before it counts as done, so once
    // the pool reads idle every result is already in the queue.
    if (scheduler_->busy() || tweens_->busy() || !workers().idle() || pendingMainThreadActions() != 0 ||
        !destroyNodes_.empty() || !destroyComponents_.empty() || sceneRequest_)
        return false;
    for (const auto& busy : busyChecks_)
        if (busy()) return false;
    return true;
}

int Engine::run() {
    using namespace std::chrono;
    auto next = steady_clock::now();
    while (!application().quitAnnounced()) {
        runFrame();
        // The target time advances by one period, not from the moment of waking, so oversleeping
        // does not add up: at 60 fps the period is 16,666,666 ns. A lag of up to 250 ms is made up
        // by frames that do not sleep.
        next += nanoseconds(1'000'000'000LL / targetFps_);
        const auto now = steady_clock::now();
        if (next < now - milliseconds(250)) next = now;  // fell far behind: do not race to catch up
        std::this_thread::sleep_until(next);
    }
    return 0;
}

// --- scenes

void Engine::loadScene(const std::string& name, std::function<void(bool)> loaded) {
    VI_ASSERT_MAIN_THREAD();
    // The load itself waits for endOfFrame(), so a later request in the same frame replaces this
    // one, whose callback then hears false.
    if (sceneRequest_ && sceneRequest_->loaded) {
        auto superseded = std::move(sceneRequest_->loaded);
        sceneRequest_.reset();
        superseded(false);
    }
    sceneRequest_ = std::make_unique<SceneRequest>(SceneRequest{name, std::move(loaded)});
}

void Engine::performSceneLoad() {
    auto request = std::move(sceneRequest_);
    std::string error;
    // The new scene is built detached before the old one is touched, so a failed build leaves the
    // current scene running. Persistent roots are not replaced.
    auto built = buildTemplate("Scenes/" + request->name, error);
    if (!built) {
        engineLog(LogType::Error, "Scene '" + request->name + "' could not be loaded: " + error);
        if (request->loaded) request->loaded(false);
        return;
    }
    // Copy: destroying roots edits the list.
    std::vector<Node*> old;
    for (auto& r : sceneRoots_) old.push_back(r.get());
    for (Node* r : old) destroyNodeNow(*r);
    // Set before adopt(), so components activated there already read the new scene's name and no
    // longer find the old roots.
    sceneName_ = request->name;
    adopt(std::move(built), nullptr);
    if (request->loaded) request->loaded(true);
    sceneLoaded_.emit(sceneName_);
}

void Engine::teardown() {
    tearingDown_ = true;
    std::vector<Node*> all;
    for (auto& r : sceneRoots_) all.push_back(r.get());
    for (auto& r : persistentRoots_) all.push_back(r.get());
    for (Node* r : all) destroyNodeNow(*r);
    // Callbacks may have made new roots, so up to eight more rounds destroy those as well; roots
    // left after that are freed below without callbacks.
    for (int round = 0; round < 8 && !(sceneRoots_.empty() && persistentRoots_.empty()); ++round) {
        all.clear();
        for (auto& r : sceneRoots_) all.push_back(r.get());
        for (auto& r : persistentRoots_) all.push_back(r.get());
        for (Node* r : all) destroyNodeNow(*r);
    }
    tweens_->clear();
    sceneRequest_.reset();
    deadComponents_.clear();
    deadNodes_.clear();
    sceneRoots_.clear();
    persistentRoots_.clear();
}

}  // namespace platform
