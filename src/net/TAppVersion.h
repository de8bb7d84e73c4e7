#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The newest released version of the app, the result of getLateAppVersion.
struct TAppVersion : JsonModel {
    std::optional<int64_t> id;
    // Numbers separated by ".".
    std::optional<std::string> late_version;
    std::optional<std::string> pre_version;
    // 1: the update is compulsory; 0: optional; anything else: no prompt.
    std::optional<int32_t> update_tag;
    std::optional<int32_t> platform;
    std::optional<std::string> local_url;
    std::optional<std::string> store_url;
    std::optional<std::string> qorguid;
    std::optional<DateTime> edit_dt;

    // Whether late_version is newer than localVersion (the app's own version when empty),
    // comparing the parts as whole numbers from the left. Versions with different numbers of
    // parts are not compared (false). A part that is not a whole number is logged and no
    // update is offered (false).
    bool isNew(const std::string& localVersion) const;

    JSON_MODEL(TAppVersion, JsonModel, id, late_version, pre_version, update_tag, platform, local_url, store_url,
               qorguid, edit_dt)
};
