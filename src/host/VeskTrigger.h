#pragma once
#include <functional>
#include <vector>

#include "data/VarnuEnum.h"
#include "host/ActionRun.h"
#include "platform/Node.h"
#include "platform/ui/Events.h"

// Binds the app's tap and drag handlers to UI elements: one handler per element and event
// kind, through the element's event-trigger list. Taps are dropped while the element's own
// button is not interactable or its button component is disabled, and while any scroll view
// that encloses the element is being dragged (the tap is really the end of a scroll), so
// screens never see them. Drags and the other kinds are not filtered. Main thread only.
namespace VeskTrigger {

// Called with the element the handler was bound to and the event's data.
using EventDelegate = std::function<void(platform::Node* go, platform::ui::EventData& data)>;

// Binds actionDelegate to the element for the event kind, replacing whatever was bound to that
// kind before, by anybody. A null handler makes the element take the event and do nothing (a
// background that swallows taps). A null element is warned about ("Bind Event to Null Obj") on
// the engine log; a kind outside 0 to 14 gives the element its trigger list and nothing else.
void BindEvent(platform::Node* go, VarnuEnum::ActionEventType actionType, EventDelegate actionDelegate);
void BindEvent(const std::vector<platform::Node*>& gos, VarnuEnum::ActionEventType actionType,
               const EventDelegate& actionDelegate);

// Binds the tap of a button whose action stores something: the tap starts a run of the guard
// and the action runs inside it; while a run of the guard goes on (the action, what it
// deferred, its delayed Back, the slide-out it started; host/ActionRun.h) taps of every button
// behind the guard are dropped, so a second tap stores nothing. The tap filter of BindEvent
// applies as well.
void BindAction(platform::Node* go, const ActionGuard& guard, EventDelegate action);

// Removes every binding of the element together with its trigger list, at once.
void DestoryEvents(platform::Node* go);

}  // namespace VeskTrigger
