#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The network login's request body, {"account": ..., "password": ...}: both exactly as typed.
struct LoginApp : JsonModel {
    std::optional<std::string> account;
    std::optional<std::string> password;

    JSON_MODEL(LoginApp, JsonModel, account, password)
};
