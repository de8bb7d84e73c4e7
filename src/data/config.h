#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The app configuration the server delivers with each list fetch, kept as one local row.
struct config : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> SafetyIncidentUrl;
    std::optional<std::string> LaserficheUrl;
    std::optional<double> OdometerHugeHeight;
    std::optional<double> HourHugeHeight;

    JSON_MODEL(config, JsonModel, id, SafetyIncidentUrl, LaserficheUrl, OdometerHugeHeight, HourHugeHeight)
};
