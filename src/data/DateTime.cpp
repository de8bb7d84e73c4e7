/*
 * Converts between one count of wall-clock milliseconds and calendar fields, and between that
 * count and text. Reading a value splits the count with floorDiv into a day number and a time of
 * day, then turns the day number into a date with civilFromDays. Building one goes the other way:
 * both parsers collect fields, check their ranges and hand them to fromParts, which uses
 * daysFromCivil. Operations return new values and leave the object as it was; the platform clock
 * is read only for the current time.
 */
#include "data/DateTime.h"

#include <array>
#include <cmath>

#include "platform/Clock.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division cuts toward zero, so negative years are lowered first: -1 gives -400 / 400 = -1,
    // and yoe becomes 399, within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp counted from March = 0: April, mp
    // 1, gives 31. January, mp 10, gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

// The inverse of daysFromCivil, with the same March-based years and 400-year eras; the two must
// change together.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next. Day 0 has doe 135080: (135080 - 92 + 3 - 0) / 365 = 369, which is 1969
    // counted from March.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds down where plain division cuts toward zero, so times before 1970 fall on the right day.
// With -1 ms the day is -1, not 0, and the time of day is 86399999 ms, or 23:59:59.999.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};

// Pads with zeros but never cuts: 5 at width 2 gives "05", 2024 at width 2 stays "2024". A minus
// sign is not counted in the width.
void appendNumber(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

// i must lie inside s, as the character there is counted unseen.
size_t runLength(std::string_view s, size_t i) {
    size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

}  // namespace

// Checks nothing: the parsers test the ranges before they call it. An hour of 24 would simply run
// on into the next day.
DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime(days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond);
}

DateTime DateTime::fromUnixMs(int64_t unixMs, int64_t utcOffsetSeconds) {
    return DateTime(unixMs + utcOffsetSeconds * 1000);
}

// The offset is asked for the same instant that was read, so the two agree even around a change of
// the zone's offset.
DateTime DateTime::now() {
    const auto& c = platform::clock();
    const int64_t ms = c.unixMs();
    return fromUnixMs(ms, c.utcOffsetSeconds(ms));
}

DateTime DateTime::utcNow() { return DateTime(platform::clock().unixMs()); }

// A month outside 1..12 has 0 days. Century years are leap only when divisible by 400: 2000 is,
// 1900 is not.
int DateTime::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

// Walks the pattern run by run. A run that is not one of the listed fields is matched as literal
// text, and a field the pattern lacks keeps its default, so "yyyy_MM_dd" yields midnight.
std::optional<DateTime> DateTime::parseExact(std::string_view text, std::string_view pattern) {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
    size_t t = 0;
    for (size_t p = 0; p < pattern.size();) {
        const char c = pattern[p];
        const size_t n = runLength(pattern, p);
        int* field = nullptr;
        if (c == 'y' && n == 4) field = &year;
        else if (c == 'M' && n == 2) field = &month;
        else if (c == 'd' && n == 2) field = &day;
        else if (c == 'H' && n == 2) field = &hour;
        else if (c == 'm' && n == 2) field = &minute;
        else if (c == 's' && n == 2) field = &second;
        else if (c == 'f' && n == 3) field = &ms;
        if (field) {
            // A field takes exactly n digits, with no sign or blank, so "3" fails for MM where
            // "03" passes.
            if (t + n > text.size()) return std::nullopt;
            int value = 0;
            for (size_t k = 0; k < n; ++k) {
                const char d = text[t + k];
                if (d < '0' || d > '9') return std::nullopt;
                value = value * 10 + (d - '0');
            }
            *field = value;
            t += n;
            p += n;
        } else {
            if (t >= text.size() || text[t] != c) return std::nullopt;
            ++t;
            ++p;
        }
    }
    if (t != text.size()) return std::nullopt;
    // Digits alone cannot make a negative value, so the time fields need only upper limits.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return fromParts(year, month, day, hour, minute, second, ms);
}

DateTime::Parts DateTime::parts() const {
    const int64_t days = floorDiv(ms_, kMsPerDay);
    const Civil c = civilFromDays(days);
    // Less than a day of milliseconds, at most 86399999, so it fits an int.
    const auto ms = static_cast<int>(ms_ - days * kMsPerDay);
    return {static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day), ms / 3600000, ms / 60000 % 60,
            ms / 1000 % 60, ms % 1000};
}

int DateTime::year() const { return static_cast<int>(civilFromDays(floorDiv(ms_, kMsPerDay)).year); }
int DateTime::month() const { return static_cast<int>(civilFromDays(floorDiv(ms_, kMsPerDay)).month); }
int DateTime::day() const { return static_cast<int>(civilFromDays(floorDiv(ms_, kMsPerDay)).day); }
int DateTime::hour() const { return static_cast<int>(ms_ - floorDiv(ms_, kMsPerDay) * kMsPerDay) / 3600000; }
int DateTime::minute() const {
    return static_cast<int>((ms_ - floorDiv(ms_, kMsPerDay) * kMsPerDay) / 60000 % 60);
}
int DateTime::second() const { return static_cast<int>((ms_ - floorDiv(ms_, kMsPerDay) * kMsPerDay) / 1000 % 60); }
int DateTime::millisecond() const { return static_cast<int>(ms_ - floorDiv(ms_, 1000) * 1000); }

int DateTime::dayOfWeek() const {
    const int64_t days = floorDiv(ms_, kMsPerDay);  // 1970-01-01 was a Thursday
    // Day 0 gives 4, Thursday. Adding 7 lifts the negative remainder of earlier days: day -1 gives
    // (-1 + 7 + 4) % 7 = 3, Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

DateTime DateTime::date() const { return DateTime(floorDiv(ms_, kMsPerDay) * kMsPerDay); }

DateTime DateTime::addSeconds(double seconds) const {
    // Rounds to the nearest millisecond, so a product that lands a hair below a whole number does
    // not lose one.
    return DateTime(ms_ + static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

DateTime DateTime::addMonths(int months) const {
    const Civil c = civilFromDays(floorDiv(ms_, kMsPerDay));
    // Counts months from year 0, so year changes need no special case. 31 January 2024 plus 1 is
    // 24289, which is 2024 and month 2, and the day is clamped to 29. Going back a month then
    // gives 29 January, not the 31st.
    int64_t total = c.year * 12 + (c.month - 1) + months;
    const int year = static_cast<int>(floorDiv(total, 12));
    const int month = static_cast<int>(total - static_cast<int64_t>(year) * 12) + 1;
    const int day = std::min(static_cast<int>(c.day), daysInMonth(year, month));
    const int64_t timeOfDay = ms_ - floorDiv(ms_, kMsPerDay) * kMsPerDay;
    return DateTime(daysFromCivil(year, month, day) * kMsPerDay + timeOfDay);
}

// Works run by run with no quoting or escapes, so a pattern letter meant as plain text is replaced
// too.
std::string DateTime::format(std::string_view pattern) const {
    const Civil c = civilFromDays(floorDiv(ms_, kMsPerDay));
    const int h = hour(), mi = minute(), s = second(), f = millisecond();
    std::string out;
    for (size_t p = 0; p < pattern.size();) {
        const char ch = pattern[p];
        const size_t n = runLength(pattern, p);
        switch (ch) {
            case 'y':
                // Below four letters only the last two digits of the year remain: 2005 is "05" for
                // yy and "5" for y.
                if (n >= 4) appendNumber(out, c.year, static_cast<int>(n));
                else appendNumber(out, c.year % 100, static_cast<int>(n == 1 ? 1 : 2));
                break;
            case 'M':
                if (n >= 4) out += kMonthNames[c.month - 1];
                else if (n == 3) out += std::string(kMonthNames[c.month - 1]).substr(0, 3);
                else appendNumber(out, c.month, static_cast<int>(n));
                break;
            case 'd': appendNumber(out, c.day, static_cast<int>(std::min<size_t>(n, 2))); break;
            case 'H': appendNumber(out, h, static_cast<int>(std::min<size_t>(n, 2))); break;
            // Midnight and noon both show as 12, and 13 as 1.
            case 'h': appendNumber(out, h % 12 == 0 ? 12 : h % 12, static_cast<int>(std::min<size_t>(n, 2))); break;
            case 'm': appendNumber(out, mi, static_cast<int>(std::min<size_t>(n, 2))); break;
            case 's': appendNumber(out, s, static_cast<int>(std::min<size_t>(n, 2))); break;
            case 't': out += h < 12 ? (n == 1 ? "A" : "AM") : (n == 1 ? "P" : "PM"); break;
            // The fraction is cut, not rounded: 987 ms is "9" for f. Past three letters zeros
            // follow, so 7 ms is "00700" for fffff.
            case 'f': {
                std::string digits;
                appendNumber(digits, f, 3);
                digits.resize(std::max<size_t>(n, 3), '0');
                out += digits.substr(0, n);
                break;
            }
            case 'F': {
                std::string digits;
                appendNumber(digits, f, 3);
                digits.resize(std::max<size_t>(n, 3), '0');
                digits = digits.substr(0, n);
                while (!digits.empty() && digits.back() == '0') digits.pop_back();
                // With no digits left the point goes too: "ss.FFF" writes 5 s as "05", and 5.5 s
                // as "05.5".
                if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                out += digits;
                break;
            }
            default: out.append(n, ch); break;
        }
        p += n;
    }
    return out;
}

namespace {

// Reads between minDigits and maxDigits digits at text[i]; advances i.
std::optional<int> readNumber(std::string_view text, size_t& i, size_t minDigits, size_t maxDigits) {
    size_t n = 0;
    int value = 0;
    while (i + n < text.size() && n < maxDigits && text[i + n] >= '0' && text[i + n] <= '9') {
        value = value * 10 + (text[i + n] - '0');
        ++n;
    }
    // A failure leaves i where it was. Digits beyond maxDigits stay unread for the caller's next
    // check to meet.
    if (n < minDigits) return std::nullopt;
    i += n;
    return value;
}

}  // namespace

// Reads from left to right, and each optional part is entered only when text remains, so a date
// may end the text but a lone "T" after it fails.
std::optional<DateTime> DateTime::parse(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);

    size_t i = 0;
    const auto year = readNumber(text, i, 4, 4);
    if (!year || i >= text.size() || (text[i] != '-' && text[i] != '/')) return std::nullopt;
    // The second separator must equal the first: "2024-3/5" is refused.
    const char dateSeparator = text[i++];
    const auto month = readNumber(text, i, 1, 2);
    if (!month || i >= text.size() || text[i] != dateSeparator) return std::nullopt;
    ++i;
    const auto day = readNumber(text, i, 1, 2);
    if (!day) return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0;
    if (i < text.size()) {
        if (text[i] != ' ' && text[i] != 'T') return std::nullopt;
        ++i;
        const auto h = readNumber(text, i, 1, 2);
        if (!h || i >= text.size() || text[i] != ':') return std::nullopt;
        ++i;
        const auto m = readNumber(text, i, 2, 2);
        if (!m) return std::nullopt;
        hour = *h;
        minute = *m;
        if (i < text.size()) {
            if (text[i] != ':') return std::nullopt;
            ++i;
            const auto s = readNumber(text, i, 2, 2);
            if (!s) return std::nullopt;
            second = *s;
            if (i < text.size()) {
                if (text[i] != '.') return std::nullopt;
                ++i;
                const size_t start = i;
                // Used only to require one to seven digits and to move i; the number itself would
                // lose leading zeros, as in ".05".
                const auto fraction = readNumber(text, i, 1, 7);
                if (!fraction) return std::nullopt;
                // Milliseconds from the first three digits, the rest dropped.
                const std::string_view digits = text.substr(start, i - start);
                // Missing digits count as zero: ".5" goes 5, 50, 500, while ".1239" stops at 123.
                for (size_t k = 0; k < 3; ++k) ms = ms * 10 + (k < digits.size() ? digits[k] - '0' : 0);
            }
        }
        // Only a fraction can leave text behind here, such as an eighth digit or a "Z".
        if (i != text.size()) return std::nullopt;
    }
    // The month is tested before the day, and daysInMonth refuses dates such as 30 February.
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return fromParts(*year, *month, *day, hour, minute, second, ms);
}
