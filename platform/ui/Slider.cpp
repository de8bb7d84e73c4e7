// The slider: its value kept in range (and whole when asked), the fill and the handle placed from
// it, and the pointer that drags it.
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

float Slider::clampValue(float v) const {
    // The bounds may be set in reverse, with the minimum above the maximum, but std::clamp needs
    // them in order.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    float c = std::clamp(v, lo, hi);
    if (wholeNumbers_) c = std::round(c);
    return c;
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed ones work: from 10 down to 0, a value of 7.5
    // gives -2.5 / -10, or 0.25.
    if (minValue_ == maxValue_) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::set(float v, bool notify) {
    VI_ASSERT_MAIN_THREAD();
    const float c = clampValue(v);
    // Compared after clamping, so pushing further past a bound the value already rests on neither
    // moves anything nor notifies.
    if (c == value_) return;
    value_ = c;
    showValue();
    // Emitted last, so listeners find the value stored and the fill and handle already moved.
    if (notify) onValueChanged_.emit(value_);
}

void Slider::setMinValue(float v) {
    VI_ASSERT_MAIN_THREAD();
    minValue_ = v;
    set(value_, true);
    // Needed even when the value stays the same, since set() then returns early although its share
    // of the range has changed: 5 is halfway from 0 to 10 but all the way along from 0 to 5.
    showValue();
}

void Slider::setMaxValue(float v) {
    VI_ASSERT_MAIN_THREAD();
    maxValue_ = v;
    set(value_, true);
    showValue();
}

void Slider::setWholeNumbers(bool on) {
    VI_ASSERT_MAIN_THREAD();
    wholeNumbers_ = on;
    set(value_, true);
}

void Slider::showValue() {
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float n = normalizedValue();
    if (Node* f = fill_.get()) {
        RectTransform& r = f->rectTransform();
        Vec2 lo = r.anchorMin(), hi = r.anchorMax();
        if (reversed) {
            at(lo, axis) = 1 - n;
            at(hi, axis) = 1;
        } else {
            at(lo, axis) = 0;
            at(hi, axis) = n;
        }
        r.setAnchors(lo, hi);
    }
    if (Node* h = handle_.get()) {
        RectTransform& r = h->rectTransform();
        Vec2 lo = r.anchorMin(), hi = r.anchorMax();
        at(lo, axis) = at(hi, axis) = reversed ? 1 - n : n;
        r.setAnchors(lo, hi);
    }
}

void Slider::followPointer(const EventData& data) {
    // The area the handle moves in when there is one, else the fill's, else the slider's own.
    Node* area = &node();
    // The handle's anchors are shares of its parent, so measuring the pointer in that same area
    // makes the handle land under it.
    if (Node* h = handle_.get(); h && h->parent()) area = h->parent();
    else if (Node* f = fill_.get(); f && f->parent()) area = f->parent();
    Vec2 local;
    if (!area->rectTransform().screenToLocal(data.position, local)) return;
    const Rect r = area->rectTransform().rect();
    const bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float span = vertical ? r.height : r.width;
    // An area without extent has no position to read and would divide by zero, so the value is
    // kept.
    if (span <= 0) return;
    // With a left edge at -100 and a width of 200, a pointer at -50 gives 0.25, or 0.75 when
    // reversed. A pointer outside the area counts as at the nearer end.
    float n = std::clamp(((vertical ? local.y - r.y : local.x - r.x)) / span, 0.f, 1.f);
    if (reversed) n = 1 - n;
    setNormalizedValue(n);
}

bool Slider::handlesEvent(EventKind kind) const {
    return kind == EventKind::Drag || kind == EventKind::InitializePotentialDrag || Selectable::handlesEvent(kind);
}

void Slider::handleEvent(EventKind kind, EventData& data) {
    switch (kind) {
        case EventKind::InitializePotentialDrag: data.useDragThreshold = false; return;
        case EventKind::Drag:
            if (isInteractable()) followPointer(data);
            return;
        case EventKind::Down:
            // The base goes first, so the press is recorded and tinted before value listeners run.
            Selectable::handleEvent(kind, data);
            if (isInteractable()) followPointer(data);
            return;
        default: Selectable::handleEvent(kind, data);
    }
}

Component& Slider::cloneOnto(Node& target) const {
    // The fields are set directly, not through the setters: fill_ and handle_ still name the
    // source's nodes here, and showing the value would move those. Listeners are not copied.
    auto& c = target.addComponent<Slider>();
    c.copySelectable(*this);
    c.minValue_ = minValue_;
    c.maxValue_ = maxValue_;
    c.wholeNumbers_ = wholeNumbers_;
    c.value_ = value_;
    c.direction_ = direction_;
    c.fill_ = fill_;
    c.handle_ = handle_;
    return c;
}

void Slider::remapClone(const CloneMap& map) {
    Selectable::remapClone(map);
    fill_ = Weak<Node>(map.map(fill_.get()));
    handle_ = Weak<Node>(map.map(handle_.get()));
}

}  // namespace platform::ui
