/*
 * Ties each row of the several-unit check-in to a record owned by the caller. BindData prefills
 * the inputs from the previous readings, typed numbers then go straight into the record, and
 * InvalidField reads the texts again to name one that is no number. The row keeps just a pointer,
 * so the record must stay in place until another is bound. That pointer is also the switch for the
 * handlers: while it is null they do nothing.
 */
#include "scenes/trip/CheckInDialogs.h"

#include <any>
#include <utility>

#include "data/TypedNumber.h"
#include "platform/Templates.h"
#include "scenes/trip/TripCompletionRules.h"

void CheckInVehicleItem::start() { bindHandlers(); }

void CheckInVehicleItem::bindHandlers() {
    if (bound_) return;
    bound_ = true;
    const platform::Weak<CheckInVehicleItem> self(this);
    if (ToggleSelect) {
        ToggleSelect->setIsOnWithoutNotify(false);
        toggleChanged_ = ToggleSelect->onValueChanged().connect([self](bool on) {
            CheckInVehicleItem* row = self.get();
            // The callback receives a copy of the record as it is at the tick; numbers typed
            // afterwards reach the original only.
            if (row && row->_device && row->_toggleChangeCallback)
                row->_toggleChangeCallback(std::any(on), std::any(*row->_device));
        });
    }
    const auto store = [self](bool odometer) {
        return [self, odometer](const std::string& text) {
            CheckInVehicleItem* row = self.get();
            if (!row || !row->_device) return;
            const std::optional<double> value = ParseTypedNumber(text);
            // Typing "12" and then "12x" leaves 12 in the record, so Save has to ask InvalidField
            // and not trust the stored value.
            if (!value) return;
            (odometer ? row->_device->odometer : row->_device->hour) = *value;
        };
    };
    if (odometerFixInput) odometerChanged_ = odometerFixInput->onValueChanged().connect(store(true));
    if (hourFixInput) hourChanged_ = hourFixInput->onValueChanged().connect(store(false));
}

void CheckInVehicleItem::BindData(tmpvehiclesum* device, VeskCallBack::CallBackByTwoObj toggleChangeCallback) {
    bindHandlers();
    _device = nullptr;  // the prefill below is no edit
    if (ToggleSelect) ToggleSelect->setIsOnWithoutNotify(false);
    _toggleChangeCallback = std::move(toggleChangeCallback);
    if (NameText) NameText->setText(device ? device->vehiclename.value_or("") : "");
    if (odometerFixInput)
        odometerFixInput->setText(TripCompletionRules::twoDecimals(device ? device->previous_odometer : std::nullopt));
    if (hourFixInput)
        hourFixInput->setText(TripCompletionRules::twoDecimals(device ? device->previous_hour : std::nullopt));
    // Set last, which lets edits through from here on. The prefilled texts were not stored:
    // odometer and hour keep their values until the user changes a text.
    _device = device;
}

std::string CheckInVehicleItem::InvalidField() const {
    // The odometer is tested first, so it is the one named when both texts are wrong. An input
    // that is not there counts as valid.
    if (odometerFixInput && !ParseTypedNumber(odometerFixInput->text())) return "odometer";
    if (hourFixInput && !ParseTypedNumber(hourFixInput->text())) return "hour";
    return "";
}

void CheckInVehicleItem::RegisterComponents() {
    platform::registerComponent<CheckInVehicleItem>("CheckInVehicleItem")
        .field("NameText", &CheckInVehicleItem::NameText)
        .field("ToggleSelect", &CheckInVehicleItem::ToggleSelect)
        .field("odometerFixInput", &CheckInVehicleItem::odometerFixInput)
        .field("hourFixInput", &CheckInVehicleItem::hourFixInput);
}

void FixDialog::RegisterComponents() {
    platform::registerComponent<FixDialog>("FixDialog")
        .template field<platform::Node*>("PanelRect", &FixDialog::PanelRect)
        .field("NameText", &FixDialog::NameText)
        .field("odometerFixInput", &FixDialog::odometerFixInput)
        .field("hourFixInput", &FixDialog::hourFixInput)
        .field("FixDialogSave", &FixDialog::FixDialogSave)
        .field("FixDialogCancel", &FixDialog::FixDialogCancel);
}

void CheckInVehiclesDialog::RegisterComponents() {
    platform::registerComponent<CheckInVehiclesDialog>("CheckInVehiclesDialog")
        .template field<platform::Node*>("PanelRect", &CheckInVehiclesDialog::PanelRect)
        .field("CheckInVehiclesScroll", &CheckInVehiclesDialog::CheckInVehiclesScroll)
        .field("CheckInVehicleSave", &CheckInVehiclesDialog::CheckInVehicleSave)
        .field("CheckInVehicleCancel", &CheckInVehiclesDialog::CheckInVehicleCancel);
}
