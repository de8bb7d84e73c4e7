/*
 * Passes drag events on to the outer scroll view while shouldSendEvent is set, and sets that flag
 * in a routine started by the first drag of each gesture. The routine also enables the inner view
 * exactly when the outer one is not being fed, so the two do not scroll together.
 */
#include "host/ScrollViewLayers.h"

#include "platform/Engine.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiSystem.h"

using platform::ui::EventData;
using platform::ui::EventKind;

bool ScrollViewLayers::handlesEvent(EventKind kind) const {
    return kind == EventKind::DragBegin || kind == EventKind::Drag || kind == EventKind::DragEnd;
}

void ScrollViewLayers::handleEvent(EventKind kind, EventData& data) {
    if (kind == EventKind::DragBegin) OnBeginDrag(data);
    if (kind == EventKind::Drag) OnDrag(data);
    if (kind == EventKind::DragEnd) OnEndDrag(data);
}

void ScrollViewLayers::OnBeginDrag(EventData& data) {
    isCheckEnd = false;
    if (shouldSendEvent && parentScrollRect) parentScrollRect->onBeginDrag(data);
}

void ScrollViewLayers::OnDrag(EventData& data) {
    if (shouldSendEvent && parentScrollRect) parentScrollRect->onDrag(data);
    if (!isCheckEnd) {
        // Set before the routine starts, so the later drags of this gesture do not start another
        // one.
        isCheckEnd = true;
        oldPos = {data.position.x, data.position.y, 0};
        startRoutine(decide());
    }
}

void ScrollViewLayers::OnEndDrag(EventData& data) {
    if (shouldSendEvent && parentScrollRect) parentScrollRect->onEndDrag(data);
}

platform::Routine ScrollViewLayers::decide() {
    // Waits for about the length of the last frame.
    co_await platform::seconds(platform::time().delta());
    // With no MyScrollRect found by this lookup there is no outer view to feed, so the inner view
    // keeps its drags.
    if (node().getComponentInParent<MyScrollRect>()) {
        const platform::Vec2 pointer = platform::ui::input().pointerPosition();
        shouldSendEvent = innerScrollRect && innerScrollRect->node().rectTransform().containsScreenPoint(pointer);
        if (innerScrollRect) innerScrollRect->setEnabled(!shouldSendEvent);
    } else {
        shouldSendEvent = false;
        if (innerScrollRect) innerScrollRect->setEnabled(true);
    }
}
