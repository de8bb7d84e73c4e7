#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fleet {

// Seconds of local wall-clock time since 1970-01-01 00:00, without a zone. The app compares
// pick dates with its own local time, so the server stamps and answers local time too.
using WallSeconds = std::int64_t;

// "yyyy-MM-dd HH:mm:ss".
std::string formatWallTime(WallSeconds t);
// Reads the date-time forms that arrive from phones and tests: "yyyy-MM-dd HH:mm:ss" with a
// blank or "T" between date and time, "/" instead of "-", an optional fraction or zone
// suffix (ignored), or a date alone. Anything else gives nothing.
std::optional<WallSeconds> parseWallTime(std::string_view text);
WallSeconds systemLocalNow();

// The server's clock. It follows the machine's local time until a test or the control
// endpoint sets it; from then on it stands still except when advanced, so tests never
// depend on how long a step took.
class ServerClock {
public:
    WallSeconds now() const;
    std::string nowText() const { return formatWallTime(now()); }
    void set(WallSeconds t);
    // Throws std::invalid_argument for text that is not a date-time.
    void set(std::string_view text);
    void advance(std::int64_t seconds);
    void followSystem();
    bool followsSystem() const;

private:
    mutable std::mutex mutex_;
    std::optional<WallSeconds> fixed_;
};

}  // namespace fleet
