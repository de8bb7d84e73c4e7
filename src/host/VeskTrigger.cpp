#include "host/VeskTrigger.h"

#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/ui/Selectable.h"
#include "host/MyScrollRect.h"

namespace VeskTrigger {
namespace {

using platform::Node;
using platform::ui::EventData;
using platform::ui::EventKind;
using platform::ui::EventTrigger;

// A tap on a button that is switched off counts for nothing. Only the button's own switch and
// its component's enabled flag count, not a state inherited from enclosing groups.
bool buttonRefuses(const Node& go) {
    const auto* button = go.getComponent<platform::ui::Button>();
    return button && (!button->interactable() || !button->enabled());
}

// Any scroll view around the element, however far out, that is being dragged.
bool enclosingScrollIsScrolling(const Node& go) {
    for (const MyScrollRect* view = go.getComponentInParent<MyScrollRect>(); view;) {
        if (view->IsScrolling) return true;
        const Node* above = view->node().parent();
        view = above ? above->getComponentInParent<MyScrollRect>() : nullptr;
    }
    return false;
}

}  // namespace

void BindEvent(Node* go, VarnuEnum::ActionEventType actionType, EventDelegate actionDelegate) {
    VI_ASSERT_MAIN_THREAD();
    if (!go) {
        platform::engineLog(platform::LogType::Warning, "Bind Event to Null Obj");
        return;
    }
    auto* trigger = go->getComponent<EventTrigger>();
    if (!trigger) trigger = &go->addComponent<EventTrigger>();
    const int number = static_cast<int>(actionType);
    if (number < 0 || number >= platform::ui::eventKindCount) return;
    const auto kind = static_cast<EventKind>(number);
    trigger->removeAll(kind);
    // The element is reached through a weak pointer: the entry lives on the element itself, but
    // a handler may destroy it while the event is still being delivered.
    platform::Weak<Node> element(go);
    const bool isClick = kind == EventKind::Click;
    trigger->add(kind, [element, isClick, handler = std::move(actionDelegate)](EventData& data) {
        Node* target = element.get();
        if (!target) return;
        if (isClick && (buttonRefuses(*target) || enclosingScrollIsScrolling(*target))) return;
        if (!handler) return;
        // A copy: the handler may bind the element again and so replace this very entry.
        const EventDelegate run = handler;
        run(target, data);
    });
}

void BindEvent(const std::vector<Node*>& gos, VarnuEnum::ActionEventType actionType,
               const EventDelegate& actionDelegate) {
    VI_ASSERT_MAIN_THREAD();
    for (Node* go : gos) BindEvent(go, actionType, actionDelegate);
}

void BindAction(Node* go, const ActionGuard& guard, EventDelegate action) {
    BindEvent(go, VarnuEnum::ActionEventType::OnClick,
              [guard, action = std::move(action)](Node* target, EventData& data) {
                  guard.run([&] {
                      if (action) action(target, data);
                  });
              });
}

void DestoryEvents(Node* go) {
    VI_ASSERT_MAIN_THREAD();
    if (!go) return;
    auto* trigger = go->getComponent<EventTrigger>();
    if (!trigger) return;
    trigger->clear();
    // At once, so that a drag hand-over bound again in the same frame finds no old list. (The
    // phones' extra deferred destroy has nothing to do here: the list is gone already.)
    trigger->destroyNow();
}

}  // namespace VeskTrigger
