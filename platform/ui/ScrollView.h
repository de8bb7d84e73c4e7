#pragma once
#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Events.h"

namespace platform::ui {

// A view onto a larger content element, moved by dragging and by the wheel. The content is
// moved by its anchored position inside the viewport (the scroll view's own element when no
// viewport is set), only along the enabled axes. Clamped movement keeps the content's edges
// from coming inside the viewport's; a content smaller than the viewport rests at its top and
// left. With inertia, a released drag runs on and slows down.
//
// The drag handlers are virtual, so a derived view can hand drags on to another view, and
// public, so rows can pass theirs on. They act only while the view is active and enabled, and
// a drag step or end that no begin preceded is ignored. Disabling the view ends its drag.
class ScrollView : public Component, public EventReceiver, public Cloneable {
public:
    enum class Movement { Unrestricted, Clamped };

    Node* content() const { return content_.get(); }
    void setContent(Node* n) { content_ = Weak<Node>(n); }
    Node* viewport() const { return viewport_.get(); }
    void setViewport(Node* n) { viewport_ = Weak<Node>(n); }
    // The viewport, or the view's own element.
    Node& viewNode() const;
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    void setVertical(bool on) { vertical_ = on; }
    Movement movement() const { return movement_; }
    void setMovement(Movement m) { movement_ = m; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    // The share of the speed left after one second.
    float decelerationRate() const { return deceleration_; }
    void setDecelerationRate(float r) { deceleration_ = r; }
    // Layout units per wheel notch.
    float scrollSensitivity() const { return sensitivity_; }
    void setScrollSensitivity(float s) { sensitivity_ = s; }
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }

    // A drag is under way now.
    bool dragging() const { return dragging_; }
    // From the end of the frame in which a drag begins until the end of the frame in which it
    // ends (a drag that begins and ends in one frame never counts).
    bool isScrolling() const;

    // Moves the content (along the enabled axes) so that `child`'s rectangle is inside the
    // viewport, then clamps.
    void bringIntoView(Node& child);

    virtual void onInitializePotentialDrag(EventData& data);
    virtual void onBeginDrag(EventData& data);
    virtual void onDrag(EventData& data);
    virtual void onEndDrag(EventData& data);
    virtual void onScroll(EventData& data);

    // Each frame after the layout phase: clamps a content that is not being dragged and runs
    // the inertia.
    void settle(double deltaSeconds);

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;
    void remapClone(const CloneMap& map) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void copyScrollView(const ScrollView& from);

private:
    Rect viewBounds() const;
    bool contentBounds(Rect& out) const;
    Vec2 calculateOffset(Vec2 delta) const;
    void setContentPosition(Vec2 position);
    int64_t halfFrameNow() const;

    Weak<Node> content_;
    Weak<Node> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    Movement movement_ = Movement::Clamped;
    bool inertia_ = false;
    float deceleration_ = 0.135f;
    float sensitivity_ = 40;
    Vec2 velocity_;
    Vec2 previousPosition_;
    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    int64_t dragBeganAt_ = -1;  // half-frame ticks (see isScrolling)
    int64_t dragEndedAt_ = -1;
};

}  // namespace platform::ui
