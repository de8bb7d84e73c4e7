#pragma once
#include <optional>
#include <string>

#include "widgets/MyOptionDataBase.h"

// An option keyed by a number: a row's id, or a code the screen fixes (such as a defect type,
// or a placeholder entry of an empty list).
class MyOptionDataInt : public MyOptionDataBase {
public:
    MyOptionDataInt() = default;
    MyOptionDataInt(std::string text, std::optional<int> key, std::any data = {})
        : MyOptionDataBase(std::move(text), std::move(data)), Key(key) {}

    std::optional<int> Key;
};
