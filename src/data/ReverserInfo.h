#pragma once
#include <string>

// Which property a row comparer sorts by, and in which direction.
struct ReverserInfo {
    enum class Direction { ASC = 0, DESC = 1 };
    std::string name;
    Direction direction = Direction::ASC;
};
