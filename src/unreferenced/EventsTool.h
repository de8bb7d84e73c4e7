#pragma once
#include "platform/Component.h"
#include "platform/Node.h"
#include "unreferenced/AppTool+Editor.h"

// Binds pointer, selection and drag handlers to an element; a second binding of the same kind
// adds a handler beside the first.
class EventsTool : public platform::Component {
public:
    static void BindEvent(platform::Node* eventGame, VarnuEnum::ActionEventType eventType,
                          AppTool::EventHandler eventData) {
        AppTool::Eve_Bind(eventGame, eventType, std::move(eventData));
    }
    // A handler that does nothing.
    static void EventNull(platform::Node*) {}
};
