#pragma once
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace fleet {

// One scripted misbehaviour for one request.
struct Fault {
    enum class Kind {
        Status,         // answer with an HTTP error status, the request is not served
        Drop,           // close the connection before any byte of a reply, not served
        Delay,          // wait, then serve and answer normally (set it past the client's time-out)
        TruncatedBody,  // announce the whole reply, send half of it and close the connection
        MalformedJson,  // serve, but the reply text is cut in the middle of its JSON
        CorruptGzip,    // gzip endpoints: the stream is damaged (data and check value)
        TruncatedGzip,  // gzip endpoints: a complete reply holding half of the gzip stream
        PlainBody,      // gzip endpoints: the reply text uncompressed
        GzipHeader,     // gzip endpoints: also mark the reply "Content-Encoding: gzip"
        Body,           // serve, but answer this text instead (compressed on gzip endpoints)
        EmptyBody,      // serve, but answer 200 with no bytes at all
        TableData,      // downloads: this table's record carries this tabledata text
        Endless,        // serve, then answer 200 with a body that never ends (chunked, no length)
    };

    Kind kind = Kind::Status;
    int status = 500;
    std::chrono::milliseconds delay{0};
    std::string text;   // Body, TableData
    std::string table;  // TableData

    static Fault httpStatus(int status) { return {Kind::Status, status, {}, {}, {}}; }
    static Fault drop() { return {Kind::Drop, 0, {}, {}, {}}; }
    static Fault delayed(std::chrono::milliseconds d) { return {Kind::Delay, 0, d, {}, {}}; }
    static Fault truncatedBody() { return {Kind::TruncatedBody, 0, {}, {}, {}}; }
    static Fault malformedJson() { return {Kind::MalformedJson, 0, {}, {}, {}}; }
    static Fault corruptGzip() { return {Kind::CorruptGzip, 0, {}, {}, {}}; }
    static Fault truncatedGzip() { return {Kind::TruncatedGzip, 0, {}, {}, {}}; }
    static Fault plainBody() { return {Kind::PlainBody, 0, {}, {}, {}}; }
    static Fault gzipHeader() { return {Kind::GzipHeader, 0, {}, {}, {}}; }
    static Fault body(std::string text) { return {Kind::Body, 0, {}, std::move(text), {}}; }
    static Fault emptyBody() { return {Kind::EmptyBody, 0, {}, {}, {}}; }
    static Fault tableData(std::string table, std::string text) {
        return {Kind::TableData, 0, {}, std::move(text), std::move(table)};
    }
    static Fault endless() { return {Kind::Endless, 0, {}, {}, {}}; }
};

const char* faultKindName(Fault::Kind kind);
std::optional<Fault::Kind> faultKindFromName(const std::string& name);

// Which certificate the next TLS handshakes present.
enum class CertificateFault { None, Untrusted, WrongHost, Expired };
const char* certificateFaultName(CertificateFault fault);
std::optional<CertificateFault> certificateFaultFromName(const std::string& name);

// Faults queued per endpoint (its name under /api/appapi/, "Attachments", "ExportedPdf", or
// "*" for any endpoint), each used up by one request, oldest first; and certificate faults
// used up by TLS handshakes.
class FaultScript {
public:
    void script(const std::string& endpoint, const Fault& fault, int count = 1);
    void scriptCertificate(CertificateFault fault, int handshakes = 1);
    // Takes the next fault for a request to endpoint: its own queue first, then "*".
    std::optional<Fault> take(const std::string& endpoint);
    CertificateFault takeCertificate();
    std::size_t pending(const std::string& endpoint) const;
    int certificateFaultsServed() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Fault>> queues_;
    std::deque<CertificateFault> certificates_;
    int certificatesServed_ = 0;
};

}  // namespace fleet
