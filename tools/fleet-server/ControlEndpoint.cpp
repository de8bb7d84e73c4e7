/*
 * Registers the /control/ routes, through which a test inspects and steers the running server: its
 * request log, scripted faults, certificates, clock, tables and settings. Handlers read a JSON
 * body, act on the objects the FleetServer hands out and answer in JSON. They run inside a wrapper
 * that turns a std::exception into a 400 reply, so they read fields without checking types first.
 * Logged bodies pass through password masking on their way out; the log itself is not changed.
 */
#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"
#include "fleet-server/HttpGlue.h"

#include <cctype>
#include <chrono>
#include <optional>

namespace fleet {

namespace {

void reply(httplib::Response& res, const Json& value, int status = 200) {
    res.status = status;
    res.set_content(value.dump(2), "application/json; charset=utf-8");
}

void fail(httplib::Response& res, const std::string& why) { reply(res, {{"error", why}}, 400); }

// The log shows what the app sent, but not its secrets: a field named like a password (the
// login's "password", the user table's "fpassword") reads "***". Rows travel as JSON text
// inside the JSON (a table's "tabledata"), so such texts are looked into as well.
bool namedLikeAPassword(const std::string& name) {
    // Compared in lower case and as a part of the name, so "fpassword" and "UserPwd" both match.
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("password") != std::string::npos || lower.find("passwd") != std::string::npos ||
           lower.find("pwd") != std::string::npos;
}

// True when anything was masked.
bool maskPasswords(Json& value) {
    // Walks the value in place and recurses into objects, arrays and texts that hold JSON. The
    // result tells the caller whether the text has to be written anew.
    bool masked = false;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (namedLikeAPassword(it.key())) {
                // The value is replaced whatever its type, so an object or array under such a name
                // is masked whole.
                it.value() = "***";
                masked = true;
            } else {
                // The call stands left of ||, because the other way round the first masked field
                // would stop the later ones from being visited.
                masked = maskPasswords(it.value()) || masked;
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value) masked = maskPasswords(item) || masked;
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Just text that begins like an object or array is parsed; a plain string would cost a
        // failed parse each time.
        if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
            try {
                Json inner = parseJson(text);
                if (maskPasswords(inner)) {
                    // Written back only when something inside was masked, so other texts keep
                    // their exact spacing. text refers into value and must not be used after this
                    // assignment.
                    value = inner.dump();
                    masked = true;
                }
            } catch (const nlohmann::ordered_json::exception&) {
            }
        }
    }
    return masked;
}

// The body as it arrived, or re-written with its passwords masked.
std::string loggedBody(const LoggedRequest& e) {
    if (!e.json) return e.body;
    // Masking works in place, so it gets a copy and the log entry keeps what the app sent.
    Json copy = *e.json;
    return maskPasswords(copy) ? copy.dump() : e.body;
}

// The log entry as the control client sees it. Uploaded parts are listed with the size of their
// content instead of the content, which keeps photos out of the reply.
Json entryJson(const LoggedRequest& e) {
    Json headers = Json::object();
    for (const auto& [name, value] : e.headers) headers[name] = value;
    Json parts = Json::array();
    for (const auto& p : e.parts)
        parts.push_back({{"name", p.name}, {"fileName", p.fileName}, {"contentType", p.contentType}, {"size", p.content.size()}});
    return {{"seq", e.seq},         {"method", e.method}, {"path", e.path},     {"endpoint", e.endpoint},
            {"headers", headers},   {"body", loggedBody(e)},     {"parts", parts},     {"tls", e.tls},
            {"serverTime", e.serverTime}, {"finished", e.finished}, {"status", e.status}, {"fault", e.fault}};
}

std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    // An element that is not a string throws here, and guarded() answers 400.
    for (const auto& v : list) out.push_back(v.get<std::string>());
    return out;
}

// Runs a control action, turning a malformed request into a 400 reply.
template <class F>
httplib::Server::Handler guarded(F action) {
    // The handler keeps its own copy of action, as it is called long after guarded() has returned.
    // What an action did before it threw stays done, so actions that must be all or nothing read
    // their input first.
    return [action](const httplib::Request& req, httplib::Response& res) {
        try {
            action(req, res);
        } catch (const std::exception& ex) {
            fail(res, ex.what());
        }
    };
}

// An empty body counts as {}, so a request can leave it out and get the default of each field.
// Broken JSON throws and ends as a 400.
Json bodyOf(const httplib::Request& req) { return req.body.empty() ? Json::object() : parseJson(req.body); }

}  // namespace

// The handlers hold server by reference, so it must outlive http's use of them.
void registerControlEndpoints(httplib::Server& http, FleetServer& server) {
    http.Get("/control/status", guarded([&server](const httplib::Request&, httplib::Response& res) {
        reply(res, {{"baseUrl", server.baseUrl()},
                    {"caCertificate", server.options().https ? Json(server.caCertPath().string()) : Json()},
                    {"serverTime", server.clock().nowText()},
                    {"followsSystemClock", server.clock().followsSystem()},
                    {"requests", server.log().size()}});
    }));
    http.Get("/control/log", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        // Empty when the parameter is absent, which selects the whole log.
        const std::string endpoint = req.get_param_value("endpoint");
        Json list = Json::array();
        for (const auto& e : endpoint.empty() ? server.log().entries() : server.log().forEndpoint(endpoint))
            list.push_back(entryJson(e));
        reply(res, list);
    }));
    http.Delete("/control/log", guarded([&server](const httplib::Request&, httplib::Response& res) {
        server.log().clear();
        reply(res, {{"ok", true}});
    }));
    http.Post("/control/faults", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json b = bodyOf(req);
        const auto kind = faultKindFromName(b.value("kind", std::string()));
        if (!kind) return fail(res, "unknown fault kind");
        Fault fault;
        fault.kind = *kind;
        // Fields left out get defaults: {"kind": K} alone scripts one fault with status 500, no
        // delay and endpoint "*". A field of the wrong type throws before anything is scripted.
        fault.status = b.value("status", 500);
        fault.delay = std::chrono::milliseconds(b.value("delayMs", 0));
        fault.text = b.value("text", std::string());
        fault.table = b.value("table", std::string());
        const std::string endpoint = b.value("endpoint", std::string("*"));
        server.faults().script(endpoint, fault, b.value("count", 1));
        reply(res, {{"ok", true}, {"pending", server.faults().pending(endpoint)}});
    }));
    http.Delete("/control/faults", guarded([&server](const httplib::Request&, httplib::Response& res) {
        server.faults().clear();
        reply(res, {{"ok", true}});
    }));
    http.Post("/control/certificate", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json b = bodyOf(req);
        const auto fault = certificateFaultFromName(b.value("fault", std::string()));
        if (!fault) return fail(res, "fault must be untrusted, wrong-host or expired");
        server.faults().scriptCertificate(*fault, b.value("count", 1));
        reply(res, {{"ok", true}});
    }));
    http.Post("/control/clock", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json b = bodyOf(req);
        // The order matters when fields are combined: "now" sets the time and "advanceSeconds"
        // then moves on from it, so 08:00:00 with 60 gives 08:01:00.
        if (b.value("system", false)) server.clock().followSystem();
        if (b.contains("now")) server.clock().set(b["now"].get<std::string>());
        if (b.contains("advanceSeconds")) server.clock().advance(b["advanceSeconds"].get<std::int64_t>());
        reply(res, {{"now", server.clock().nowText()}, {"followsSystemClock", server.clock().followsSystem()}});
    }));
    // The pattern limits table names to letters, digits and underscores; a path with other
    // characters does not reach this handler. matches[1] is the name in the parentheses.
    http.Get("/control/tables/([A-Za-z0-9_]+)", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        reply(res, server.model().rows(req.matches[1]));
    }));
    http.Post("/control/tables/([A-Za-z0-9_]+)", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json rows = bodyOf(req);
        // Also refuses an empty body, which bodyOf() turns into an object.
        if (!rows.is_array()) return fail(res, "expected an array of rows");
        const std::string table = req.matches[1];
        std::vector<Json> list;
        // All rows are completed before the first is stored, so a row that throws here leaves the
        // table as it was.
        for (const auto& row : rows) list.push_back(completeRow(table, row));
        server.model().upsertRows(table, list);
        reply(res, {{"ok", true}, {"rows", server.model().rowCount(table)}});
    }));
    http.Delete("/control/tables/([A-Za-z0-9_]+)", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        server.model().clearTable(req.matches[1]);
        reply(res, {{"ok", true}});
    }));
    // Each setting is optional, and a key that is absent leaves its setting alone.
    http.Post("/control/settings", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json b = bodyOf(req);
        auto& m = server.model();
        if (b.contains("uploadTables")) m.setUploadTables(names(b["uploadTables"]));
        if (b.contains("downloadTables")) m.setDownloadTables(names(b["downloadTables"]));
        if (b.contains("refuseUploads"))
            for (const auto& t : names(b["refuseUploads"])) m.setUploadRefused(t, true);
        // Runs after refuseUploads, so a table named in both lists ends up accepted.
        if (b.contains("acceptUploads"))
            for (const auto& t : names(b["acceptUploads"])) m.setUploadRefused(t, false);
        if (b.contains("appConfig")) m.setAppConfig(b["appConfig"]);
        if (b.contains("odometerReplyForm"))
            m.setOdometerReplyForm(b["odometerReplyForm"] == "vehicle" ? OdometerReplyForm::VehicleObject
                                                                        : OdometerReplyForm::TrackingText);
        if (b.contains("bookingListForm"))
            m.setBookingListForm(b["bookingListForm"] == "text" ? BookingListForm::Text : BookingListForm::Array);
        if (b.contains("quotedSyncDate")) m.setQuotedSyncDate(b["quotedSyncDate"].get<bool>());
        if (b.contains("notesPageSize")) m.setNotesPageSize(b["notesPageSize"].get<int>());
        if (b.contains("appVersion")) {
            const Json& v = b["appVersion"];
            // The version is required: at() throws when it is missing, while platform and
            // updateTag fall back to 1 and 0.
            m.setAppVersion(v.value("platform", 1), v.at("version").get<std::string>(), v.value("updateTag", 0));
        }
        reply(res, {{"ok", true}});
    }));
    http.Get("/control/posts", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        Json list = Json::array();
        for (const auto& p : server.model().posts(req.get_param_value("endpoint")))
            list.push_back({{"seq", p.seq}, {"endpoint", p.endpoint}, {"receivedAt", p.receivedAt}, {"body", p.body}});
        reply(res, list);
    }));
    http.Post("/control/reset", guarded([&server](const httplib::Request& req, httplib::Response& res) {
        const Json b = bodyOf(req);
        // Read first: a damaged file leaves the server as it was.
        std::optional<DemoFleet> demo;
        if (b.value("demo", false)) demo = DemoFleet::load(server.options().demoFile);
        server.model().reset();
        server.faults().clear();
        server.log().clear();
        // Seeding has to come after the model's reset, which would otherwise undo it. Without
        // "demo" the model stays as reset() left it.
        if (demo) demo->seed(server.model());
        reply(res, {{"ok", true}});
    }));
}

}  // namespace fleet
