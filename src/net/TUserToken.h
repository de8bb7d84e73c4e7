#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The push-notification registration (setUserToken); an empty ftoken stops the pushes.
struct TUserToken : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> faccount;
    std::optional<std::string> ftoken;
    std::optional<int32_t> type;  // 0 iPhone, 1 Android

    JSON_MODEL(TUserToken, JsonModel, fid, faccount, ftoken, type)
};
