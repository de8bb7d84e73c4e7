#pragma once
#include "data/VeskCallBack.h"
#include "data/v_vehicleinfoEx.h"
#include "platform/Component.h"
#include "platform/Signal.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// One row of the check-out's unit table: unit, category, status and driver, the selection
// toggle and the booking button (orange while the unit has a booking running today).
class VehicleItem : public platform::Component {
public:
    platform::ui::Text* NameText = nullptr;
    platform::ui::Text* CategoryText = nullptr;
    platform::ui::Text* StatusText = nullptr;
    platform::ui::Text* DriverText = nullptr;
    platform::ui::Toggle* ToggleSelect = nullptr;
    platform::Node* BookingBtn = nullptr;

    platform::ui::Color ColorNormal{90 / 255.f, 155 / 255.f, 201 / 255.f, 1};
    platform::ui::Color ColorBooking{236 / 255.f, 151 / 255.f, 31 / 255.f, 1};
    platform::ui::Color ColorNormalText{50 / 255.f, 50 / 255.f, 50 / 255.f, 1};
    platform::ui::Color ColorOutService{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};

    // Fills the row; toggleChangeCallback gets (the toggle's new state as bool, the unit),
    // bookingCallback (the unit) when the booking button is tapped.
    void BindData(const v_vehicleinfoEx& device, VeskCallBack::CallBackByTwoObj toggleChangeCallback,
                  VeskCallBack::CallBackByOneObj bookingCallback);
    const v_vehicleinfoEx& Device() const { return _device; }

    static void RegisterComponents();

protected:
    void start() override;

private:
    void bindHandlers();

    VeskCallBack::CallBackByTwoObj _toggleChangeCallback;
    VeskCallBack::CallBackByOneObj _delCallback;
    VeskCallBack::CallBackByOneObj _bookingCallback;
    v_vehicleinfoEx _device;
    platform::ScopedConnection toggleChanged_;
    bool bound_ = false;
};
