/*
 * Runs a loopback HTTP or HTTPS server whose replies can be spoiled by scripted faults. start()
 * registers the handlers of routes() plus a catch-all, binds, and gives the accept loop its own
 * thread. A request passes the pre-routing step, which copies its headers, and then serve(), which
 * logs it, takes a fault for the endpoint, calls the handler and shapes the reply. Request threads
 * and stop() share the stopping flag under stopMutex, so waiting replies can be woken before the
 * accept thread is joined.
 */
#include "fleet-server/FleetServer.h"

#include "fleet-server/Certificates.h"
#include "fleet-server/Codec.h"
#include "fleet-server/HttpGlue.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>

namespace fleet {

namespace {

// The request headers as the client sent them. The pre-routing step removes two of them
// before cpp-httplib acts on them, so the handler on the same thread logs this copy.
thread_local std::vector<std::pair<std::string, std::string>> tReceivedHeaders;

bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr addr{};
    return inet_pton(AF_INET, host.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// cpp-httplib hands handlers no socket, so find the connection by its two ports and shut it
// down: the client then sees the connection end before any byte of a reply.
bool dropConnection(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return false;
    bool dropped = false;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Both calls fail for files, pipes and the directory stream's own descriptor, and
        // getpeername also fails for the listening socket, so only connected sockets go on.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // The direction matters when the client runs in the same process, as its socket is listed
        // too, with the ports swapped. For server port 8443 and client port 50000, only the
        // server's side has local 8443 and peer 50000.
        if (portOf(local) != req.local_port || portOf(peer) != req.remote_port) continue;
        ::shutdown(static_cast<int>(fd), SHUT_RDWR);
        // The socket was shut down and not closed because cpp-httplib still owns the descriptor.
        // Closing it here would free the number for another thread, whose new socket cpp-httplib's
        // later close would then hit.
        dropped = true;
        break;
    }
    closedir(dir);
    return dropped;
}

// Damages the deflate data and the check value but keeps the gzip header, so a client
// only finds out while inflating.
std::string corrupt(std::string gz) {
    // 18 is the 10-byte gzip header plus the 8-byte trailer; anything shorter is returned
    // unchanged.
    if (gz.size() < 18) return gz;
    // Changes up to 8 bytes from the middle of the deflate data. With 38 bytes in all, the data is
    // bytes 10 to 29, the start is 10 + 20 / 2 = 20, and bytes 20 to 27 change.
    for (std::size_t i = 10 + (gz.size() - 18) / 2, n = 0; i < gz.size() - 8 && n < 8; ++i, ++n) gz[i] ^= 0x55;
    // Inverts the CRC-32 in the first 4 trailer bytes (30 to 33 of 38) and leaves the length in
    // the last 4 alone.
    for (std::size_t i = gz.size() - 8; i < gz.size() - 4; ++i) gz[i] = static_cast<char>(~gz[i]);
    return gz;
}

// What the request's fault asks of the reply itself: tabledata texts to put in (TableData),
// and whether a gzip reply may come compressed as it is made (none of the faults that need its
// text is scripted).
struct Scripted {
    std::map<std::string, std::string> tableData;
    bool compressed = false;
};

using Handler = std::function<ApiReply(const httplib::Request&, const Scripted& scripted)>;

// The pattern is a regular expression whose groups reach the handler through req.matches. The
// endpoint is the plain name under which the request is logged and its faults are looked up.
struct Route {
    const char* method;
    std::string pattern;
    std::string endpoint;
    Handler handler;
};

}  // namespace

// Member order matters: members are built from top to bottom, model takes clock and
// options.storePath, and api takes model. The http object is made anew by each start(), while
// model, faults, log and certificates live on between runs.
struct FleetServer::Impl {
    ServerOptions options;
    ServerClock clock;
    FleetModel model;
    FaultScript faults;
    RequestLog log;
    FleetApi api;
    std::shared_ptr<const CertificateSet> certificates;

    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = -1;
    std::atomic<bool> running{false};

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    // The callback asks for the base URL only when api calls it, because the port is not known
    // until start() has bound it.
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          model(clock, options.storePath),
          api(model, [this] { return baseUrl(); }, options.appVersion) {}

    std::string baseUrl() const {
        const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
        return std::string(options.https ? "https" : "http") + "://" + host + ":" + std::to_string(port);
    }

    bool isStopping() {
        std::lock_guard lock(stopMutex);
        return stopping;
    }

    // Returns false when the server is stopping.
    bool pause(std::chrono::milliseconds delay) {
        std::unique_lock lock(stopMutex);
        // wait_for returns the predicate's last value: true once stop() has set the flag, false
        // when the whole delay ran out, hence the negation. The predicate also covers spurious
        // wake-ups and a flag set before the wait began.
        return !stopSignal.wait_for(lock, delay, [&] { return stopping; });
    }

    // Must run on the request's own thread, since tReceivedHeaders is per thread.
    LoggedRequest entryFor(const httplib::Request& req, const std::string& endpoint) const {
        LoggedRequest e;
        e.method = req.method;
        e.path = req.path;
        e.endpoint = endpoint;
        e.headers = tReceivedHeaders;
        e.body = req.body;
        if (!req.body.empty()) {
            try {
                e.json = parseJson(req.body);
            } catch (const nlohmann::ordered_json::exception&) {
            }
        }
        for (const auto& [name, part] : req.files) e.parts.push_back({part.name, part.filename, part.content_type, part.content});
        e.tls = options.https;
        e.serverTime = clock.nowText();
        e.arrived = std::chrono::steady_clock::now();
        return e;
    }

    // The log entry comes first, so even a dropped request is on record, and each return path
    // closes it with finish() and the number from add(). Status and Drop return before the handler
    // runs. Faults that spoil the text or its compression act after it, so whatever the handler
    // changed stays changed.
    void serve(const Route& route, const httplib::Request& req, httplib::Response& res) {
        const std::uint64_t seq = log.add(entryFor(req, route.endpoint));
        const std::optional<Fault> fault = faults.take(route.endpoint);
        const std::string faultName = fault ? faultKindName(fault->kind) : "";
        const auto kind = fault ? fault->kind : Fault::Kind::Body;
        // Tests for a fault first, so the Body placed in kind when there is none never counts as a
        // scripted one.
        const auto is = [&](Fault::Kind k) { return fault && kind == k; };
        try {
            if (is(Fault::Kind::Status)) {
                res.status = fault->status;
                res.set_content("Scripted failure", "text/plain; charset=utf-8");
                log.finish(seq, res.status, faultName);
                return;
            }
            if (is(Fault::Kind::Drop)) {
                if (dropConnection(req)) {
                    log.finish(seq, 0, faultName);
                    return;
                }
                res.status = 500;
                res.set_content("The connection could not be dropped", "text/plain; charset=utf-8");
                log.finish(seq, res.status, "drop-failed");
                return;
            }
            // A full delay falls through to the normal reply; only a stop during the wait gives
            // 503.
            if (is(Fault::Kind::Delay) && !pause(fault->delay)) {
                res.status = 503;
                log.finish(seq, res.status, faultName);
                return;
            }
            Scripted scripted;
            if (is(Fault::Kind::TableData)) scripted.tableData[fault->table] = fault->text;
            // These four need the plain text, to cut it, replace it, drop it or send it as it is.
            // Otherwise, also with no fault at all, the handler may return finished gzip bytes,
            // which are then not compressed a second time below.
            scripted.compressed = !is(Fault::Kind::MalformedJson) && !is(Fault::Kind::Body) &&
                                  !is(Fault::Kind::EmptyBody) && !is(Fault::Kind::PlainBody);
            ApiReply reply = route.handler(req, scripted);

            // Halves the text but asks for at least one byte: 101 bytes become 50, and a 1-byte
            // body stays whole because 1 / 2 is 0. The cut comes before compression, so in a gzip
            // reply it shows only after inflating.
            if (is(Fault::Kind::MalformedJson)) reply.body = reply.body.substr(0, std::max<std::size_t>(1, reply.body.size() / 2));
            if (is(Fault::Kind::Body)) reply.body = fault->text;
            std::string bytes = std::move(reply.body);
            if (is(Fault::Kind::EmptyBody)) {
                bytes.clear();
            } else if (reply.gzip && !is(Fault::Kind::PlainBody)) {
                if (!reply.compressed) bytes = gzipCompress(bytes);
                reply.contentType = "application/octet-stream";
                if (is(Fault::Kind::CorruptGzip)) bytes = corrupt(std::move(bytes));
                if (is(Fault::Kind::TruncatedGzip)) bytes.resize(bytes.size() / 2);
                // Only this fault announces the compression. Other gzip bodies go out as
                // application/octet-stream without this header, and the client must inflate them
                // itself.
                if (is(Fault::Kind::GzipHeader)) res.set_header("Content-Encoding", "gzip");
            }
            res.status = reply.status;
            // The content callbacks below run after serve() has returned, when cpp-httplib writes
            // the reply, so they hold their data through a shared_ptr and not by reference to a
            // local.
            if (is(Fault::Kind::Endless)) {
                // Filler until the client hangs up or the server stops.
                auto filler = std::make_shared<std::string>(64 * 1024, ' ');
                res.set_chunked_content_provider(reply.contentType, [this, filler](std::size_t, httplib::DataSink& sink) {
                    if (isStopping() || !sink.is_writable()) return false;
                    return sink.write(filler->data(), filler->size());
                });
            } else if (is(Fault::Kind::TruncatedBody)) {
                auto shared = std::make_shared<std::string>(std::move(bytes));
                res.set_content_provider(shared->size(), reply.contentType,
                                         [shared](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             // The full size is announced but only half the bytes
                                             // follow: 1000 promised, 500 sent.
                                             sink.write(shared->data(), shared->size() / 2);
                                             return false;  // cpp-httplib then closes the connection
                                         });
            } else {
                // What set_content does, without copying a large reply.
                res.body = std::move(bytes);
                res.set_header("Content-Type", reply.contentType);
            }
            // For replies with a body this runs before cpp-httplib sends it, so the entry shows
            // the intended status, not that the client received everything.
            log.finish(seq, res.status, faultName);
        } catch (const std::exception& ex) {
            res.status = 500;
            res.set_content(std::string("Server error: ") + ex.what(), "text/plain; charset=utf-8");
            log.finish(seq, res.status, faultName);
        }
    }

    // The small factories below bring FleetApi's member functions into the common Handler shape.
    // The api they capture by reference is this Impl's member, which outlives the registered
    // handlers. Only the download handlers use the scripted argument.
    std::vector<Route> routes() {
        const auto body = [](ApiReply (FleetApi::*fn)(const std::string&), FleetApi& api) {
            return [fn, &api](const httplib::Request& req, const Scripted&) {
                return (api.*fn)(req.body);
            };
        };
        const auto none = [](ApiReply (FleetApi::*fn)(), FleetApi& api) {
            return [fn, &api](const httplib::Request&, const Scripted&) { return (api.*fn)(); };
        };
        const auto download = [this](bool gzip) {
            return [this, gzip](const httplib::Request& req, const Scripted& scripted) {
                return api.download(req.body, gzip, scripted.tableData, scripted.compressed);
            };
        };
        const auto upload = [this](FileKind kind) {
            return [this, kind](const httplib::Request& req, const Scripted&) {
                if (!req.has_file("file"))
                    return ApiReply{400, "Bad request: a multipart form with the field \"file\" is expected",
                                    "text/plain; charset=utf-8", false};
                const auto file = req.get_file_value("file");
                return api.storeFile(kind, file.filename, file.content);
            };
        };
        const auto file = [this](FileKind kind) {
            return [this, kind](const httplib::Request& req, const Scripted&) {
                // Group 1 is all that follows the prefix, slashes included: "/Attachments/a/b.jpg"
                // gives "a/b.jpg".
                return api.getFile(kind, req.matches[1]);
            };
        };
        const std::string a = "/api/appapi/";
        std::vector<Route> r = {
            {"GET", a + "getsyncdate", "getsyncdate", none(&FleetApi::getSyncDate, api)},
            {"GET", a + "getsynchrouploadtables", "getsynchrouploadtables", none(&FleetApi::uploadTables, api)},
            {"GET", a + "getsynchrodownloadtables", "getsynchrodownloadtables", none(&FleetApi::downloadTables, api)},
            {"GET", a + "getappconfig", "getappconfig", none(&FleetApi::appConfig, api)},
            {"POST", a + "postsynchrodata", "postsynchrodata", body(&FleetApi::postTableData, api)},
            {"POST", a + "getsynchrodata5", "getsynchrodata5", download(true)},
            {"POST", a + "getsynchrodata4", "getsynchrodata4", download(true)},
            {"POST", a + "getsynchrodata2", "getsynchrodata2", download(false)},
            {"POST", a + "getsynchrodatanotes", "getsynchrodatanotes", body(&FleetApi::notesHistory, api)},
            {"POST", a + "applogin", "applogin", body(&FleetApi::login, api)},
            {"POST", a + "getexportedpdf", "getexportedpdf", body(&FleetApi::exportPdf, api)},
            {"POST", a + "getOdometerAndHour", "getOdometerAndHour", body(&FleetApi::getOdometerAndHour, api)},
            {"POST", a + "setOdometerAndHour", "setOdometerAndHour", body(&FleetApi::setOdometerAndHour, api)},
            {"POST", a + "setUserToken", "setUserToken", body(&FleetApi::setUserToken, api)},
            {"POST", a + "setUserAppVersion", "setUserAppVersion", body(&FleetApi::setUserAppVersion, api)},
            {"POST", a + "getLateAppVersion", "getLateAppVersion", body(&FleetApi::lateAppVersion, api)},
            {"POST", a + "getlistbooking", "getlistbooking", body(&FleetApi::bookingList, api)},
            {"POST", a + "addbooking", "addbooking", body(&FleetApi::addBooking, api)},
            {"POST", a + "delbooking", "delbooking", body(&FleetApi::deleteBooking, api)},
            {"POST", a + "addproblem", "addproblem", body(&FleetApi::addProblem, api)},
            {"POST", a + "postcheckoutvehicles", "postcheckoutvehicles", body(&FleetApi::checkoutNotice, api)},
            {"POST", a + "getcheckoutvehicles", "getcheckoutvehicles", body(&FleetApi::checkoutVehicles, api)},
            {"POST", a + "postattachdata", "postattachdata", upload(FileKind::Attachment)},
            {"POST", a + "postproblemattachdata", "postproblemattachdata", upload(FileKind::ProblemArchive)},
            {"GET", "/Attachments/(.+)", "Attachments", file(FileKind::Attachment)},
            {"GET", "/ExportedPdf/(.+)", "ExportedPdf", file(FileKind::ExportedPdf)},
            {"GET", "/pages/(.+)", "pages",
             [this](const httplib::Request& req, const Scripted&) {
                 return api.page(req.matches[1]);
             }},
        };
        return r;
    }

    // OpenSSL calls this during a handshake with the Impl as arg, and the choice holds for that
    // connection alone. It is static because the callback is a plain function pointer. A false
    // result becomes 0, which fails the handshake.
    static int chooseCertificate(SSL* ssl, void* arg) {
        auto* self = static_cast<Impl*>(arg);
        X509* cert = self->certificates->certificate(self->faults.takeCertificate());
        return SSL_use_certificate(ssl, cert) == 1 && SSL_use_PrivateKey(ssl, self->certificates->serverKey()) == 1;
    }

    // Does nothing while running. The flag turns true only at the very end, so an exception on the
    // way leaves the server stopped and start() can be tried again.
    void start() {
        if (running) return;
        if (!isLoopback(options.host)) throw std::invalid_argument("the fleet server binds to loopback only, not " + options.host);
        // A dropped or cut connection makes later writes fail; that must not end the process.
        std::signal(SIGPIPE, SIG_IGN);
        if (options.https) {
            // Kept once loaded, so a restart stays under the CA whose path caCertPath() gave out.
            if (!certificates)
                certificates =
                    options.certDir.empty() ? CertificateSet::shared() : CertificateSet::loadOrCreate(options.certDir);
            http = std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) {
                SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
                // This pair is the context's default, which chooseCertificate() can replace for a
                // connection. Returning false from this callback makes is_valid() false, which
                // leads to the exception below.
                if (SSL_CTX_use_certificate(&ctx, certificates->certificate(CertificateFault::None)) != 1 ||
                    SSL_CTX_use_PrivateKey(&ctx, certificates->serverKey()) != 1)
                    return false;
                SSL_CTX_set_cert_cb(&ctx, &Impl::chooseCertificate, this);
                return true;
            });
        } else {
            http = std::make_unique<httplib::Server>();
        }
        if (!http->is_valid()) throw std::runtime_error("the TLS context could not be set up");
        const int threads = std::max(1, options.threads);
        // cpp-httplib calls this when it starts listening and takes ownership of the pointer.
        http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        http->set_keep_alive_timeout(options.keepAliveSeconds);
        // Replies are small and many: without this each one waits for the delayed ACK (about 40 ms).
        http->set_tcp_nodelay(true);
        http->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            tReceivedHeaders.assign(req.headers.begin(), req.headers.end());
            // The app marks its download requests "Content-Encoding: gzip" over a plain body,
            // which cpp-httplib would try to inflate; and the server answers exactly the bytes
            // it means to, never compressed on its own. The request object is not const.
            auto& mutableRequest = const_cast<httplib::Request&>(req);
            mutableRequest.headers.erase("Content-Encoding");
            mutableRequest.headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // cpp-httplib uses the first registered pattern that matches, so these routes and the
        // control endpoints must be registered before the ".*" ones.
        for (const auto& route : routes()) {
            auto handler = [this, route](const httplib::Request& req, httplib::Response& res) { serve(route, req, res); };
            if (std::string(route.method) == "GET")
                http->Get(route.pattern, handler);
            else
                http->Post(route.pattern, handler);
        }
        if (options.control) registerControlEndpoints(*http, *owner);
        const Route unknown{"", "", "", [](const httplib::Request&, const Scripted&) {
                                return ApiReply{404, "Not found", "text/plain; charset=utf-8", false};
                            }};
        const auto notFound = [this, unknown](const httplib::Request& req, httplib::Response& res) {
            // The path serves as the endpoint, so unknown paths are logged and can be given faults
            // as well: a GET of "/nothing" is entered as "/nothing" and normally answered with
            // 404.
            Route r = unknown;
            r.endpoint = req.path;
            serve(r, req, res);
        };
        http->Get(".*", notFound);
        http->Post(".*", notFound);

        {
            // An earlier stop() left this true, and each scripted delay would then end at once
            // with 503.
            std::lock_guard lock(stopMutex);
            stopping = false;
        }
        // bind_to_any_port returns the port or -1, bind_to_port only success or failure; both end
        // as a port or -1. The value is set before the accept thread starts, so handlers that need
        // baseUrl() find it ready.
        port = options.port == 0 ? http->bind_to_any_port(options.host)
                                 : (http->bind_to_port(options.host, options.port) ? options.port : -1);
        if (port < 0) {
            http.reset();
            throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
        }
        // A short idle interval lets the accept loop notice stop() promptly.
        http->set_idle_interval(0, 100000);
        thread = std::thread([this] { http->listen_after_bind(); });
        // cpp-httplib's stop() does nothing until its accept loop has begun, so a stop right
        // after start would leave the loop running: wait for it.
        while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running = true;
    }

    void stop() {
        if (!running) return;
        {
            // Set before http->stop() because delayed replies occupy pool threads, and the accept
            // thread ends only after the pool has finished; join() would otherwise wait out their
            // delays. The http object goes after the join, as that thread uses it until then.
            std::lock_guard lock(stopMutex);
            stopping = true;
        }
        stopSignal.notify_all();
        http->stop();
        thread.join();
        http.reset();
        running = false;
    }

    FleetServer* owner = nullptr;
};

FleetServer::FleetServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->owner = this;
}

// Destroying a std::thread that is still joinable ends the program, so the accept thread must be
// joined first.
FleetServer::~FleetServer() { stop(); }

void FleetServer::start() { impl_->start(); }
void FleetServer::stop() { impl_->stop(); }
bool FleetServer::running() const { return impl_->running; }
int FleetServer::port() const { return impl_->port; }
std::string FleetServer::baseUrl() const { return impl_->baseUrl(); }

std::filesystem::path FleetServer::caCertPath() const {
    // Loads the set on demand, so the path is available before start(), which then uses the same
    // set. The const method can do this because constness does not pass through impl_.
    if (!impl_->certificates)
        impl_->certificates =
            impl_->options.certDir.empty() ? CertificateSet::shared() : CertificateSet::loadOrCreate(impl_->options.certDir);
    return impl_->certificates->caCertPath();
}

FleetModel& FleetServer::model() { return impl_->model; }
ServerClock& FleetServer::clock() { return impl_->clock; }
FaultScript& FleetServer::faults() { return impl_->faults; }
RequestLog& FleetServer::log() { return impl_->log; }
FleetApi& FleetServer::api() { return impl_->api; }
const ServerOptions& FleetServer::options() const { return impl_->options; }

}  // namespace fleet
