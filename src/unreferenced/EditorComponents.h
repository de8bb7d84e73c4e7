#pragma once
#include "platform/Node.h"

// The pointer-feedback components carried over from the earlier drawing editor (FocusColor,
// FocusImage, HoverColor, HoverStyle, MouseDownStyle, MouseStyle, TextPanel,
// VeskTriggerListener). No screen of the app carries them and nothing registers them at
// start-up; a probe scene registers them with this.
void RegisterEditorComponents();

namespace EditorComponents {

// The direct children of node named exactly "normal" or "sport" become active or inactive.
void SetMarkedChildrenActive(platform::Node& node, bool active);

// Whether the UI has a pointer over one of its elements now; false with no engine running.
bool PointerOverUi();

}  // namespace EditorComponents
