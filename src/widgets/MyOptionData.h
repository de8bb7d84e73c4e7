/*
 * Pairs a shown text with a string key; the by-value arguments are moved into place, and the
 * record defaults to empty.
 */
#pragma once
#include <string>

#include "widgets/MyOptionDataBase.h"

// An option keyed by a text.
class MyOptionData : public MyOptionDataBase {
public:
    MyOptionData() = default;
    MyOptionData(std::string text, std::string key, std::any data = {})
        : MyOptionDataBase(std::move(text), std::move(data)), Key(std::move(key)) {}

    std::string Key;
};
