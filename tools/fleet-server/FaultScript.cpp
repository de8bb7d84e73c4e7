/*
 * Keeps queues of scripted faults and hands them out one at a time, first in, first out. Requests
 * draw from a queue per endpoint with "*" as the fallback, and TLS handshakes draw from a queue of
 * their own. One mutex guards the queues and the counter, so scripting and taking may happen on
 * different threads. Two name tables translate the enums to text and back.
 */
#include "fleet-server/FaultScript.h"

#include <utility>

namespace fleet {

namespace {
// Read in both directions, so a new kind needs its row here: without one its name comes out as "?"
// and its text is not recognised.
const std::pair<Fault::Kind, const char*> kKindNames[] = {
    {Fault::Kind::Status, "status"},
    {Fault::Kind::Drop, "drop"},
    {Fault::Kind::Delay, "delay"},
    {Fault::Kind::TruncatedBody, "truncated-body"},
    {Fault::Kind::MalformedJson, "malformed-json"},
    {Fault::Kind::CorruptGzip, "corrupt-gzip"},
    {Fault::Kind::TruncatedGzip, "truncated-gzip"},
    {Fault::Kind::PlainBody, "plain-body"},
    {Fault::Kind::GzipHeader, "gzip-header"},
    {Fault::Kind::Body, "body"},
    {Fault::Kind::EmptyBody, "empty-body"},
    {Fault::Kind::TableData, "table-data"},
    {Fault::Kind::Endless, "endless"},
};
const std::pair<CertificateFault, const char*> kCertificateNames[] = {
    {CertificateFault::None, "trusted"},
    {CertificateFault::Untrusted, "untrusted"},
    {CertificateFault::WrongHost, "wrong-host"},
    {CertificateFault::Expired, "expired"},
};
}  // namespace

const char* faultKindName(Fault::Kind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return name;
    return "?";
}

std::optional<Fault::Kind> faultKindFromName(const std::string& name) {
    // Compares the characters, since name is a std::string; the match is exact, including case.
    for (const auto& [k, n] : kKindNames)
        if (name == n) return k;
    return std::nullopt;
}

const char* certificateFaultName(CertificateFault fault) {
    for (const auto& [f, name] : kCertificateNames)
        if (f == fault) return name;
    return "?";
}

std::optional<CertificateFault> certificateFaultFromName(const std::string& name) {
    for (const auto& [f, n] : kCertificateNames)
        if (name == n) return f;
    return std::nullopt;
}

void FaultScript::script(const std::string& endpoint, const Fault& fault, int count) {
    std::lock_guard lock(mutex_);
    // Creates the queue on first use. With a count of zero or less it stays empty, which take
    // treats like a missing one.
    auto& queue = queues_[endpoint];
    for (int i = 0; i < count; ++i) queue.push_back(fault);
}

void FaultScript::scriptCertificate(CertificateFault fault, int handshakes) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < handshakes; ++i) certificates_.push_back(fault);
}

std::optional<Fault> FaultScript::take(const std::string& endpoint) {
    std::lock_guard lock(mutex_);
    // An endpoint's own faults are used up before the shared ones: with one fault under each key,
    // the first request gets its own and the second gets the one from "*".
    for (const std::string& key : {endpoint, std::string("*")}) {
        const auto it = queues_.find(key);
        if (it == queues_.end() || it->second.empty()) continue;
        Fault fault = it->second.front();
        it->second.pop_front();
        return fault;
    }
    return std::nullopt;
}

CertificateFault FaultScript::takeCertificate() {
    std::lock_guard lock(mutex_);
    if (certificates_.empty()) return CertificateFault::None;
    const CertificateFault fault = certificates_.front();
    certificates_.pop_front();
    // A scripted None uses up a handshake without being counted, so good handshakes can be placed
    // between bad ones.
    if (fault != CertificateFault::None) ++certificatesServed_;
    return fault;
}

std::size_t FaultScript::pending(const std::string& endpoint) const {
    std::lock_guard lock(mutex_);
    const auto it = queues_.find(endpoint);
    // Counts this key's queue alone; faults waiting under "*" show up only when "*" is asked for.
    return it == queues_.end() ? 0 : it->second.size();
}

int FaultScript::certificateFaultsServed() const {
    std::lock_guard lock(mutex_);
    return certificatesServed_;
}

void FaultScript::clear() {
    std::lock_guard lock(mutex_);
    // Drops what is still waiting, but certificatesServed_ keeps its count across a clear.
    queues_.clear();
    certificates_.clear();
}

}  // namespace fleet
