/*
 * Checks the text helpers: parsing and formatting of dates and numbers, building of SQL text,
 * escaping, splitting and compression. Most tests run a table of inputs through one function and
 * compare exact results, with null, empty and malformed input next to the ordinary cases. Two
 * kinds of global state are replaced along the way, the numeric locale and the platform clock, and
 * both have to be put back before the test ends. The SQL tests compare whole statements, so a
 * change in quoting, spacing or clause order shows up here.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/StringUtil.h"
#include "platform/Clock.h"

namespace {

// Differs from the dates in the parsing cases, so a fallback cannot be mistaken for a parsed
// value.
const std::optional<DateTime> kDefault = DateTime::fromParts(2000, 1, 1);

// A locale with a decimal comma and a thousands point, like many of the phones' cultures.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character's value is the group size: digits are grouped in threes.
    std::string do_grouping() const override { return "\3"; }
};

// Switches the numeric locale for the length of a scope. The C++ global locale and C's LC_NUMERIC
// are separate settings, and number formatting may follow either, so both are changed.
class CommaLocale {
public:
    // std::locale takes ownership of the new facet, so nothing deletes it here.
    // std::locale::global returns the locale it replaces, which is what the destructor needs.
    CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
        const char* c = std::setlocale(LC_NUMERIC, nullptr);
        // Copied into a string because a later setlocale call may overwrite the buffer behind the
        // pointer.
        previousC_ = c ? c : "C";
        // Locale names differ between systems, so the first one installed wins. If none is, the C
        // side keeps its setting and just the C++ side uses a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaLocale() {
        // Setting a named C++ locale also resets the C locale, so LC_NUMERIC has to be restored
        // after it.
        std::locale::global(previous_);
        std::setlocale(LC_NUMERIC, previousC_.c_str());
    }

private:
    std::locale previous_;
    std::string previousC_;
};

}  // namespace

TEST(StringUtilTest, ParseDateTimeReadsTheFirst19CharactersOrGivesTheDefault) {
    const DateTime t = DateTime::fromParts(2021, 3, 4, 10, 20, 30);
    struct Case {
        std::optional<std::string> text;
        std::optional<DateTime> expected;
    };
    const Case cases[] = {
        {"2021-03-04 10:20:30", t},
        {"2021-03-04 10.20.30.123", t},       // points read as colons, the fraction ignored
        {"2021-03-04 10:20:30.1234567+02:00", t},
        {"2021-03-04", kDefault},             // too short
        {"2021-03-04 10:20:3", kDefault},     // 18 characters
        {"2021-03-04T10:20:30", kDefault},
        {"2021-02-30 10:20:30", kDefault},    // no such day
        {"", kDefault},
        {std::nullopt, kDefault},
    };
    for (const Case& c : cases) EXPECT_EQ(StringUtil::ParseDateTime(c.text, kDefault), c.expected) << c.text.value_or("<null>");
    // This text is exactly 19 characters long, so it gets past the length rule and fails on its
    // content. With no default passed, the result is empty.
    EXPECT_EQ(StringUtil::ParseDateTime(std::string("junk junk junk junk")), std::nullopt);
}

TEST(StringUtilTest, GetDoubleStrIsFixedPointWithAPointInEveryLocale) {
    CommaLocale comma;
    struct Case {
        std::optional<double> value;
        int length;
        const char* text;
    };
    // Exact halves round away from zero: 0.125 gives "0.13" and -2.5 gives "-3". The value's
    // binary form decides, so 1.005, stored slightly below the half, stays "1.00"; GetDouble
    // further down gives 1.01 for the same input.
    const Case cases[] = {
        {std::nullopt, 2, "0.00"}, {7, 2, "7.00"},       {12.5, 2, "12.50"},   {1234567.891, 2, "1234567.89"},
        {0.125, 2, "0.13"},        {2.5, 0, "3"},        {-2.5, 0, "-3"},      {1.005, 2, "1.00"},  // 1.00499…
        {9.999, 2, "10.00"},       {-12.345678, 3, "-12.346"}, {1e21, 2, "1000000000000000000000.00"},
        {123.0, 0, "123"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringUtil::GetDoubleStr(c.value, c.length), c.text) << c.text;

    // The text form reads with "." too, so what the screens show parses back.
    EXPECT_EQ(StringUtil::GetDoubleStr(std::string("12.5"), 2), "12.50");
    EXPECT_EQ(StringUtil::GetDoubleStr(std::string(" -3 "), 1), "-3.0");
    // A decimal comma is not read even under the comma locale. Unreadable text gives a bare "0"
    // whatever the length, unlike a null number, which gives "0.00".
    EXPECT_EQ(StringUtil::GetDoubleStr(std::string("12,5"), 2), "0");
    EXPECT_EQ(StringUtil::GetDoubleStr(std::string("abc"), 2), "0");
    EXPECT_EQ(StringUtil::GetDoubleStr(std::string(""), 2), "0");
}

TEST(StringUtilTest, ActionLogDateAndHeaderFollowTheClock) {
    struct Case {
        int hour, minute, second;
        const char* text;
    };
    // The hour is written without padding, minutes and seconds with two digits, and hours 0 and 12
    // both appear as 12.
    const Case cases[] = {
        {14, 5, 9, "March 04,2021 2:05:09 PM"},
        {0, 0, 0, "March 04,2021 12:00:00 AM"},
        {9, 30, 0, "March 04,2021 9:30:00 AM"},
        {12, 1, 2, "March 04,2021 12:01:02 PM"},
    };
    for (const Case& c : cases) {
        // The parts are local time one hour ahead of UTC: 14:05:09 becomes 13:05:09 UTC, and the
        // clock's offset brings it back to 2:05:09 PM.
        const int64_t utc = DateTime::fromParts(2021, 3, 4, c.hour, c.minute, c.second).toUnixMs(3600);
        platform::TestClock clock(utc, 3600);
        platform::setClock(&clock);
        EXPECT_EQ(StringUtil::GetActionLogDateStr(), c.text);
        // The installed pointer refers to a local object, so it is cleared before that clock goes
        // out of scope.
        platform::setClock(nullptr);
    }
    platform::TestClock clock(DateTime::fromParts(2021, 12, 24, 23, 59, 58).toUnixMs(0), 0);
    platform::setClock(&clock);
    // The three escaped bytes are an en dash in UTF-8. This is display text, so the quote in the
    // name is not doubled.
    EXPECT_EQ(StringUtil::GetActionLogHeaderStr("O'Neil"), "O'Neil \xE2\x80\x93 December 24,2021 11:59:58 PM");
    platform::setClock(nullptr);
}

TEST(StringUtilTest, GetPointStr) {
    EXPECT_EQ(StringUtil::GetPointStr(0), "");
    // A negative count is treated like zero and does not throw.
    EXPECT_EQ(StringUtil::GetPointStr(-3), "");
    EXPECT_EQ(StringUtil::GetPointStr(3), "...");
}

TEST(StringUtilTest, ValueListsAreQuotedLiterals) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(StringUtil::getStrWithSeparator(Texts{}, ","), "");
    EXPECT_EQ(StringUtil::getStrWithSeparator(Texts{"a", "b"}, ","), "'a','b'");
    EXPECT_EQ(StringUtil::getStrWithSeparator(Texts{"O'Neil"}, ","), "'O''Neil'");
    // Doubling the quote keeps the whole text inside one literal, so the part after it remains
    // data.
    EXPECT_EQ(StringUtil::getStrWithSeparator(Texts{"x') or 1=1 --"}, ","), "'x'') or 1=1 --'");
    // The list form keeps repeats and writes a null as ''.
    EXPECT_EQ(StringUtil::getStrWithSeparator(std::vector<std::optional<std::string>>{"a", std::nullopt, "a"}, ","),
              "'a','','a'");

    using Longs = std::vector<std::optional<int64_t>>;
    // Unlike the text list above, integers drop nulls and repeats: 5, null, 5, 7 leaves two
    // values.
    EXPECT_EQ(StringUtil::getStrWithSeparator(Longs{5, std::nullopt, 5, 7}, ","), "'5','7'");
    EXPECT_EQ(StringUtil::getStrWithSeparator(Longs{std::nullopt}, ","), "");
    // The 17-digit number is beyond what a double holds exactly, so a detour through floating
    // point would change its last digits.
    EXPECT_EQ(StringUtil::getStrWithSeparator(Longs{-1, 20221231235959123}, ","), "'-1','20221231235959123'");

    // Other sequences: absent ones skipped, each text once.
    EXPECT_EQ(StringUtil::getStrWithSeparator(std::vector<std::optional<int>>{3, std::nullopt, 3, 1}, ","), "'3','1'");
    EXPECT_EQ(StringUtil::getStrWithSeparator(std::vector<const char*>{"b", nullptr, "b", "it's"}, ";"), "'b';'it''s'");
    EXPECT_EQ(StringUtil::getStrWithSeparator(std::vector<double>{1.5, 1.5, 2}, ","), "'1.5','2'");
}

TEST(StringUtilTest, StatementBuilders) {
    using namespace StringUtil;
    // Each entry holds column, operator and value. The operator is given in lower case here and
    // comes out as LIKE.
    const ConditionTable where = {{"a", {"a", "=", "1"}}, {"b", {"b", "like", "x'%"}}};
    EXPECT_EQ(GetSelectCountSql("t", where, true), "SELECT COUNT(*) FROM `t` WHERE `a` = '1' AND `b` LIKE 'x''%'");
    EXPECT_EQ(GetSelectCountSql("t"), "SELECT COUNT(*) FROM `t`");
    EXPECT_EQ(GetSelectSql({}, "t"), "SELECT * FROM `t`");
    // The first false joins the conditions with OR and the second sorts descending. Pages count
    // from 0, so page 2 of size 10 skips 20 rows.
    EXPECT_EQ(GetSelectSql({"a", "b"}, "t", where, false, "a", false, 2, 10),
              "SELECT `a`,`b` FROM `t` WHERE `a` = '1' OR `b` LIKE 'x''%' ORDER BY `a` DESC LIMIT 10 OFFSET 20");
    // A page size of 0, or a missing page number as in the next check, leaves out LIMIT
    // altogether; an empty sort column leaves out ORDER BY.
    EXPECT_EQ(GetSelectSql({"a"}, "t", {}, true, "", true, 2, 0), "SELECT `a` FROM `t`");
    EXPECT_EQ(GetSelectSql({"a"}, "t", {}, true, "", true, std::nullopt, 5), "SELECT `a` FROM `t`");

    // No conditions gives no statement, so an empty table of conditions cannot turn into a delete
    // of all rows.
    EXPECT_EQ(GetDeleteSql("t", ConditionTable{}, true), "");
    EXPECT_EQ(GetDeleteSql("t", where, true), "DELETE FROM `t` WHERE `a` = '1' AND `b` LIKE 'x''%'");
    const ConditionTable other = {{"c", {"c", "<>", std::nullopt}}};
    // The first flag joins the groups and the second the conditions inside a group. The empty
    // group vanishes without leaving "()" or a stray OR, and a missing value is compared as ''.
    EXPECT_EQ(GetDeleteSql("t", std::vector<ConditionTable>{where, {}, other}, false, true),
              "DELETE FROM `t` WHERE (`a` = '1' AND `b` LIKE 'x''%') OR (`c` <> '')");
    EXPECT_EQ(GetDeleteSql("t", std::vector<ConditionTable>{{}, {}}, true, true), "");

    EXPECT_EQ(GetCreateTableSql({{"id", "INTEGER"}, {"name", "TEXT"}}, "t"), "CREATE TABLE 't' ('id' INTEGER,'name' TEXT)");
    EXPECT_EQ(GetCreateTableSql({}, "t"), "");
    const ValueTable data = {{"a", "it's"}, {"b", std::nullopt}};
    // A null value is written as an empty string, not as SQL NULL; the insert below does the same.
    EXPECT_EQ(GetUpdateSql(data, "t", where, true),
              "UPDATE `t` SET `a` = 'it''s',`b` = '' WHERE `a` = '1' AND `b` LIKE 'x''%'");
    EXPECT_EQ(GetUpdateSql({}, "t", where, true), "");
    EXPECT_EQ(GetInsertSql(data, "t"), "INSERT INTO `t` (`a`,`b`) VALUES ('it''s','')");
    EXPECT_EQ(GetInsertSql({}, "t"), "");

    // Names cannot leave their quotes, and the operator cannot carry SQL of its own.
    EXPECT_EQ(GetSelectCountSql("t`; drop table x; --"), "SELECT COUNT(*) FROM `t``; drop table x; --`");
    const ConditionTable injected = {{"a", {"a", "= 1 or 1 =", "1"}}};
    // An operator that is not a plain comparison throws, because it cannot be quoted the way names
    // and values are.
    EXPECT_THROW(GetSelectCountSql("t", injected, true), std::invalid_argument);
}

TEST(StringUtilTest, SqliteEscapeAndItsInverse) {
    // The slash is the escape character, so it is doubled itself, as are single quotes. Wildcards,
    // brackets, parentheses and the ampersand get a slash in front.
    EXPECT_EQ(StringUtil::SqliteEscape("50%_a/b[c]'d'&(e)"), "50/%/_a//b/[c/]''d''/&/(e/)");
    EXPECT_EQ(StringUtil::SqliteEscape(""), "");
    // Runs of slashes are the hard case: "//[" becomes five slashes and a bracket, which must be
    // read back in pairs from the left. Replacing one symbol at a time could pair them wrongly.
    for (const char* word : {"50%_a/b[c]'d'&(e)", "//[", "/", "''", "plain", "a/_b", "///"})
        EXPECT_EQ(StringUtil::SqliteUnEscape(StringUtil::SqliteEscape(word)), word) << word;
}

TEST(StringUtilTest, TryParse) {
    using StringUtil::TryParseBool;
    using StringUtil::TryParseInt;
    // Null and empty have separate fallbacks: the second argument is for null, the third for empty
    // text.
    EXPECT_EQ(TryParseInt(std::nullopt, -1, -2), -1);
    EXPECT_EQ(TryParseInt(std::string(""), -1, -2), -2);
    EXPECT_EQ(TryParseInt(std::string(" 42 "), -1, -2), 42);
    EXPECT_EQ(TryParseInt(std::string("-7"), -1, -2), -7);
    // Text that is present but not a number throws instead of falling back, so bad data is not
    // hidden behind a default.
    EXPECT_THROW(TryParseInt(std::string("4x"), -1, -2), std::invalid_argument);

    EXPECT_EQ(TryParseBool(std::optional<std::string>{}, std::optional<bool>{}), std::nullopt);
    // Case is ignored, and a parsed value wins over the default. Empty text gives the default, and
    // other words throw.
    EXPECT_EQ(TryParseBool(std::optional<std::string>{"TRUE"}, std::optional<bool>{false}), true);
    EXPECT_TRUE(TryParseBool(std::string(""), true));
    EXPECT_FALSE(TryParseBool(std::string("False"), true));
    EXPECT_THROW(TryParseBool(std::string("yes"), true), std::invalid_argument);

    const DateTime d = DateTime::fromParts(1999, 9, 9);
    EXPECT_EQ(StringUtil::TryParseDateTime(std::nullopt, d), d);
    EXPECT_EQ(StringUtil::TryParseDateTime(std::string("2021-03-04 10:20:30"), d), DateTime::fromParts(2021, 3, 4, 10, 20, 30));
    // More lenient in form than ParseDateTime, taking slashes and a date alone, which means
    // midnight. It is stricter on failure: unreadable text throws where ParseDateTime returns the
    // default.
    EXPECT_EQ(StringUtil::TryParseDateTime(std::string("2021/03/04"), d), DateTime::fromParts(2021, 3, 4));
    EXPECT_THROW(StringUtil::TryParseDateTime(std::string("soon"), d), std::invalid_argument);
}

TEST(StringUtilTest, SplitKeepsEveryPieceEmptyOnesToo) {
    using V = std::vector<std::string>;
    EXPECT_EQ(StringUtil::Split("a.jpg,b.png", ','), (V{"a.jpg", "b.png"}));
    // Adjacent and trailing separators yield empty pieces, so positions stay meaningful. Even an
    // empty input gives one piece, not an empty list.
    EXPECT_EQ(StringUtil::Split("a,,b,", ','), (V{"a", "", "b", ""}));
    EXPECT_EQ(StringUtil::Split("", ','), V{""});
    EXPECT_EQ(StringUtil::Split("one", ','), V{"one"});
}

TEST(StringUtilTest, StringToJsonSplitsAFlatObject) {
    // The key "c" has no value and is dropped, which leaves three entries; "d" has an empty value
    // and is kept.
    const auto map = StringUtil::StringToJson("{\"a\":\"1\",\"b\":\"two words\",\"c\",\"d\":\"\"}");
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at("a"), "1");
    EXPECT_EQ(map.at("b"), "two words");
    EXPECT_EQ(map.at("d"), "");
    EXPECT_TRUE(StringUtil::StringToJson("{}").empty());
}

TEST(StringUtilTest, DateAndTimeTests) {
    struct Case {
        const char* text;
        bool date, time, dateTime;
    };
    // The checks go by form and not by a calendar: 30 February passes while 31 April and the year
    // 1999 do not. A true result therefore does not promise that the text parses. The three kinds
    // exclude one another, and a date and time must be parted by a single space.
    const Case cases[] = {
        {"2024-02-30", true, false, false},          {"2024-04-31", false, false, false},
        {"2024-03-31", true, false, false},          {"1999-12-31", false, false, false},
        {"23:59:59", false, true, false},            {"24:00:00", false, false, false},
        {"2024-02-30 23:59:59", false, false, true}, {"2024-02-30  23:59:59", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtil::IsDate(c.text), c.date);
        EXPECT_EQ(StringUtil::IsTime(c.text), c.time);
        EXPECT_EQ(StringUtil::IsDateTime(c.text), c.dateTime);
    }
}

TEST(StringUtilTest, GetDoubleRoundsAsADecimal) {
    using StringUtil::MidpointRounding;
    struct Case {
        std::optional<double> value;
        int length;
        MidpointRounding mode;
        double expected;
    };
    // ToEven sends the halves 2.5 to 2 and 3.5 to 4, and 1.2345 at three places to 1.234. Null
    // gives 0, and so does 1e30 instead of raising an error.
    const Case cases[] = {
        {2.5, 0, MidpointRounding::ToEven, 2.0},          {2.5, 0, MidpointRounding::AwayFromZero, 3.0},
        {-2.5, 0, MidpointRounding::AwayFromZero, -3.0},  {3.5, 0, MidpointRounding::ToEven, 4.0},
        {1.005, 2, MidpointRounding::AwayFromZero, 1.01},  // 15 digits make it a true midpoint
        {1.2345, 3, MidpointRounding::ToEven, 1.234},     {123.456, 1, MidpointRounding::ToEven, 123.5},
        {std::nullopt, 2, MidpointRounding::ToEven, 0.0}, {1e30, 2, MidpointRounding::ToEven, 0.0},
        {0.0001234, 5, MidpointRounding::ToEven, 0.00012},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StringUtil::GetDouble(c.value, c.length, c.mode), c.expected) << c.value.value_or(-1);
    EXPECT_THROW(StringUtil::GetDouble(1.0, 29, MidpointRounding::ToEven), std::out_of_range);
}

TEST(StringUtilTest, CompressRoundTripsAndRefusesDamagedData) {
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\n";  // spans many 4096-byte blocks
    // The last sample states its length because the string constructor would otherwise stop at the
    // leading zero byte. It shows that compression handles arbitrary bytes, not just text.
    for (const std::string& bytes : {std::string(), std::string("x"), big, std::string("\0\xff\x01", 3)}) {
        const std::string packed = StringUtil::Compress(bytes);
        EXPECT_EQ(StringUtil::DeCompress(packed), bytes);
    }
    EXPECT_LT(StringUtil::Compress(big).size(), big.size() / 4);
    EXPECT_EQ(StringUtil::GetDeCompressStr(StringUtil::Compress("d\xC3\xA9j\xC3\xA0")), "d\xC3\xA9j\xC3\xA0");
    // Bytes that are no UTF-8 come back with the replacement character.
    EXPECT_EQ(StringUtil::GetDeCompressStr(StringUtil::Compress("a\xFF" "b\xC3")), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");

    const std::string packed = StringUtil::Compress(big);
    // A stream cut in half must throw and not return the part that could still be unpacked.
    EXPECT_THROW(StringUtil::DeCompress(packed.substr(0, packed.size() / 2)), std::runtime_error);
    EXPECT_THROW(StringUtil::DeCompress("not compressed"), std::runtime_error);
    // Empty input is refused although empty content round-trips above, so compressing nothing
    // still yields some bytes.
    EXPECT_THROW(StringUtil::DeCompress(""), std::runtime_error);
}
