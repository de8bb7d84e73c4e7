#pragma once
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

// One repairer's row of the completed-report view: the signature and the latest repair time.
class RepaireItem : public platform::Component {
public:
    platform::ui::Image* RepaireSignImage = nullptr;
    platform::ui::Text* RepaireDateText = nullptr;

    // The time is "yyyyMMddHHmmss" and shows as "yyyy-MM-dd HH:mm:ss"; no time shows "", a
    // time that does not read that way leaves the text as it was. An empty signature hides the
    // image.
    void BindData(const std::optional<std::string>& repaireTime, const std::string& repaireSign);

    static void RegisterComponents();
};
