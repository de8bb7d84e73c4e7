#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "data/driver_accident.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"

// One accident of the unit's list: where, the notes, who recorded it and when, with Edit and
// Delete.
class AccidentItem : public platform::Component {
public:
    platform::ui::Text* LatText = nullptr;
    platform::ui::Text* LngText = nullptr;
    platform::ui::Text* NotesText = nullptr;
    platform::ui::Text* DriverText = nullptr;
    platform::ui::Text* DateText = nullptr;
    platform::Node* EditAccidentBtn = nullptr;
    platform::Node* DelAccidentBtn = nullptr;
    VeskCallBack::CallBackByOneObj _editCallback;
    VeskCallBack::CallBackByOneObj _delCallback;
    driver_accident _accident;

    void BindData(const driver_accident& accident, VeskCallBack::CallBackByOneObj editCallback,
                  VeskCallBack::CallBackByOneObj delCallback);
    // A position as decimal text (a point, whatever the locale); "" for none.
    static std::string Decimal(const std::optional<double>& value);

    static void RegisterComponents();

protected:
    void start() override;

private:
    void bindHandlers();
    bool bound_ = false;
};
