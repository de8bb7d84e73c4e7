/*
 * Converts between date-time text and a zone-free count of seconds, and holds a clock built on it.
 * Both directions go through a day number relative to 1970-01-01, worked out by plain arithmetic,
 * so no zone or daylight-saving rule affects them. The mutex-guarded fixed_ selects the clock's
 * mode: while empty, the machine's local time is read; otherwise its value is the time.
 */
#include "fleet-server/ServerClock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace fleet {

namespace {

// Counts years from March, which puts the leap day last. 2000-03-01 gives era 5, yoe 0 and doy 0,
// so 5 * 146097 - 719468 = 11017.
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 belongs to era -1, not
    // 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections keep a leap day in its own year: doe 1460 gives 1459 / 365 = 3, where a
    // plain division would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp 0 is March; 10 and 11 are January and February, which the next line moves into the
    // following year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Needs exactly the given number of digits; pos and out change only on success.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    pos += digits;
    out = v;
    return true;
}

unsigned daysInMonth(int y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

}  // namespace

std::string formatWallTime(WallSeconds t) {
    std::int64_t days = t / 86400;
    std::int64_t rest = t % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 becomes day -1 with
    // rest 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buf;
}

std::optional<WallSeconds> parseWallTime(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::size_t pos = 0;
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!readNumber(text, pos, 4, y)) return std::nullopt;
    // The second separator must match this one, so "2024-05/06" is rejected.
    const char sep = pos < text.size() ? text[pos] : '\0';
    if (sep != '-' && sep != '/') return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, 2, mo) || pos >= text.size() || text[pos] != sep) return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, 2, d)) return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        ++pos;
        if (!readNumber(text, pos, 2, h) || pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        if (!readNumber(text, pos, 2, mi)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!readNumber(text, pos, 2, s)) return std::nullopt;
        }
        // A fraction or a zone suffix may follow; the stored form has neither.
        if (pos < text.size() && text[pos] != '.' && text[pos] != 'Z' && text[pos] != '+' && text[pos] != '-')
            return std::nullopt;
    }
    // The month is checked first because daysInMonth uses it as an array index.
    if (mo < 1 || mo > 12 || d < 1 || static_cast<unsigned>(d) > daysInMonth(y, static_cast<unsigned>(mo)) ||
        h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s;
}

WallSeconds systemLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday)) *
               86400 +
           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

WallSeconds ServerClock::now() const {
    std::lock_guard lock(mutex_);
    return fixed_ ? *fixed_ : systemLocalNow();
}

void ServerClock::set(WallSeconds t) {
    std::lock_guard lock(mutex_);
    fixed_ = t;
}

void ServerClock::set(std::string_view text) {
    // Parsed before any change, so bad text leaves the clock as it was. The other set takes the
    // lock itself; holding it here would deadlock.
    const auto t = parseWallTime(text);
    if (!t) throw std::invalid_argument("not a date-time: " + std::string(text));
    set(*t);
}

// Also stops a clock that was following the system, even with 0 seconds.
void ServerClock::advance(std::int64_t seconds) {
    std::lock_guard lock(mutex_);
    fixed_ = (fixed_ ? *fixed_ : systemLocalNow()) + seconds;
}

void ServerClock::followSystem() {
    std::lock_guard lock(mutex_);
    fixed_.reset();
}

bool ServerClock::followsSystem() const {
    std::lock_guard lock(mutex_);
    return !fixed_;
}

}  // namespace fleet
