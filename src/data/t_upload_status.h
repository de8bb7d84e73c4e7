#pragma once
#include <optional>

#include "data/JsonModel.h"

// One distinct local_status found in the tables of the upload list (the pending-upload check).
struct t_upload_status : JsonModel {
    std::optional<int32_t> local_status;

    JSON_MODEL(t_upload_status, JsonModel, local_status)
};
