#pragma once
#include "platform/ui/RectTransform.h"
#include "platform/Routine.h"
#include "platform/ui/ScrollView.h"

// The scroll view of every list. Over the engine's view it adds: clamped movement with each
// axis on only while the content overflows the view on it; drag forwarding from the rows, so a
// drag that starts on a row with its own bindings still scrolls the list; the IsScrolling flag
// by which taps at the end of a scroll are dropped (VeskTrigger); the hand-over of nearly
// vertical drags from a nested view to the one around it; and jumps of the content to an edge.
class MyScrollRect : public platform::ui::ScrollView {
public:
    // A drag that began on one of the view's bound rows (or on a view nested in it) is under
    // way: set at the end of the frame in which it began, cleared at the end of the frame in
    // which it ended.
    bool IsScrolling = false;
    // The view's own rectangle, taken when it starts; overflow tests and edge jumps measure the
    // view by it.
    platform::RectTransform* MainRectTf = nullptr;
    // This view sits inside another MyScrollRect and hands nearly vertical drags to it. Set by
    // the template or the owning screen before the view starts.
    bool IsSubScroll = false;
    // The enclosing view of a nested view; null for any other.
    MyScrollRect* parentScrollRect = nullptr;

    // Binds the row drag forwarding on every direct child of fromTf (the content when null) and,
    // unless stopToChildren, on their descendants down to and including the first interactive
    // element on each path; then recomputes the axes.
    void Refresh(bool stopToChildren = true, platform::Node* fromTf = nullptr);
    // Vertical scrolling exactly while the content is taller than the view, horizontal while it
    // is wider.
    void _refreshScrollBar();
    void _resetScroll() { _refreshScrollBar(); }
    // Removes the bindings of the content's direct children; runs when the view is destroyed.
    void unBindItemEvents();

    void ScrollTop();
    void ScrollLeftTop();
    void ScrollBottom();
    void ScrollLeft();
    void ScrollRight();
    // The content's bottom edge on the view's bottom edge while it overflows; centred otherwise.
    void ScrollBottomOrCenter();

    // The drag steps, with the hand-over to the enclosing view of a nested one.
    void onBeginDrag(platform::ui::EventData& data) override;
    void onDrag(platform::ui::EventData& data) override;
    void onEndDrag(platform::ui::EventData& data) override;

    platform::Routine _startScrolling();
    platform::Routine _stopScrolling();
    // Takes a running drag of this view over to the enclosing view; nothing starts it.
    platform::Routine _scrolling(platform::ui::EventData eventData);

    void _bindItemEvents(platform::Node* row);
    void _bindSubItemEvents(platform::Node* element, bool stopToChildren);

    platform::Component& cloneOnto(platform::Node& target) const override;
    void remapClone(const platform::ui::CloneMap& map) override;

protected:
    void start() override;
    void onDestroy() override;

private:
    platform::RectTransform& viewRect() const { return MainRectTf ? *MainRectTf : node().rectTransform(); }
    // Rows keep their bindings after they leave the content (parked rows do), so the bindings
    // reach this view through a weak pointer.
    platform::Weak<MyScrollRect> self_{this};
};
