#pragma once
#include "platform/ui/Selectable.h"

namespace platform::ui {

// A value between a minimum and a maximum, set by code or by pressing and dragging along the
// slider. setValue() notifies onValueChanged when the value (after clamping, and rounding with
// whole numbers) changes; setValueWithoutNotify() never does. The fill and the handle are moved
// to show the value.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float n) { setValue(minValue_ + (maxValue_ - minValue_) * n); }
    Signal<float>& onValueChanged() { return onValueChanged_; }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    // Changing a bound re-clamps the value, with notification.
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool on);
    Direction direction() const { return direction_; }
    void setDirection(Direction d) { direction_ = d; }
    Node* fillRect() const { return fill_.get(); }
    void setFillRect(Node* n) { fill_ = Weak<Node>(n); }
    Node* handleRect() const { return handle_.get(); }
    void setHandleRect(Node* n) { handle_ = Weak<Node>(n); }

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;
    void remapClone(const CloneMap& map) override;

private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void showValue();
    void followPointer(const EventData& data);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Direction direction_ = Direction::LeftToRight;
    Weak<Node> fill_;
    Weak<Node> handle_;
    Signal<float> onValueChanged_;
};

}  // namespace platform::ui
