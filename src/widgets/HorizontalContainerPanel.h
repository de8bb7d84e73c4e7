#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Node.h"

// Gives a row the height of its tallest part times a line height, each frame: the parts are the
// elements of UsedList when it has any, else the row's direct children less those of
// IgnoreList. Heights are the parts' size-delta heights; when none is positive the row keeps
// its height. Main thread only.
class HorizontalContainerPanel : public platform::Component {
public:
    bool UseChildrenHeight = true;
    float LineHeight = 1.2f;
    std::vector<platform::Node*> IgnoreList;
    std::vector<platform::Node*> UsedList;

protected:
    void update() override;
};
