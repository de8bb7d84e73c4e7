/*
 * Attaches one listener per node on demand and turns each event the node receives into a call of
 * the matching delegate slot. Callers fetch the listener through Get and fill its slots; onEvent
 * later reads them, so a slot set or cleared between events counts from the next one.
 */
#include "unreferenced/VeskTriggerListener.h"

#include "platform/Templates.h"

void VeskTriggerListener::Register() { platform::registerComponent<VeskTriggerListener>("VeskTriggerListener"); }

VeskTriggerListener* VeskTriggerListener::Get(platform::Node* go) {
    if (!go) return nullptr;
    if (auto* listener = go->getComponent<VeskTriggerListener>()) return listener;
    return &go->addComponent<VeskTriggerListener>();
}

VeskTriggerListener* VeskTriggerListener::Get(platform::RectTransform* tf) {
    return tf ? Get(&tf->node()) : nullptr;
}

void VeskTriggerListener::onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) {
    using K = platform::ui::EventKind;
    platform::Node* go = &node();
    // Calling an empty std::function throws std::bad_function_call, so both helpers test the slot
    // first and an unset one is skipped.
    auto call = [go](const VoidDelegate& slot) {
        if (slot) slot(go);
    };
    auto callDrag = [go, &data](const VoidDragDelegate& slot) {
        if (slot) slot(go, data);
    };
    switch (kind) {
    case K::Click: call(OnClick); break;
    case K::Down: call(OnDown); break;
    case K::Enter: call(OnEnter); break;
    case K::Exit: call(OnExit); break;
    case K::Up: call(OnUp); break;
    case K::Selected: call(OnSelected); break;
    case K::UpdateSelected: call(OnUpdateSelect); break;
    case K::DragBegin: callDrag(OnDragBegin); break;
    case K::Drag: callDrag(OnDraging); break;
    case K::DragEnd: callDrag(OnDragEnd); break;
    // Event kinds without a slot end here without effect.
    default: break;
    }
}
