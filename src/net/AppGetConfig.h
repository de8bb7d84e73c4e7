#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The server's configuration, the reply of getappconfig.
struct AppGetConfig : JsonModel {
    std::optional<std::string> safetyIncidentUrl;
    std::optional<std::string> laserficheUrl;
    // Largest allowed jump of a new odometer reading over the previous one.
    std::optional<double> odometerHugeHeight;
    std::optional<double> hourHugeHeight;
    // Days after the last sign-in during which an offline sign-in is allowed; empty or not
    // above 0: no limit.
    std::optional<std::string> UserDataCacheDays;

    JSON_MODEL(AppGetConfig, JsonModel, safetyIncidentUrl, laserficheUrl, odometerHugeHeight, hourHugeHeight,
               UserDataCacheDays)
};
