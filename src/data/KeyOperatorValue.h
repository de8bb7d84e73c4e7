#pragma once
#include <optional>
#include <string>

// One condition of the string utilities' statement builders: column, operator and value.
struct KeyOperatorValue {
    std::string Key;
    std::string Operator;
    std::optional<std::string> Value;

    KeyOperatorValue() = default;
    KeyOperatorValue(std::string key, std::string oper, std::optional<std::string> val)
        : Key(std::move(key)), Operator(std::move(oper)), Value(std::move(val)) {}
};
