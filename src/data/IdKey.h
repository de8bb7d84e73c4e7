#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Ids as the tables write them: the server's ids are decimal, and one table stores an id as a
// number where another keeps its text. An IdKey orders and compares them by number when the
// text reads as one, otherwise by the exact text.
struct IdKey {
    std::optional<int64_t> number;
    std::string text;

    static IdKey of(const std::string& id);
    bool operator<(const IdKey& other) const;
};

// The whole number the text holds (white space at either end aside), or none: how ids and
// number-coded texts are read.
std::optional<int64_t> WholeNumberOf(std::string_view text);
