/*
 * A data-only record whose fields are all optional, so an unset platform stays distinct from 0,
 * which means iPhone; JSON_MODEL names each field again, in the order of declaration.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The installed version reported after sign-in (setUserAppVersion).
struct TUserAppVersion : JsonModel {
    std::optional<int64_t> id;
    std::optional<std::string> current_version;
    std::optional<std::string> pre_version;
    std::optional<int32_t> platform;  // 0 iPhone, 1 Android, none elsewhere
    std::optional<std::string> faccount;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(TUserAppVersion, JsonModel, id, current_version, pre_version, platform, faccount, edit_dt, qorguid)
};
