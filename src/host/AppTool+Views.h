#pragma once
#include "data/AppTool.h"
#include "platform/Node.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"

// The view helpers of AppTool: fading images and texts by their alpha.
namespace AppTool {

// The alpha of the element's image (else of its raw image), keeping its red, green and blue;
// nothing when it has neither.
void SetAlpha(platform::Node* go, float a);
void SetAlpha(platform::RectTransform* tf, float a);
// The image's (else the raw image's) colour becomes `color` with alpha a.
void SetAlpha(platform::RectTransform* tf, platform::ui::Color color, float a);
// The alpha of the element's text, keeping its red, green and blue.
void SetTextAlpha(platform::Node* go, float a);

}  // namespace AppTool
