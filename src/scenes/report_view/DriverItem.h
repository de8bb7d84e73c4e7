#pragma once
#include <string>

#include "host/CellBase.h"
#include "platform/ui/Graphic.h"

// An additional driver's signature row of the completed-report view; a pooled row.
class DriverItem : public CellBase {
public:
    platform::ui::Image* SignImage = nullptr;

    // An empty signature hides the image.
    void BindData(const std::string& sign);

    static void RegisterComponents();
};
