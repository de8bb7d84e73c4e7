/*
 * Keeps the received requests in one mutex-guarded list and lets other threads wait on it. add
 * stores an entry and returns its sequence number, which finish later takes to record the outcome;
 * both wake the threads blocked in waitFor. Readers get copies, so a result does not change while
 * the log moves on.
 */
#include "fleet-server/RequestLog.h"

#include <algorithm>
#include <strings.h>

namespace fleet {

bool LoggedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; });
}

std::string LoggedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

std::uint64_t RequestLog::add(LoggedRequest entry) {
    std::lock_guard lock(mutex_);
    entry.seq = next_++;
    entries_.push_back(std::move(entry));
    changed_.notify_all();
    return entries_.back().seq;
}

// Searches from the newest entry back. A seq that is no longer in the list, as after clear,
// changes nothing.
void RequestLog::finish(std::uint64_t seq, int status, const std::string& fault) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->seq != seq) continue;
        it->finished = true;
        it->status = status;
        it->fault = fault;
        break;
    }
    changed_.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<LoggedRequest> RequestLog::forEndpoint(const std::string& endpoint) const {
    std::lock_guard lock(mutex_);
    std::vector<LoggedRequest> out;
    for (const auto& e : entries_)
        if (e.endpoint == endpoint) out.push_back(e);
    return out;
}

std::size_t RequestLog::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// next_ is not reset, so a late finish for a cleared entry cannot hit a newer one.
void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

bool RequestLog::waitFor(const std::string& endpoint, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Recounts under the lock at each wake-up; false means the timeout passed with fewer than
    // count finished.
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& e : entries_)
            if ((endpoint.empty() || e.endpoint == endpoint) && e.finished) ++n;
        return n >= count;
    });
}

}  // namespace fleet
