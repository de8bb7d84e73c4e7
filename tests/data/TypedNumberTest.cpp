/*
 * Runs ParseTypedNumber over a table of typed texts and pins which give a number, which give zero
 * and which give nullopt.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/TypedNumber.h"

TEST(TypedNumber, TakesACommaForThePointAndNothingButPlainDecimals) {
    // A comma can only be the decimal mark: "-3,25" gives -3.25, but "1,234.5" is refused, not
    // read as 1234.5. Blank text counts as 0.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"412400,5", 412400.5}, {"412400.5", 412400.5}, {" 12 ", 12.0}, {"", 0.0}, {"  ", 0.0},
        {"-3,25", -3.25},       {",5", 0.5},            {"7.", 7.0},
        {"1e309", std::nullopt}, {"1e3", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt},
        {"1,234.5", std::nullopt}, {"1.2.3", std::nullopt}, {"-", std::nullopt}, {",", std::nullopt},
        {"+5", std::nullopt},   {"0x1A", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseTypedNumber(text), value) << '"' << text << '"';
    EXPECT_EQ(ParseTypedNumber("1" + std::string(400, '0')), std::nullopt) << "beyond a double";
}
