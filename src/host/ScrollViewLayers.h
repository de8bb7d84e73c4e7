#pragma once
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/ui/Events.h"
#include "host/MyScrollRect.h"

// Routes the drags of a scroll view nested inside another one: once per gesture, one frame
// after its first movement, it decides by where the pointer is whether the gesture belongs to
// the outer view (the pointer is inside the inner view's rectangle: the drags go to the outer
// view and the inner one is switched off) or to the inner one. Put on the element that
// receives the nested view's drags.
class ScrollViewLayers : public platform::Component, public platform::ui::EventReceiver {
public:
    MyScrollRect* parentScrollRect = nullptr;
    MyScrollRect* innerScrollRect = nullptr;
    // Drags go to the outer view.
    bool shouldSendEvent = false;
    // The pointer where the current decision was started.
    platform::Vec3 oldPos;
    // The decision for the current gesture has been started.
    bool isCheckEnd = false;

    void OnBeginDrag(platform::ui::EventData& data);
    void OnDrag(platform::ui::EventData& data);
    void OnEndDrag(platform::ui::EventData& data);

    bool handlesEvent(platform::ui::EventKind kind) const override;
    void handleEvent(platform::ui::EventKind kind, platform::ui::EventData& data) override;

private:
    platform::Routine decide();
};
