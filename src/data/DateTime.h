#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A local wall-clock date and time with millisecond precision: the value the app stores,
// shows and compares ("yyyy-MM-dd HH:mm:ss"). It carries no time zone; now() reads the
// platform clock and turns it into local time.
class DateTime {
public:
    // The zero value, 0001-01-01 00:00:00.
    constexpr DateTime() = default;

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    // The local time of an instant, given the zone offset in seconds.
    static DateTime fromUnixMs(int64_t unixMs, int64_t utcOffsetSeconds);
    // Now, in local time and in UTC, from the platform clock.
    static DateTime now();
    static DateTime utcNow();

    // Parses text that matches the pattern exactly (same length, literals equal). Numeric
    // fields: yyyy, MM, dd, HH, mm, ss, fff. Invalid dates (month 13, 30 February) fail.
    static std::optional<DateTime> parseExact(std::string_view text, std::string_view pattern);
    // Reads the usual written forms of a local date and time, with blanks around them ignored:
    // "yyyy-MM-dd HH:mm:ss", without the seconds, or the date alone (midnight); "/" in place of
    // "-", "T" in place of the blank, month, day and hour of one or two digits, and a fraction of
    // a second of up to seven digits after the seconds ("2024-03-05T07:09:00.5"). Anything else,
    // and impossible dates or times, give no value.
    static std::optional<DateTime> parse(std::string_view text);

    // Formats with .NET-style custom patterns: yyyy, MMMM, MMM, MM, M, dd, d, HH, H, hh, h,
    // mm, m, ss, s, fff, ff, f, FFFFFFF (trailing zeros dropped, with the point before it when
    // nothing remains), tt (AM/PM). Anything else is copied.
    std::string format(std::string_view pattern) const;

    // The calendar date and the time of day, found at once.
    struct Parts {
        int year, month, day, hour, minute, second, millisecond;
    };
    Parts parts() const;
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    // 0 Sunday .. 6 Saturday.
    int dayOfWeek() const;
    static int daysInMonth(int year, int month);

    DateTime date() const;  // midnight of the same day
    DateTime addMilliseconds(int64_t ms) const { return DateTime(ms_ + ms); }
    DateTime addSeconds(double seconds) const;
    DateTime addMinutes(int64_t minutes) const { return addMilliseconds(minutes * 60000); }
    DateTime addHours(int64_t hours) const { return addMilliseconds(hours * 3600000); }
    DateTime addDays(int64_t days) const { return addMilliseconds(days * 86400000); }
    DateTime addMonths(int months) const;  // clamps the day to the new month's length

    // Milliseconds since 1970-01-01 00:00 of the same wall clock (no zone).
    int64_t wallMs() const { return ms_; }
    static DateTime fromWallMs(int64_t ms) { return DateTime(ms); }
    // The instant this local time stands for, given the zone offset in seconds.
    int64_t toUnixMs(int64_t utcOffsetSeconds) const { return ms_ - utcOffsetSeconds * 1000; }

    bool isZero() const { return ms_ == kZero; }
    auto operator<=>(const DateTime&) const = default;

private:
    static constexpr int64_t kZero = -62135596800000;  // 0001-01-01 relative to 1970-01-01
    explicit constexpr DateTime(int64_t ms) : ms_(ms) {}
    int64_t ms_ = kZero;
};

// Milliseconds between two times (a - b).
inline int64_t operator-(const DateTime& a, const DateTime& b) { return a.wallMs() - b.wallMs(); }
