// Where the time comes from: the system's wall and steady clocks, unless a test has put its
// own clock in.
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {

int64_t SystemClock::unixMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::utcOffsetSeconds(int64_t unixMs) const {
    std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

double SystemClock::realtimeSeconds() const {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

namespace {
const SystemClock systemClock;
std::atomic<const Clock*> current{&systemClock};
}  // namespace

const Clock& clock() { return *current.load(); }

void setClock(const Clock* c) { current = c ? c : &systemClock; }

}  // namespace platform
