#pragma once
#include <functional>

#include "platform/Node.h"
#include "platform/ui/Events.h"
#include "platform/ui/RectTransform.h"

// The older per-element pointer listener: each pointer, selection and drag event calls its
// delegate slot, when set, with the element (and, for drags, the event data). No event
// entries of its own run.
class VeskTriggerListener : public platform::ui::EventTrigger {
public:
    using VoidDelegate = std::function<void(platform::Node* go)>;
    using VoidDragDelegate = std::function<void(platform::Node* go, platform::ui::EventData& eventData)>;

    VoidDelegate OnClick, OnDown, OnEnter, OnExit, OnUp, OnSelected, OnUpdateSelect;
    VoidDragDelegate OnDragBegin, OnDraging, OnDragEnd;

    // The listener on the object, added when there is none; null for no object.
    static VeskTriggerListener* Get(platform::Node* go);
    static VeskTriggerListener* Get(platform::RectTransform* tf);

    static void Register();

protected:
    void onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) override;
};
