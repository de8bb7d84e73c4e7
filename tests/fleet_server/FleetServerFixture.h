/*
 * Runs a fleet server inside the test process and talks to it over real HTTP or TLS. A test based
 * on FleetServerTest reaches the server in two ways: through an ApiClient, whose calls come back
 * as Reply values, and directly through model() and server() to seed rows, script faults or read
 * the log. The clock is set in the constructor, before SetUp starts the server. A derived SetUp
 * must call the base one first if it needs a running server.
 */
#pragma once
#include <gtest/gtest.h>

#include "fleet-server/Codec.h"
#include "fleet-server/FleetServer.h"
#include "fleet-server/HttpGlue.h"

#include <memory>
#include <string>

namespace fleet::test {

inline constexpr const char* kJsonType = "application/json;charset=utf-8";
inline constexpr const char* kStart = "2024-05-20 09:00:00";

struct Reply {
    httplib::Error error = httplib::Error::Success;
    int status = 0;
    std::string body;
    httplib::Headers headers;

    // Tells only whether a reply arrived: a 503 is ok(), while a dropped connection is not and
    // leaves status at 0.
    bool ok() const { return error == httplib::Error::Success; }
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // Throws Json::exception on text that does not parse, which some tests expect.
    Json json() const { return parseJson(body); }
    Json gunzippedJson() const { return parseJson(gzipDecompress(body)); }
};

inline NewUser user(int fid, const std::string& account, const std::string& password) {
    NewUser u;
    u.fid = fid;
    u.account = account;
    u.password = password;
    return u;
}

// A client the way the app talks: JSON content type, raw bodies, no decompression of its
// own (the gzip framing is what the tests look at), trusting only the test CA.
class ApiClient {
public:
    explicit ApiClient(FleetServer& server, std::chrono::milliseconds readTimeout = std::chrono::seconds(10))
        : client_(server.baseUrl()) {
        // Over plain HTTP there is no certificate to check, so the CA is set for TLS only.
        if (server.options().https) {
            client_.set_ca_cert_path(server.caCertPath().string());
            client_.enable_server_certificate_verification(true);
        }
        client_.set_decompress(false);
        client_.set_connection_timeout(std::chrono::seconds(10));
        client_.set_read_timeout(readTimeout);
    }

    Reply post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
        return wrap(client_.Post(path, headers, body, kJsonType));
    }
    // The download requests carry this header over a plain body, as the app sends them.
    Reply postGzipMarked(const std::string& path, const std::string& body) {
        return post(path, body, {{"Content-Encoding", "gzip"}});
    }
    Reply upload(const std::string& path, const std::string& field, const std::string& fileName,
                 const std::string& content) {
        httplib::MultipartFormDataItems items = {{field, content, fileName, "application/octet-stream"}};
        return wrap(client_.Post(path, items));
    }
    Reply get(const std::string& path) { return wrap(client_.Get(path)); }
    Reply del(const std::string& path) { return wrap(client_.Delete(path)); }

    static std::string app(const std::string& endpoint) { return "/api/appapi/" + endpoint; }

private:
    static Reply wrap(const httplib::Result& r) {
        Reply out;
        out.error = r.error();
        // Without a response the result must not be dereferenced; the error alone is kept and the
        // other members stay at their defaults.
        if (r) {
            out.status = r->status;
            out.body = r->body;
            out.headers = r->headers;
        }
        return out;
    }

    httplib::Client client_;
};

// A started server with its clock held at kStart.
class FleetServerTest : public ::testing::Test {
protected:
    explicit FleetServerTest(ServerOptions options = {}) : server_(std::make_unique<FleetServer>(options)) {
        server_->clock().set(kStart);
    }
    void SetUp() override { server_->start(); }
    void TearDown() override { server_->stop(); }

    FleetServer& server() { return *server_; }
    FleetModel& model() { return server_->model(); }
    // Gives a new client on each call, so it shares no connection with earlier ones. Tests that
    // want one client throughout keep it in a variable.
    ApiClient client() { return ApiClient(*server_); }

    // Builds the request as the text of an array with one object per table, in the order given.
    static std::string downloadRequest(std::initializer_list<std::pair<std::string, std::string>> tablesAndPickdates,
                                       const Json& account = "driver1") {
        Json list = Json::array();
        for (const auto& [table, pickdate] : tablesAndPickdates)
            list.push_back({{"tablename", table}, {"pickdate", pickdate}, {"tabledata", nullptr}, {"faccount", account}});
        return list.dump();
    }

    std::unique_ptr<FleetServer> server_;
};

}  // namespace fleet::test
