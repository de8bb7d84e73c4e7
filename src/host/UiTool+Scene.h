#pragma once
#include <optional>

#include "platform/Node.h"
#include "platform/SceneObjects.h"

// UiTool's helpers for the 3-D scene objects, which the app itself never shows (the earlier
// drawing editor's code uses them). Main thread only.
namespace UiTool {

// The sum of the advances of the characters of the node's 3-D text at its font, size and style;
// 0 for null or a node without one.
float GetTextWidth(const platform::Node* go);
// The ray of the camera (the scene's main camera when none is given) through the screen point;
// none when there is no camera, as in this app, which has no 3-D view.
std::optional<platform::Ray> GetRay(platform::Vec2 mousePosition, const platform::SceneCamera* camera = nullptr);

}  // namespace UiTool
