/*
 * Carries one resource row as plain data, each column optional so that a missing value stays
 * distinct from zero or an empty text.
 */
#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A resource that the server's permissions protect.
struct t_sys_resource : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> fresource_name;
    std::optional<std::string> fresource_desc;
    std::optional<std::string> fresource_type;
    std::optional<std::string> fresource_string;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_resource, JsonModel, fid, fresource_name, fresource_desc, fresource_type, fresource_string,
               qorguid)
};
