/*
 * Builds the identifiers and names that new rows get, and passes stored objects' texts on to the
 * preferences. GUIDs and notice ids take their bytes from randomBytes, which serves each thread
 * from its own block. Rule numbers come from the clock and share one last-issued value under
 * ruleNumLock, so threads cannot draw the same millisecond. The functions that take an account
 * look up its t_user row first and put the fid into the number or prefix.
 */
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>

#include "data/AppTool.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/ValueText.h"
#include "data/trigger_message.h"
#include "platform/Clock.h"
#include "platform/EngineLog.h"

namespace {

// The one column of t_user the generators need.
struct UserFid : JsonModel {
    std::optional<int32_t> fid;
    JSON_MODEL(UserFid, JsonModel, fid)
};

// The result of the request-number query.
struct MaxRequestNum : JsonModel {
    std::optional<int64_t> maxnum;
    JSON_MODEL(MaxRequestNum, JsonModel, maxnum)
};

constexpr int64_t kEpoch2020UtcMs = 1577836800000;  // 2020-01-01 00:00:00 UTC

std::mutex ruleNumLock;
// The lowest value lets the first call take the clock's time as it is.
int64_t lastRuleMs = std::numeric_limits<int64_t>::min();

std::string fidText(const std::optional<int32_t>& fid) { return fid ? std::to_string(*fid) : std::string(); }

// Pads to four digits and keeps longer numbers whole: 7 gives "0007", 12345 stays, -5 gives
// "-0005". Widening to 64 bits first keeps abs defined for the smallest int.
std::string padded4(int fid) {
    std::string digits = std::to_string(std::abs(static_cast<int64_t>(fid)));
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return fid < 0 ? "-" + digits : digits;
}

// Random bytes for ids from the system's generator, drawn a block at a time: one call per id
// cost more than everything else a report save does for its item rows. Each thread has its own
// block, and no byte is handed out twice.
void randomBytes(unsigned char* out, size_t count) {
    constexpr size_t kBlock = 1024;
    thread_local unsigned char block[kBlock];
    // Counts the unused bytes at the block's end, so the next one lies at kBlock - left. With 8
    // left and 16 wanted, the loop copies 8, refills and copies the other 8.
    thread_local size_t left = 0;
    while (count > 0) {
        if (left == 0) {
            // RAND_bytes reports success with 1 only; otherwise the block is filled from
            // std::random_device, one draw per byte.
            if (RAND_bytes(block, static_cast<int>(kBlock)) != 1) {
                std::random_device device;
                for (unsigned char& x : block) x = static_cast<unsigned char>(device());
            }
            left = kBlock;
        }
        const size_t n = std::min(count, left);
        std::memcpy(out, block + (kBlock - left), n);
        // Wipes the bytes just handed out, so the block holds no copy of ids already issued.
        std::memset(block + (kBlock - left), 0, n);
        left -= n;
        out += n;
        count -= n;
    }
}

}  // namespace

namespace QorVar {

std::string NewGuid(const std::string& format) {
    unsigned char b[16];
    randomBytes(b, sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4, random
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* const hex = "0123456789abcdef";
    const auto hexOf = [&](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i) {
            s += hex[b[i] >> 4];
            s += hex[b[i] & 0xF];
        }
        return s;
    };
    const std::string d = hexOf(0, 4) + "-" + hexOf(4, 6) + "-" + hexOf(6, 8) + "-" + hexOf(8, 10) + "-" + hexOf(10, 16);
    if (format.empty() || format == "D" || format == "d") return d;
    if (format == "N" || format == "n") return hexOf(0, 16);
    if (format == "B" || format == "b") return "{" + d + "}";
    if (format == "P" || format == "p") return "(" + d + ")";
    if (format == "X" || format == "x") {
        std::string x = "{0x" + hexOf(0, 4) + ",0x" + hexOf(4, 6) + ",0x" + hexOf(6, 8) + ",{";
        // Bytes 8 to 15 each become their own 0x item inside the inner braces, with a comma before
        // all but the first.
        for (int i = 8; i < 16; ++i) x += (i > 8 ? ",0x" : "0x") + hexOf(i, i + 1);
        return x + "}}";
    }
    throw std::invalid_argument("Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\", \"b\", \"X\" or \"x\".");
}

// Gives a random id from 1 to 2^53 - 1, a range a double holds exactly. Since 2^64 is a multiple
// of 2^53, the remainder favours no value; a zero is drawn again.
int64_t NewNoticeId() {
    constexpr std::uint64_t kBelow = std::uint64_t{1} << 53;
    std::uint64_t id = 0;
    while (id == 0) {
        unsigned char b[8];
        randomBytes(b, sizeof b);
        std::uint64_t value = 0;
        for (const unsigned char byte : b) value = value << 8 | byte;
        id = value % kBelow;
    }
    return static_cast<int64_t>(id);
}

int64_t getRuleNum(std::optional<int> userFid) {
    try {
        int64_t ms = platform::clock().unixMs() - kEpoch2020UtcMs;
        {
            // Comparing and updating must stay under one lock. With 500 issued last, a clock at
            // 500, or set back to 400, gives 501.
            std::lock_guard guard(ruleNumLock);
            if (ms <= lastRuleMs) ms = lastRuleMs + 1;
            lastRuleMs = ms;
        }
        // Fid 12 at 200000000000 ms gives "2" + "0012" + "200000000000", read as
        // 20012200000000000. With twelve millisecond digits, a six-digit fid still fits into 64
        // bits.
        return ValueText::parseInt64("2" + (userFid ? padded4(*userFid) : std::string()) + std::to_string(ms));
    } catch (const std::exception& e) {
        platform::engineLog(platform::LogType::Error, std::string("getRuleNum: ") + e.what());
        return 0;
    }
}

int64_t getRuleNumByAccount(const std::string& account) {
    const std::optional<UserFid> user = QorSqliteTool::getUserByAccount<UserFid>(account);
    if (!user) throw std::runtime_error("no user row for the account");
    // A row without a fid is no error here: the number is then built without the fid digits.
    return getRuleNum(user->fid);
}

std::string getRuleNumStrByAccount(const std::string& account) { return std::to_string(getRuleNumByAccount(account)); }

std::string createInspectionName2(const std::string& account) {
    const std::optional<UserFid> user = QorSqliteTool::getUserByAccount<UserFid>(account);
    const std::string prefix = user ? "B" + fidText(user->fid) + "-" : "B";
    const DateTime start = *DateTime::parseExact("2020-01-01 00:00:00", "yyyy-MM-dd HH:mm:ss");
    // Cutting a twelve-digit difference to eight digits drops the last four: 203456789012 becomes
    // 20345678.
    return prefix + std::to_string(DateTime::now() - start).substr(0, 8);
}

// Reserves nothing: until a row with the new number is stored, another call returns the same one.
std::string createRequestNum(const std::string& account) {
    const std::optional<UserFid> user = QorSqliteTool::getUserByAccount<UserFid>(account);
    const std::string prefix = user ? "M" + fidText(user->fid) + "-" : "M";
    return prefix + std::to_string(getMaxRequestNumByPref(prefix));
}

int getMaxRequestNumByPref(const std::string& prefix) {
    // SQLite's substr counts from 1, so for "M12-" the start is 5 and "M12-37" yields 37. The cast
    // makes the maximum numeric; as text, "9" would beat "10".
    const std::optional<MaxRequestNum> row = QorSqliteTool::SelectDataFromSqliteDB<MaxRequestNum>(
        "select max(cast(substr(requestnum,@start) as integer)) as maxnum from maintenance_request "
        "where requestnum like @pattern limit 1",
        "getMaxRequestNumByPref", {},
        {{"@start", static_cast<int64_t>(prefix.size()) + 1}, {"@pattern", prefix + "%"}});
    // max over no matching rows still returns one row, holding NULL, so both the row and its value
    // are checked.
    if (!row || !row->maxnum) return 1;
    return static_cast<int>(*row->maxnum + 1);
}

namespace stored_detail {

void setText(const std::string& key, const std::string& text, bool rsa) { AppTool::SetString(key, text, rsa); }

std::string getText(const std::string& key, bool rsa) {
    // An absent key ends here without reaching GetString; getGlobalData turns the empty text into
    // nullopt.
    if (!AppTool::HasKey(key)) return "";
    return AppTool::GetString(key, rsa);
}

}  // namespace stored_detail

}  // namespace QorVar
