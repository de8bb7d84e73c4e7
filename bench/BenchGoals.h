#pragma once
// The goals the benches are held to. A bench states each figure it measured against its goal
// (a ratio of two timings of the same run); the entry point prints them all, met or not, after
// the last benchmark.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Goal {
    std::string what;   // what the figure compares
    double figure = 0;  // the ratio measured
    double limit = 0;   // the goal
    bool atMost = true; // the figure must be at most the limit (else at least)
    std::string unit = "x";  // what the figure counts: "x" for a ratio, else "ms", "share"...
    bool met() const { return atMost ? figure <= limit : figure >= limit; }
};

inline std::vector<Goal>& goals() {
    static std::vector<Goal> list;
    return list;
}

inline std::mutex& goalsLock() {
    static std::mutex lock;
    return lock;
}

// A figure of this run; a later one of the same goal replaces it.
inline void reportGoal(std::string what, double figure, double limit, bool atMost = true, std::string unit = "x") {
    std::lock_guard guard(goalsLock());
    for (Goal& g : goals())
        if (g.what == what) {
            g.figure = figure;
            g.limit = limit;
            g.atMost = atMost;
            g.unit = std::move(unit);
            return;
        }
    goals().push_back(Goal{std::move(what), figure, limit, atMost, std::move(unit)});
}

}  // namespace bench
