#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension log of the statements it ran.
struct sql_statements_log : JsonModel {
    std::optional<int32_t> id;
    DateTime time_start;
    DateTime time_end;
    std::optional<std::string> user_agent;
    std::optional<std::string> sql_statement;
    int32_t success = 0;
    std::optional<std::string> error_cause;

    // No default for the times: the table's default names year 0, which no DateTime holds, and
    // a date-time that cannot be empty would never receive a default anyway.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"user_agent", std::string("")},
            {"sql_statement", std::string("")},
            {"success", int32_t{0}},
            {"error_cause", std::string("ABORTED")}
        };
    }

    JSON_MODEL(sql_statements_log, JsonModel, id, time_start, time_end, user_agent, sql_statement, success, error_cause)
};
