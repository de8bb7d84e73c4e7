#pragma once
#include <string>

#include "platform/Node.h"
#include "platform/ui/RectTransform.h"

// Pictures from the resources onto an element, and the two 3-D effect objects of the earlier
// drawing editor.
class ResourcesTool {
public:
    ResourcesTool() = default;

    // An element with an image gets the picture at path; else one with a raw image gets its
    // texture; else nothing happens. A missing resource leaves the picture or texture empty.
    static void LoadAssetsImage(platform::RectTransform* tf, const std::string& path);
    static void LoadAssetsImage(platform::Node* go, const std::string& path);
    // New instances of the shadow effect and the click marker (as roots of the active scene);
    // std::runtime_error when their template is missing.
    static platform::Node* GetYinYing();
    static platform::Node* GetCylinder();
};
