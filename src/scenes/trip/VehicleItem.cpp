/*
 * Shows one unit as a table row and passes toggle changes and booking taps to the callbacks given
 * with it. The handlers are attached once and look up the row's unit and callbacks when they fire,
 * so BindData can be called again with another unit without attaching them twice.
 */
#include "scenes/trip/VehicleItem.h"

#include <any>
#include <utility>

#include "host/VeskTrigger.h"
#include "platform/Templates.h"
#include "scenes/trip/CheckOutRules.h"

void VehicleItem::start() { bindHandlers(); }

// Reached from both start and BindData, whichever runs first; bound_ turns later calls into
// no-ops.
void VehicleItem::bindHandlers() {
    if (bound_) return;
    bound_ = true;
    // The handlers hold the row weakly, so one that fires after the row is gone finds null and
    // does nothing.
    const platform::Weak<VehicleItem> self(this);
    if (ToggleSelect) {
        // Cleared silently and before connecting, so this reset never reaches the callback as a
        // user's choice.
        ToggleSelect->setIsOnWithoutNotify(false);
        toggleChanged_ = ToggleSelect->onValueChanged().connect([self](bool on) {
            VehicleItem* row = self.get();
            if (row && row->_toggleChangeCallback) row->_toggleChangeCallback(std::any(on), std::any(row->_device));
        });
    }
    VeskTrigger::BindEvent(BookingBtn, VarnuEnum::ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        VehicleItem* row = self.get();
        if (row && row->_bookingCallback) row->_bookingCallback(std::any(row->_device));
    });
}

void VehicleItem::BindData(const v_vehicleinfoEx& device, VeskCallBack::CallBackByTwoObj toggleChangeCallback,
                           VeskCallBack::CallBackByOneObj bookingCallback) {
    bindHandlers();
    _device = device;
    _toggleChangeCallback = std::move(toggleChangeCallback);
    _bookingCallback = std::move(bookingCallback);
    if (NameText) {
        NameText->setText(device.name.value_or(""));
        // Status 2 greys the name.
        NameText->setColor(device.status == 2 ? ColorOutService : ColorNormalText);
    }
    if (CategoryText) CategoryText->setText(device.category.value_or(""));
    if (DriverText) DriverText->setText(device.driver.value_or(""));
    if (StatusText) StatusText->setText(CheckOutRules::statusWord(device.status));
    if (BookingBtn)
        if (auto* image = BookingBtn->getComponent<platform::ui::Graphic>())
            image->setColor(device.booking_today ? ColorBooking : ColorNormal);
}

void VehicleItem::RegisterComponents() {
    platform::registerComponent<VehicleItem>("VehicleItem")
        .field("NameText", &VehicleItem::NameText)
        .field("CategoryText", &VehicleItem::CategoryText)
        .field("StatusText", &VehicleItem::StatusText)
        .field("DriverText", &VehicleItem::DriverText)
        .field("ToggleSelect", &VehicleItem::ToggleSelect)
        .field("BookingBtn", &VehicleItem::BookingBtn);
}
