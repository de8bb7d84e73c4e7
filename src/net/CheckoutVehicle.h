#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The check-out notice posted to postcheckoutvehicles. All values are texts.
struct CheckoutVehicle : JsonModel {
    std::optional<std::string> vehicleids;
    std::optional<std::string> driver;
    std::optional<std::string> edit_dt;  // "yyyy-MM-dd HH:mm:ss"
    // The unit's status before the check-out.
    std::optional<std::string> oldstatus;
    std::optional<std::string> olddriver;
    std::optional<std::string> vehiclename;

    CheckoutVehicle() = default;
    // A unit without a known earlier status was available ("3").
    CheckoutVehicle(std::optional<std::string> vehicleids_, std::optional<std::string> driver_,
                    std::optional<std::string> edit_dt_, std::optional<std::string> oldstatus_,
                    std::optional<std::string> olddriver_, std::optional<std::string> vehiclename_)
        : vehicleids(std::move(vehicleids_)),
          driver(std::move(driver_)),
          edit_dt(std::move(edit_dt_)),
          oldstatus(oldstatus_ && !oldstatus_->empty() ? std::move(oldstatus_) : std::optional<std::string>("3")),
          olddriver(std::move(olddriver_)),
          vehiclename(std::move(vehiclename_)) {}

    JSON_MODEL(CheckoutVehicle, JsonModel, vehicleids, driver, edit_dt, oldstatus, olddriver, vehiclename)
};
