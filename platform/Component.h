#pragma once
#include <memory>
#include <vector>

#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace platform {

namespace ui {
class ContentSizeFitter;
class LayoutElement;
class LayoutGroup;
class LayoutSource;
}  // namespace ui

// Base of everything that runs on a node. Subclasses override the lifecycle steps they need;
// the frame loop calls them (see FramePhase in Engine.h for when):
//
//   awake()          once, when the node is first active in the hierarchy (fields from the
//                    template are set by then; the constructor sees no node yet)
//   onEnable()       each time it becomes enabled on an active node
//   start()          once, before its first fixed tick or update
//   fixedTick()      every fixed tick (0.02 s of game time)
//   update()         every frame
//   lateUpdate()     every frame, after all updates and routines
//   immediatePass()  every frame, after drawing (immediate-mode labels and buttons)
//   onDisable()      when it stops being enabled on an active node, and before onDestroy()
//   onDestroy()      once, when it or its node is destroyed (only if awake() ran)
//
// An exception that leaves one of these is logged to the engine log; the loop goes on.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& node() const { return *node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, awake and on a node that is active in the hierarchy: the state in which the
    // frame loop calls it.
    bool activeAndEnabled() const { return live_; }

    // Starts a routine owned by this component. It runs at once up to its first wait and then
    // as the frame loop resumes it. It ends, without running further, when this component or
    // its node is destroyed or the node is deactivated (disabling only the component does not
    // end it). On a component whose node is inactive or destroyed nothing of the routine runs:
    // the refusal is written to the engine console and the handle reports Refused.
    RoutineHandle startRoutine(Routine routine);
    void stopAllRoutines();
    std::size_t runningRoutineCount() const { return routines_.size(); }

    // Removes the component at the end of the frame, or at once.
    void destroy();
    void destroyNow();

    template <class T>
    T* getComponent() const {
        return node_->getComponent<T>();
    }

    // What the component is to layout, answered without a cast: layout asks it of every
    // component of every element it visits.
    virtual const ui::LayoutSource* asLayoutSource() const { return nullptr; }
    virtual ui::LayoutGroup* asLayoutGroup() { return nullptr; }
    virtual ui::ContentSizeFitter* asSizeFitter() { return nullptr; }
    virtual const ui::LayoutElement* asLayoutElement() const { return nullptr; }

protected:
    // A value that layout reads changed (see Node::markLayoutChanged).
    void layoutChanged(Node::LayoutChange change = Node::LayoutChange::Placed) {
        if (node_) node_->markLayoutChanged(change);
    }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class Node;
    friend class Engine;
    friend class detail::RoutineScheduler;
    friend class detail::TemplateBuilder;

    // The frame steps. A subclass overrides the ones it has (its override may be public,
    // protected or private); these empty versions are private, so no override calls them, and
    // reaching one tells the engine that the component's class has no such step: its
    // components are left out of that step from then on.
    virtual void fixedTick();
    virtual void update();
    virtual void lateUpdate();
    virtual void immediatePass();
    // The frame steps the class of this component was found to lack (bits of FrameStep).
    unsigned missingSteps() const;
    void learnMissing(unsigned step);

    void activate();          // awake if due, then refresh
    void refreshLive();       // onEnable/onDisable on a change of activeAndEnabled
    bool canRun() const;      // awake, enabled and node active, not being destroyed

    Node* node_ = nullptr;
    mutable unsigned* classMissing_ = nullptr;  // the class's entry, looked up on first use
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyQueued_ = false;
    bool dying_ = false;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

}  // namespace platform
