#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// Where the app reads the time of day. Production uses the system clock; tests install a
// TestClock so that every time-dependent text (log names, row ids, stamps) is exact.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t unixMs() const = 0;
    // Offset of local time from UTC at the given instant, in seconds (east positive).
    virtual int64_t utcOffsetSeconds(int64_t unixMs) const = 0;
    // Seconds of real time since an arbitrary start, never going back (offline and
    // background timing).
    virtual double realtimeSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    int64_t unixMs() const override;
    int64_t utcOffsetSeconds(int64_t unixMs) const override;
    double realtimeSeconds() const override;
};

// A clock that only moves when told to.
class TestClock final : public Clock {
public:
    explicit TestClock(int64_t unixMs = 0, int64_t utcOffsetSeconds = 0)
        : ms_(unixMs), offset_(utcOffsetSeconds) {}
    int64_t unixMs() const override { return ms_.load(); }
    int64_t utcOffsetSeconds(int64_t) const override { return offset_.load(); }
    double realtimeSeconds() const override { return realtimeNanos_.load() / 1e9; }
    void setUnixMs(int64_t ms) { ms_ = ms; }
    void setUtcOffsetSeconds(int64_t s) { offset_ = s; }
    // Moves wall time and real time forward together.
    void advanceMs(int64_t ms) { advanceNanos(ms * 1'000'000); }
    // The same in nanoseconds; wall time moves in whole milliseconds, never drifting from real
    // time however the steps are cut. Real time is kept as a whole number of nanoseconds so
    // that stepping frames adds up exactly.
    void advanceNanos(int64_t ns) {
        const int64_t before = realtimeNanos_.load();
        const int64_t after = before + ns;
        realtimeNanos_ = after;
        ms_ += after / 1'000'000 - before / 1'000'000;
    }

private:
    std::atomic<int64_t> ms_;
    std::atomic<int64_t> offset_;
    std::atomic<int64_t> realtimeNanos_{0};
};

// The clock in use; the system clock unless a test installed another. The pointer is not
// owned; pass nullptr to go back to the system clock.
const Clock& clock();
void setClock(const Clock* clock);

}  // namespace platform
