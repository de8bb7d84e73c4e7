/*
 * Makes a list scroll when the drag starts on one of its rows. Refresh binds the row's drag events
 * to this view, and those handlers call onBeginDrag, onDrag and onEndDrag, which run the base
 * view's step and then involve the enclosing view if there is one. Two routines raise and lower
 * IsScrolling at the end of the frame. The edge jumps recompute the scrollable axes first and then
 * move the content. Rows added after start need another Refresh to get their bindings.
 */
#include "host/MyScrollRect.h"

#include <cmath>

#include "host/VeskTrigger.h"
#include "platform/ui/Text.h"  // before Dropdown.h, which needs it complete
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

using platform::Node;
using platform::Vec2;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void MyScrollRect::start() {
    setMovement(Movement::Clamped);
    if (IsSubScroll) {
        // The search starts at the parent element, since one from this node could find this view
        // itself.
        if (Node* above = node().parent()) parentScrollRect = above->getComponentInParent<MyScrollRect>();
        if (parentScrollRect == this) parentScrollRect = nullptr;
    } else {
        // The drag steps test only parentScrollRect, not IsSubScroll, so a pointer left over from
        // the template has to be cleared to switch the hand-over off.
        parentScrollRect = nullptr;
    }
    MainRectTf = &node().rectTransform();
    if (Node* c = content()) c->rectTransform().setAnchoredPosition({0, 0});
    Refresh(true, nullptr);
}

void MyScrollRect::onDestroy() { unBindItemEvents(); }

void MyScrollRect::Refresh(bool stopToChildren, Node* fromTf) {
    Node* from = fromTf ? fromTf : content();
    if (from) {
        // A direct child gets its binding even when it is interactive; only the descent below it
        // stops there.
        for (Node* child : from->children()) {
            _bindItemEvents(child);
            if (!stopToChildren) _bindSubItemEvents(child, false);
        }
    }
    _refreshScrollBar();
}

void MyScrollRect::_refreshScrollBar() {
    const Node* c = content();
    if (!c) return;
    const auto contentSize = c->rectTransform().size();
    const auto viewSize = viewRect().size();
    // The comparison is strict: content 600 high in a view 600 high does not scroll, 601 does.
    // Without content both axes stay as they were.
    setVertical(contentSize.y > viewSize.y);
    setHorizontal(contentSize.x > viewSize.x);
}

void MyScrollRect::unBindItemEvents() {
    if (Node* c = content())
        for (Node* child : c->children()) VeskTrigger::DestoryEvents(child);
}

void MyScrollRect::_bindItemEvents(Node* row) {
    const platform::Weak<MyScrollRect> view = self_;
    VeskTrigger::BindEvent(row, ActionEventType::OnDragBegin, [view](Node*, EventData& data) {
        if (MyScrollRect* v = view.get()) {
            v->startRoutine(v->_startScrolling());
            v->onBeginDrag(data);
        }
    });
    VeskTrigger::BindEvent(row, ActionEventType::OnDraging, [view](Node*, EventData& data) {
        if (MyScrollRect* v = view.get()) v->onDrag(data);
    });
    VeskTrigger::BindEvent(row, ActionEventType::OnDragEnd, [view](Node*, EventData& data) {
        if (MyScrollRect* v = view.get()) {
            v->onEndDrag(data);
            v->startRoutine(v->_stopScrolling());
        }
    });
}

namespace {

// An element with a widget of its own (or a tap binding) handles its insides itself: the drag
// forwarding stops at it.
bool isInteractive(const Node& element) {
    using namespace platform::ui;
    if (element.getComponent<ScrollView>() || element.getComponent<Toggle>() || element.getComponent<Button>() ||
        element.getComponent<InputField>() || element.getComponent<Dropdown>() || element.getComponent<Slider>())
        return true;
    const auto* trigger = element.getComponent<EventTrigger>();
    return trigger && trigger->has(EventKind::Click);
}

}  // namespace

// Binds what lies below the element, never the element itself, which the caller has bound already.
// An interactive child is therefore bound, and the recursion into it returns at once.
void MyScrollRect::_bindSubItemEvents(Node* element, bool stopToChildren) {
    if (!element || isInteractive(*element)) return;
    for (Node* child : element->children()) {
        _bindItemEvents(child);
        if (!stopToChildren) _bindSubItemEvents(child, false);
    }
}

platform::Routine MyScrollRect::_startScrolling() {
    co_await platform::endOfFrame();
    IsScrolling = true;
    // Only the directly enclosing view is marked; a view around that one keeps its flag.
    if (parentScrollRect) parentScrollRect->IsScrolling = true;
}

platform::Routine MyScrollRect::_stopScrolling() {
    // Waiting for the end of the frame keeps the flag up while the other events of the frame that
    // ended the drag are handled, so a tap among them still counts as part of the scroll.
    co_await platform::endOfFrame();
    IsScrolling = false;
    if (parentScrollRect) parentScrollRect->IsScrolling = false;
}

// The event is taken by value because the routine is suspended for a frame, and a reference to the
// caller's event might not live that long.
platform::Routine MyScrollRect::_scrolling(EventData eventData) {
    co_await platform::nextFrame();
    if (!parentScrollRect) co_return;
    if (IsScrolling) {
        startRoutine(_stopScrolling());
        IsScrolling = false;
        onEndDrag(eventData);
    }
    // A view that is already scrolling only needs the next step. One that is not must get a begin
    // step first.
    if (parentScrollRect->IsScrolling) {
        parentScrollRect->onDrag(eventData);
    } else {
        parentScrollRect->startRoutine(parentScrollRect->_startScrolling());
        parentScrollRect->IsScrolling = true;
        parentScrollRect->onBeginDrag(eventData);
    }
}

void MyScrollRect::onBeginDrag(EventData& data) {
    ScrollView::onBeginDrag(data);
    if (!parentScrollRect) return;
    // A horizontal part under a fifth of the vertical one counts as nearly vertical: a delta of
    // (1, 10) goes to the enclosing view since 1 < 2, while (3, 10) stays here. A delta of (0, 0)
    // also stays, because 0 < 0 is false.
    if (std::fabs(data.delta.x) < 0.2f * std::fabs(data.delta.y)) {
        // Nearly vertical: the enclosing list moves, this one sits the gesture out.
        setEnabled(false);
        // An earlier sideways gesture may have left the enclosing view disabled, so it is enabled
        // before it gets the begin step.
        parentScrollRect->setEnabled(true);
        parentScrollRect->onBeginDrag(data);
    } else {
        setEnabled(true);
        parentScrollRect->setEnabled(false);
    }
}

void MyScrollRect::onDrag(EventData& data) {
    ScrollView::onDrag(data);
    if (!parentScrollRect) return;
    parentScrollRect->onDrag(data);
    parentScrollRect->setEnabled(true);
}

void MyScrollRect::onEndDrag(EventData& data) {
    ScrollView::onEndDrag(data);
    // Undoes whatever onBeginDrag switched off, so that this view, and below the enclosing one,
    // are both enabled when the next gesture starts.
    setEnabled(true);
    if (!parentScrollRect) return;
    parentScrollRect->onEndDrag(data);
    parentScrollRect->setEnabled(true);
}

void MyScrollRect::ScrollTop() {
    _refreshScrollBar();
    if (Node* c = content()) c->rectTransform().setAnchoredPosition({c->rectTransform().anchoredPosition().x, 0});
}

void MyScrollRect::ScrollLeftTop() {
    _refreshScrollBar();
    if (Node* c = content()) c->rectTransform().setAnchoredPosition({0, 0});
}

void MyScrollRect::ScrollBottom() {
    // This has to come first: vertical() below reads the axis that this call has just set from the
    // current sizes.
    _refreshScrollBar();
    Node* c = content();
    if (!c) return;
    auto& rt = c->rectTransform();
    const float y = vertical() ? std::min(0.f, viewRect().height() - rt.height()) : 0.f;
    rt.setAnchoredPosition({rt.anchoredPosition().x, y});
}

void MyScrollRect::ScrollLeft() {
    _refreshScrollBar();
    if (Node* c = content()) c->rectTransform().setAnchoredPosition({0, c->rectTransform().anchoredPosition().y});
}

void MyScrollRect::ScrollRight() {
    _refreshScrollBar();
    Node* c = content();
    if (!c) return;
    auto& rt = c->rectTransform();
    // With a view 300 wide and content 500 wide this is min(0, -200) = -200. When the content
    // fits, the axis is off and the position is 0.
    const float x = horizontal() ? std::min(0.f, viewRect().width() - rt.width()) : 0.f;
    rt.setAnchoredPosition({x, rt.anchoredPosition().y});
}

void MyScrollRect::ScrollBottomOrCenter() {
    _refreshScrollBar();
    Node* c = content();
    if (!c) return;
    auto& rt = c->rectTransform();
    const float x = rt.anchoredPosition().x;
    // The anchors go to the view's top edge and the pivot to the content's bottom edge, so the
    // position is the distance between the two: -600 in a view 600 high puts the bottom edges
    // together. It is set last because it is measured from the anchors and the pivot.
    if (vertical()) {
        rt.setAnchorMin({rt.anchorMin().x, 1});
        rt.setAnchorMax({rt.anchorMax().x, 1});
        rt.setPivot({rt.pivot().x, 0});
        rt.setAnchoredPosition({x, -viewRect().height()});
    } else {
        rt.setAnchorMin({rt.anchorMin().x, 0.5f});
        rt.setAnchorMax({rt.anchorMax().x, 0.5f});
        rt.setPivot({rt.pivot().x, 0.5f});
        rt.setAnchoredPosition({x, 0});
    }
}

platform::Component& MyScrollRect::cloneOnto(Node& target) const {
    auto& c = target.addComponent<MyScrollRect>();
    // MainRectTf is not copied, since it points at the original's rectangle. The clone takes its
    // own in start, and until then viewRect falls back to the clone's node.
    c.copyScrollView(*this);
    c.IsSubScroll = IsSubScroll;
    c.parentScrollRect = parentScrollRect;
    return c;
}

void MyScrollRect::remapClone(const platform::ui::CloneMap& map) {
    ScrollView::remapClone(map);
    // cloneOnto copied the original's pointer; the map exchanges it for the matching view among
    // the clones.
    parentScrollRect = map.map(parentScrollRect);
}
