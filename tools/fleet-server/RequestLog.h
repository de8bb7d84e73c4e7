#pragma once
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fleet {

struct LoggedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// One request as it arrived, before the server looked at it, and what became of it.
struct LoggedRequest {
    std::uint64_t seq = 0;
    std::string method;
    std::string path;      // without the query
    std::string endpoint;  // the name faults are scripted by
    std::vector<std::pair<std::string, std::string>> headers;  // as received, sorted by name
    std::string body;      // raw; empty for a multipart form
    std::optional<nlohmann::ordered_json> json;  // the body, when it parses as JSON
    std::vector<LoggedPart> parts;  // multipart form fields
    bool tls = false;
    std::string serverTime;  // the server clock at arrival
    std::chrono::steady_clock::time_point arrived;
    bool finished = false;  // the server is done with it
    int status = 0;         // the reply's status; 0 for a dropped connection
    std::string fault;      // the fault applied, "" for none

    bool hasHeader(const std::string& name) const;
    // The first value of a header (names compared ignoring case), "" when absent.
    std::string header(const std::string& name) const;
};

// Every request the server received, in arrival order. Tests read it while the server runs.
class RequestLog {
public:
    std::uint64_t add(LoggedRequest entry);
    void finish(std::uint64_t seq, int status, const std::string& fault);
    std::vector<LoggedRequest> entries() const;
    std::vector<LoggedRequest> forEndpoint(const std::string& endpoint) const;
    std::size_t size() const;
    void clear();
    // Waits until at least count finished requests to endpoint ("" for any) are logged.
    bool waitFor(const std::string& endpoint, std::size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<LoggedRequest> entries_;
    std::uint64_t next_ = 1;
};

}  // namespace fleet
