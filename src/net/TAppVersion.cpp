/*
 * Decides whether a released version is newer than a local one. isNew splits both strings at the
 * dots and compares them pair by pair, converting a part only when its turn comes. A failed
 * conversion travels as an exception from wholeNumber to isNew, which logs it and answers false.
 */
#include "net/TAppVersion.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "data/FileTool.h"
#include "platform/Paths.h"

namespace {

// Empty parts are kept, so "1..2" gives three parts and "" gives one.
std::vector<std::string> parts(const std::string& version) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    while (true) {
        const auto dot = version.find('.', from);
        out.push_back(version.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) return out;
        from = dot + 1;
    }
}

long long wholeNumber(const std::string& part) {
    const auto first = part.find_first_not_of(" \t");
    const auto last = part.find_last_not_of(" \t");
    if (first == std::string::npos) throw std::invalid_argument("empty version part");
    const char* begin = part.data() + first;
    const char* end = part.data() + last + 1;
    // from_chars accepts a minus sign but not a plus.
    if (*begin == '+') ++begin;
    long long value = 0;
    // The ptr check rejects "3b", which would otherwise pass as 3; ec reports a value too large
    // for long long.
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) throw std::invalid_argument("version part \"" + part + "\" is not a whole number");
    return value;
}

}  // namespace

bool TAppVersion::isNew(const std::string& localVersion) const {
    const std::string local = localVersion.empty() ? ::platform::appVersion() : localVersion;
    if (!late_version || late_version->empty()) return false;
    const auto late = parts(*late_version);
    const auto mine = parts(local);
    if (late.size() != mine.size()) return false;
    try {
        for (std::size_t i = 0; i < late.size(); ++i) {
            // For 1.10.0 against 1.9.5 the second pair, 10 over 9, settles it; as text "10" would
            // sort before "9".
            const long long a = wholeNumber(late[i]);
            const long long b = wholeNumber(mine[i]);
            if (a > b) return true;
            if (a < b) return false;
        }
    } catch (const std::exception& e) {
        FileTool::FileLog("isNew " + *late_version + " against " + local + ": " + e.what(), VarnuEnum::LogLevel::Error);
    }
    return false;
}
