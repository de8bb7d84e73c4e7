/*
 * Checks the date-time value type: formatting and parsing, the current time, calendar steps and
 * the split into fields. Most values are built with fromParts and compared through their formatted
 * text, so a failure is readable. The current time comes from a replaceable clock that is shared
 * by the process, and the test that installs one removes it again. Parsing answers with an empty
 * optional for text that is no valid date.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/DateTime.h"
#include "platform/Clock.h"

TEST(DateTimeTest, FormatsAndParsesTheStoredForm) {
    const DateTime t = DateTime::fromParts(2021, 3, 4, 14, 5, 9, 120);
    EXPECT_EQ(t.format("yyyy-MM-dd HH:mm:ss"), "2021-03-04 14:05:09");
    // Hour 14 becomes 2 with PM, and h writes it without a leading zero.
    EXPECT_EQ(t.format("MMMM dd,yyyy h:mm:ss tt"), "March 04,2021 2:05:09 PM");
    // F drops trailing zeros, so 120 milliseconds appear as .12; with zero milliseconds, as in the
    // next check, the point goes too.
    EXPECT_EQ(t.format("yyyy-MM-dd HH:mm:ss.FFFFFFF"), "2021-03-04 14:05:09.12");
    EXPECT_EQ(t.addMilliseconds(-120).format("yyyy-MM-dd HH:mm:ss.FFFFFFF"), "2021-03-04 14:05:09");
    // The stored form has no fraction, so the 120 milliseconds are taken off before comparing. An
    // empty result would compare unequal.
    EXPECT_EQ(DateTime::parseExact("2021-03-04 14:05:09", "yyyy-MM-dd HH:mm:ss"), t.addMilliseconds(-120));
    EXPECT_FALSE(DateTime::parseExact("2021-02-30 14:05:09", "yyyy-MM-dd HH:mm:ss"));
    EXPECT_FALSE(DateTime::parseExact("2021-03-04T14:05:09", "yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(DateTime().isZero());
    EXPECT_EQ(DateTime().format("yyyy-MM-dd HH:mm:ss"), "0001-01-01 00:00:00");
}

TEST(DateTimeTest, NowFollowsTheInstalledClock) {
    // The second argument is the offset from UTC in seconds: 3600 puts local time one hour ahead,
    // 15:05:09 against 14:05:09.
    platform::TestClock clock(1614866709000, 3600);  // 2021-03-04 14:05:09 UTC
    platform::setClock(&clock);
    EXPECT_EQ(DateTime::now().format("yyyy-MM-dd HH:mm:ss"), "2021-03-04 15:05:09");
    EXPECT_EQ(DateTime::utcNow().format("yyyy-MM-dd HH:mm:ss"), "2021-03-04 14:05:09");
    // The installed pointer refers to a local object, so it has to be taken back before the
    // function ends.
    platform::setClock(nullptr);
}

TEST(DateTimeTest, CalendarArithmetic) {
    // February 2024 has no 31st, so the day is cut to the last of the month, the 29th.
    EXPECT_EQ(DateTime::fromParts(2024, 1, 31).addMonths(1), DateTime::fromParts(2024, 2, 29));
    // The first of January 2020 was a Wednesday, which is 3 when Sunday counts as 0.
    EXPECT_EQ(DateTime::fromParts(2020, 1, 1).dayOfWeek(), 3);
    EXPECT_EQ(DateTime::fromParts(1969, 12, 31, 23, 59, 59).format("yyyy-MM-dd HH:mm:ss"), "1969-12-31 23:59:59");
}

TEST(DateTimeTest, PartsAreTheSingleFieldsAtOnce) {
    // Before 1970 (negative milliseconds), the last millisecond of a day, a leap day, year 1.
    for (const DateTime t : {DateTime::fromParts(1969, 12, 31, 23, 59, 59, 999), DateTime::fromParts(2024, 2, 29, 0, 0, 0, 1),
                             DateTime::fromParts(2021, 3, 4, 14, 5, 9, 120), DateTime()}) {
        const DateTime::Parts p = t.parts();
        // Comparing lists prints all fields at once when one of them differs.
        EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
                  std::vector<int>({t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second(), t.millisecond()}))
            << t.format("yyyy-MM-dd HH:mm:ss.fff");
    }
    // This instant is -1 millisecond from the 1970 epoch, where a plain remainder would give -1.
    // The loop compares two ways of reading the field with each other; this line fixes the value
    // itself.
    EXPECT_EQ(DateTime::fromParts(1969, 12, 31, 23, 59, 59, 999).parts().millisecond, 999);
}

TEST(DateTimeTest, ParsesTheUsualWrittenForms) {
    struct Case {
        const char* text;
        const char* read;  // nullptr: no value
    };
    // Missing times are read as midnight and missing seconds as zero, outer blanks are ignored,
    // and a longer fraction is cut to milliseconds: .1234567 gives .123. Dates that do not exist,
    // hour 24, mixed separators and an added PM give no value.
    for (const Case& c : std::vector<Case>{
             {"2024-03-05 07:09:00", "2024-03-05 07:09:00.000"},
             {"2024-03-05 07:09", "2024-03-05 07:09:00.000"},
             {"2024-03-05", "2024-03-05 00:00:00.000"},
             {"2024/3/5 7:09:30", "2024-03-05 07:09:30.000"},
             {"2024-03-05T07:09:00", "2024-03-05 07:09:00.000"},
             {"  2024-03-05 07:09:00.1234567 ", "2024-03-05 07:09:00.123"},
             {"2024-02-29", "2024-02-29 00:00:00.000"},
             {"2023-02-29", nullptr},
             {"2024-00-00 00:00:00", nullptr},
             {"2024-03-05 24:00", nullptr},
             {"2024-03/05", nullptr},
             {"2024-03-05 07:09:00 PM", nullptr},
             {"05.03.2024", nullptr},
             {"", nullptr},
             {"yesterday", nullptr},
         }) {
        const auto value = DateTime::parse(c.text);
        // Both sides turn a missing value into "none", so no null pointer is compared as text.
        EXPECT_EQ(value ? value->format("yyyy-MM-dd HH:mm:ss.fff") : "none", c.read ? c.read : "none") << c.text;
    }
}
