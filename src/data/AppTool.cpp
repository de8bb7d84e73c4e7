/*
 * Keeps preferences as text, numbers encrypted and strings on request, and answers questions about
 * the network state and error replies. A value is turned into text, encrypted, put in the store
 * and saved at once; reading runs the steps backwards, and a missing or unreadable value becomes
 * the getter's fallback instead of an exception. The network functions work on a cached status, so
 * RefreshNetConnectionStatus must run before their answers reflect the device.
 */
#include "data/AppTool.h"

#include <charconv>
#include <exception>
#include <system_error>

#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/RsaTool.h"
#include "platform/Preferences.h"

namespace AppTool {
namespace {

using VarnuEnum::LogLevel;

// Only the key and the kind of failure are logged: a stored value never is.
void logFailure(const std::string& key, const std::string& what) {
    FileTool::FileLog("preference \"" + key + "\": " + what, LogLevel::Error);
}

// The store is written whole; a failure (a full disk, say) is reported by the key whose change
// did not reach storage.
void save(const std::string& key) {
    if (!platform::preferences().save()) logFailure(key, "could not be saved");
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// Blanks around the number and a leading "+" are accepted, as the stored texts of older
// versions may have them; anything else after the number is not.
template <typename T>
std::optional<T> parseNumber(const std::string& text) {
    std::string number = trim(text);
    // from_chars accepts "-" but no "+", so one plus is removed: "+5" is read as 5. "+-5" keeps
    // its plus and is therefore refused instead of being read as -5, and a lone "+" fails too.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-') number.erase(0, 1);
    if (number.empty()) return std::nullopt;
    T value{};
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    // The whole text must be used up: "12px" is refused, and so is "12.5" when T is int. A number
    // out of T's range gives an error code and no value.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The decrypted text, or no value (logged) when the key is absent or the value unreadable.
std::optional<std::string> decrypted(const std::string& key) {
    const std::optional<std::string> stored = platform::preferences().get(key);
    if (!stored) return std::nullopt;
    try {
        return RsaTool::RsaDecrypt(ConstVar::PrivateKey(), *stored);
    } catch (const std::exception& e) {
        logFailure(key, std::string("cannot be decrypted (") + e.what() + ")");
        return std::nullopt;
    }
}

template <typename T>
std::optional<T> decryptedNumber(const std::string& key, const char* kind) {
    const std::optional<std::string> text = decrypted(key);
    if (!text) return std::nullopt;
    // An absent key was passed over silently by decrypted; text that decrypts but does not parse
    // is logged here by its kind alone.
    std::optional<T> value = parseNumber<T>(*text);
    if (!value) logFailure(key, std::string("is not ") + kind);
    return value;
}

void setEncrypted(const std::string& key, const std::string& text) {
    std::string stored;
    // Encryption comes before the store is touched, so a failure leaves the old entry intact.
    try {
        stored = RsaTool::RsaEncrypt(ConstVar::PublicKey(), text);
    } catch (const std::exception& e) {
        logFailure(key, std::string("cannot be encrypted (") + e.what() + "); the previous value stays");
        return;
    }
    platform::preferences().set(key, stored);
    save(key);
}

bool isMarker(const std::optional<std::string>& text, const std::string& marker) {
    // The trimmed text must equal the marker as a whole; a longer reply that merely contains it
    // does not count.
    if (!text || text->empty()) return false;
    return trim(*text) == marker;
}

template <typename T>
std::string numberText(T value, std::chars_format format, int precision = -1) {
    // 64 characters are enough for both uses: the largest float in fixed form with 3 decimals
    // takes 39 digits, a sign, a point and the decimals, 44 in all, and the shortest text of a
    // double is shorter.
    char buffer[64];
    const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, format)
                                      : std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

}  // namespace

bool HasKey(const std::string& key) { return platform::preferences().has(key); }

void SetString(const std::string& key, const std::optional<std::string>& value, bool rsa) {
    // No value is stored as an empty text, so HasKey is true afterwards; removing the entry takes
    // DeleteKey.
    const std::string text = value.value_or("");
    if (rsa) {
        setEncrypted(key, text);
        return;
    }
    platform::preferences().set(key, text);
    save(key);
}

std::string GetString(const std::string& key, bool drsa) {
    // drsa must match the rsa flag used when storing. An absent key, an unreadable value and a
    // stored empty text all give "".
    if (drsa) return decrypted(key).value_or("");
    return platform::preferences().get(key).value_or("");
}

void SetInt(const std::string& key, int value) { setEncrypted(key, std::to_string(value)); }

// A stored -1 cannot be told from a missing or unreadable value.
int GetInt(const std::string& key) { return decryptedNumber<int>(key, "an int").value_or(-1); }

void SetDouble(const std::string& key, double value) {
    // Shortest text that reads back as the same double; "." whatever the locale.
    setEncrypted(key, numberText(value, std::chars_format::general));
}

std::optional<double> GetDouble(const std::string& key) {
    const std::optional<float> value = decryptedNumber<float>(key, "a number");
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
}

// Rounded to three decimals: 1.23456 is stored as "1.235", and 0.0004 as "0.000".
void SetFloat(const std::string& key, float value) { setEncrypted(key, numberText(value, std::chars_format::fixed, 3)); }

std::optional<float> GetFloat(const std::string& key) { return decryptedNumber<float>(key, "a number"); }

void DeleteKey(const std::string& key) {
    // Leaving early for an absent key spares a write of the whole store.
    if (!platform::preferences().has(key)) return;
    platform::preferences().remove(key);
    save(key);
}

void DeleteAll() {
    platform::preferences().clear();
    if (!platform::preferences().save()) FileTool::FileLog("the preferences could not be saved", LogLevel::Error);
}

void RefreshNetConnectionStatus() {
    const platform::NetworkReachability status = platform::reachability();
    NetWorkModelEnabled = status == platform::NetworkReachability::ReachableViaCarrierDataNetwork ||
                          status == platform::NetworkReachability::ReachableViaLocalAreaNetwork;
    _lastStatus = status;
}

bool IsWifiModel() { return _lastStatus.load() == platform::NetworkReachability::ReachableViaLocalAreaNetwork; }

bool LocalNetConnectionStatus() {
    // On Wi-Fi the WIFIEnabled switch must be on as well; on a carrier network it is ignored. With
    // the switch off, a reachable Wi-Fi thus counts as offline and a reachable carrier network as
    // online.
    const bool online = IsWifiModel() ? NetWorkModelEnabled.load() && WIFIEnabled.load() : NetWorkModelEnabled.load();
    NetWorkEnabled = online;
    return online;
}

bool IsNetworkError(const std::optional<std::string>& text) { return isMarker(text, std::string(ConstVar::NetWorkErrorStr)); }

bool IsHttpError(const std::optional<std::string>& text) { return isMarker(text, std::string(ConstVar::HttpErrorStr)); }

bool IsWWWError(const std::optional<std::string>& text) { return IsHttpError(text) || IsNetworkError(text); }

// Tests the pointer width alone, so it is true for 32-bit ARM builds too.
bool Isx86() { return sizeof(void*) == 4; }

// Gregorian leap years: February has 29 days in 2000 and 2024 but 28 in 1900. A month outside 1 to
// 12 falls to the default and gives 30.
int DaysCount(int year, int month) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
        case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
        default: return 30;
    }
}

}  // namespace AppTool
