// Handing a UI event to the components of an element, or of the nearest one above it that takes
// that kind; and the event trigger's per-kind callbacks.
#include "platform/ui/Events.h"

#include "platform/EngineLog.h"
#include "platform/MainThread.h"

namespace platform::ui {

// Delivers an event in two steps: eventHandler climbs the parents to find an element that takes
// the kind, and executeEvent calls the receivers on that one element. executeEventUpward joins the
// two. Both steps ask liveReceiver, so search and delivery agree on what counts as a receiver.
// EventTrigger is itself a receiver and passes the event on to its stored callbacks.
const char* eventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Click: return "Click";
        case EventKind::Down: return "Down";
        case EventKind::Enter: return "Enter";
        case EventKind::Exit: return "Exit";
        case EventKind::Up: return "Up";
        case EventKind::Selected: return "Selected";
        case EventKind::UpdateSelected: return "UpdateSelected";
        case EventKind::DragBegin: return "DragBegin";
        case EventKind::Drag: return "Drag";
        case EventKind::DragEnd: return "DragEnd";
        case EventKind::Scroll: return "Scroll";
        case EventKind::Deselect: return "Deselect";
        case EventKind::InitializePotentialDrag: return "InitializePotentialDrag";
        case EventKind::Submit: return "Submit";
        case EventKind::Cancel: return "Cancel";
    }
    return "?";
}

namespace {
EventReceiver* liveReceiver(Component* c, EventKind kind) {
    if (!c->alive() || !c->activeAndEnabled()) return nullptr;
    auto* r = dynamic_cast<EventReceiver*>(c);
    return r && r->handlesEvent(kind) ? r : nullptr;
}
}  // namespace

bool executeEvent(Node& node, EventKind kind, EventData& data) {
    VI_ASSERT_MAIN_THREAD();
    if (!node.alive() || !node.activeInHierarchy()) return false;
    bool taken = false;
    // A copy: a handler may add or remove components.
    for (Component* c : node.components()) {
        // Checked just before each call, because an earlier handler may have disabled or destroyed
        // this component.
        EventReceiver* r = liveReceiver(c, kind);
        if (!r) continue;
        // Set before the call, so a handler that throws still counts as having taken the event.
        // The exception is logged and the next receiver gets its turn.
        taken = true;
        try {
            r->handleEvent(kind, data);
        } catch (const std::exception& e) {
            engineLog(LogType::Exception, std::string("The ") + eventKindName(kind) + " handler of '" + node.path() +
                                              "' failed: " + e.what());
        }
    }
    return taken;
}

Node* eventHandler(Node* start, EventKind kind) {
    for (Node* n = start; n; n = n->parent()) {
        // An inactive element is passed over, but the climb goes on to its parents. A null start
        // returns null.
        if (!n->alive() || !n->activeInHierarchy()) continue;
        for (Component* c : n->components())
            if (liveReceiver(c, kind)) return n;
    }
    return nullptr;
}

Node* executeEventUpward(Node* start, EventKind kind, EventData& data) {
    Node* handler = eventHandler(start, kind);
    if (handler) executeEvent(*handler, kind, data);
    // Returns the element found, whatever happened in its handlers.
    return handler;
}

void EventTrigger::removeAll(EventKind kind) {
    std::erase_if(entries_, [kind](const Entry& e) { return e.kind == kind; });
}

// An entry with an empty callback counts here, though onEvent skips it.
bool EventTrigger::has(EventKind kind) const {
    for (const auto& e : entries_)
        if (e.kind == kind) return true;
    return false;
}

void EventTrigger::onEvent(EventKind kind, EventData& data) {
    // The callbacks are copied out first, so one that edits entries_ cannot disturb this loop.
    // Empty ones are left out because calling an empty std::function throws. All share one data,
    // so a later callback sees what an earlier one changed.
    std::vector<Callback> due;
    for (const auto& e : entries_)
        if (e.kind == kind && e.callback) due.push_back(e.callback);
    for (auto& fn : due) fn(data);
}

Component& EventTrigger::cloneOnto(Node& target) const { return target.addComponent<EventTrigger>(); }

}  // namespace platform::ui
