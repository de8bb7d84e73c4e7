#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "platform/Reachability.h"

// The app's stored settings (some values encrypted one by one), its view of whether the
// server can be reached, and the test that tells a failed HTTP request from a reply.
// Other subsystems add their own helpers to this namespace.
namespace AppTool {

// ---- Stored preferences -------------------------------------------------------------
// Every write saves the store at once. No value, plain or encrypted, ever reaches the log or
// the console: a failure names only the key. A value that cannot be decrypted or parsed reads
// as the accessor's absent value and is logged at Error; nothing here throws to its caller.

bool HasKey(const std::string& key);
// Stores value under key, encrypted under ConstVar::PublicKey() when rsa is set. No value is
// stored as the empty text. When encryption fails the previous value stays.
void SetString(const std::string& key, const std::optional<std::string>& value, bool rsa = false);
// The stored text, decrypted with ConstVar::PrivateKey() when drsa is set; "" when the key is
// absent or the value cannot be decrypted.
std::string GetString(const std::string& key, bool drsa = false);
// Always encrypted. GetInt gives -1 when the key is absent or the value is not an int.
void SetInt(const std::string& key, int value);
int GetInt(const std::string& key);
// Always encrypted, written with "." as decimal point whatever the locale. GetDouble reads the
// text in single precision (about seven significant digits) and widens it, so a stored
// 123456.789 reads back as 123456.7890625; no value when absent or not a number.
void SetDouble(const std::string& key, double value);
std::optional<double> GetDouble(const std::string& key);
// Always encrypted, with three decimals.
void SetFloat(const std::string& key, float value);
std::optional<float> GetFloat(const std::string& key);
// Deletes the key (and saves) when it exists.
void DeleteKey(const std::string& key);
void DeleteAll();

// ---- Network status ------------------------------------------------------------------
// Written by the main thread's drawing pass and probe, read from any thread.

// The device's reachability as last refreshed.
inline std::atomic<platform::NetworkReachability> _lastStatus{platform::NetworkReachability::NotReachable};
// The latest probe of the server on a local network reached it.
inline std::atomic<bool> WIFIEnabled{true};
// The device reported a connection at the last refresh.
inline std::atomic<bool> NetWorkModelEnabled{true};
// The app's online verdict, recomputed by every LocalNetConnectionStatus().
inline std::atomic<bool> NetWorkEnabled{true};

void RefreshNetConnectionStatus();
bool IsWifiModel();
// Online when the device has a connection and, on a local network, the latest probe reached
// the server. Uses the last refresh and probe; refreshes nothing itself.
bool LocalNetConnectionStatus();

// ---- HTTP result markers ---------------------------------------------------------------
// The HTTP helpers answer "3" (no network) or "2" (HTTP error) in place of a reply body.
// Compared after trimming; an empty or absent text is no error.
bool IsNetworkError(const std::optional<std::string>& text);
bool IsHttpError(const std::optional<std::string>& text);
bool IsWWWError(const std::optional<std::string>& text);

// Whether the process uses 4-byte pointers.
bool Isx86();

// ---- Calendar ----------------------------------------------------------------------------

// Days in the month: 31 for 1, 3, 5, 7, 8, 10 and 12; February 29 in a Gregorian leap year, else
// 28; 30 for any other value, months outside 1..12 included. Any year, 0 and below too.
int DaysCount(int year, int month);

}  // namespace AppTool
