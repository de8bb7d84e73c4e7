/*
 * Registers the pointer-feedback components in one call and holds two helpers they share.
 * HoverColor, HoverStyle and MouseDownStyle switch their marked children through
 * SetMarkedChildrenActive. HoverColor and MouseStyle ask PointerOverUi for the pointer's state at
 * start, and MouseStyle asks again in each update.
 */
#include "unreferenced/EditorComponents.h"

#include "platform/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTemplates.h"
#include "unreferenced/FocusColor.h"
#include "unreferenced/FocusImage.h"
#include "unreferenced/HoverColor.h"
#include "unreferenced/HoverStyle.h"
#include "unreferenced/MouseDownStyle.h"
#include "unreferenced/MouseStyle.h"
#include "unreferenced/TextPanel.h"
#include "unreferenced/VeskTriggerListener.h"

void RegisterEditorComponents() {
    platform::ui::registerComponents();
    FocusColor::Register();
    FocusImage::Register();
    HoverColor::Register();
    HoverStyle::Register();
    MouseDownStyle::Register();
    MouseStyle::Register();
    TextPanel::Register();
    VeskTriggerListener::Register();
}

namespace EditorComponents {

void SetMarkedChildrenActive(platform::Node& node, bool active) {
    for (platform::Node* child : node.children())
        if (child->name() == "normal" || child->name() == "sport") child->setActive(active);
}

bool PointerOverUi() {
    // The engine test comes first so that eventSystem() is not reached when no engine runs.
    return platform::Engine::exists() && platform::ui::eventSystem().isPointerOverUi();
}

}  // namespace EditorComponents
