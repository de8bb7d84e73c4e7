#pragma once
#include "platform/Node.h"
#include "platform/ui/RectTransform.h"

// Destroys a view object the screen no longer needs (rows of a rebuilt list).
namespace DeleteObjectUtil {

// Destroys the element at the end of the frame; nothing for null. The engine keeps no cache of
// unused resources to unload afterwards, so the destroy is all there is to it.
void DestroyViewObject(platform::Node* go);
void DestroyViewObject(platform::RectTransform* tf);

}  // namespace DeleteObjectUtil
