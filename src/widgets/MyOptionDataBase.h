#pragma once
#include <any>
#include <memory>
#include <string>

#include "platform/ui/Text.h"  // before Dropdown.h, which needs it complete
#include "platform/ui/Dropdown.h"

// A dropdown option that carries the record it stands for (a vehicle row, a user, a
// template ...) besides its text. The list that built the options owns the record; a screen
// reads it back with std::any_cast to the type it put in.
class MyOptionDataBase : public platform::ui::DropdownOption {
public:
    MyOptionDataBase() = default;
    explicit MyOptionDataBase(std::string text, std::any data = {}) : DropdownOption(std::move(text)), tempData(std::move(data)) {}

    std::any tempData;
};
