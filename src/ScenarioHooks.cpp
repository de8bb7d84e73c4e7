#include "ScenarioHooks.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "data/QorSqliteTool.h"
#include "host/SceneOpening.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/FakeServices.h"
#include "platform/FrameStepper.h"
#include "platform/render/Renderer.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "widgets/ShownDialogs.h"

namespace {

// A script reads the database, never writes it: the connection is read-only, so an UPDATE in
// a script fails instead of changing the data the scenario checks.
std::optional<std::string> queryFirstValue(const std::string& sql, std::string& error) {
    sqlite3* db = nullptr;
    const std::string path = QorSqliteTool::dbPath();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else if (const int rc = sqlite3_step(st); rc == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) value = "NULL";
        else value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// The result of the last synchronisation a script started; a run started earlier that ends
// later does not count.
struct ScriptSync {
    int started = 0;
    std::optional<std::string> result;
};
ScriptSync scriptSync;

bool startSync(const std::string& mode, std::string& error) {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) {
        error = "the app's host is not running";
        return false;
    }
    const int run = ++scriptSync.started;
    scriptSync.result.reset();
    const VeskCallBack::CallBackByOneObj ended = [run](std::any result) {
        if (run != scriptSync.started) return;
        const auto* text = std::any_cast<std::string>(&result);
        scriptSync.result = text ? *text : std::string("(no text)");
    };
    if (mode == "upload") {
        if (!host->CallApi) {
            error = "the host has no server API";
            return false;
        }
        host->CallApi->OnUploadFromBack(ended);
    } else {
        // As the host's own trigger and the main menu start it, with the same messages.
        host->Sync(mode == "autoall", nullptr, ended);
    }
    return true;
}

size_t keepReply(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A request to the stand-in server's control endpoint, trusted as the app trusts it: a POST of
// body, or a GET without one; the reply's text in *reply when asked for.
bool control(const std::string& path, const boost::json::value* body, std::string& error, std::string* reply = nullptr) {
    if (QorApi::CurrentWebServer != QorApi::WEB_SERVER::SERVER_TestLocal) {
        error = "the app does not talk to the local server (--server local)";
        return false;
    }
    const std::string url = QorApi::ServerBase(QorApi::WEB_SERVER::SERVER_TestLocal) + path;
    const std::string text = body ? boost::json::serialize(*body) : std::string();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "no HTTP handle";
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    if (body) {
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, keepReply);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    if (!AppConfig::serverCaFile().empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, AppConfig::serverCaFile().c_str());
    const CURLcode rc = curl_easy_perform(curl.get());
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK || status != 200) {
        error = url + ": " + (rc != CURLE_OK ? curl_easy_strerror(rc) : "HTTP " + std::to_string(status) + " " + answer);
        return false;
    }
    if (reply) *reply = std::move(answer);
    return true;
}

bool postControl(const std::string& path, const boost::json::value& body, std::string& error) {
    return control(path, &body, error);
}

// A JSON array the control endpoint answers a GET with.
std::optional<boost::json::array> controlList(const std::string& path, std::string& error) {
    std::string text;
    if (!control(path, nullptr, error, &text)) return std::nullopt;
    boost::system::error_code ec;
    const boost::json::value value = boost::json::parse(text, ec);
    if (ec || !value.is_array()) {
        error = path + " answered no list";
        return std::nullopt;
    }
    return value.as_array();
}

// A server value as a script writes it: text as it is, NULL for null, numbers and booleans in
// their JSON form.
std::string valueText(const boost::json::value& v) {
    if (v.is_string()) return std::string(v.as_string());
    if (v.is_null()) return "NULL";
    return boost::json::serialize(v);
}

// `expect-server-rows TABLE "COLUMN=VALUE" ... N` (rows matching every condition; "=" alone
// counts every row; "COLUMN~TEXT": the value holds TEXT) and `expect-server-posts ENDPOINT N`.
bool serverExpect(const std::string& verb, const std::vector<std::string>& args, std::string& found) {
    const std::size_t want = std::stoul(args.back());
    if (verb == "expect-server-posts") {
        const auto posts = controlList("/control/posts?endpoint=" + args[0], found);
        if (!posts) return false;
        if (posts->size() == want) return true;
        found = std::to_string(posts->size()) + " recorded posts";
        return false;
    }
    const auto rows = controlList("/control/tables/" + args[0], found);
    if (!rows) return false;
    struct Condition {
        std::string column;
        bool contains;  // "~": the value holds the text; "=": it is the text
        std::string text;
    };
    std::vector<Condition> conditions;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        const std::size_t op = args[i].find_first_of("=~");
        if (op == 0) continue;  // "=": no condition
        conditions.push_back({args[i].substr(0, op), args[i][op] == '~', args[i].substr(op + 1)});
    }
    const auto holds = [](const boost::json::object& row, const Condition& c) {
        const auto* cell = row.if_contains(c.column);
        if (!cell) return false;
        const std::string value = valueText(*cell);
        return c.contains ? value.find(c.text) != std::string::npos : value == c.text;
    };
    const auto matches = [&](const boost::json::value& row) {
        if (conditions.empty()) return true;
        const auto* object = row.if_object();
        return object && std::all_of(conditions.begin(), conditions.end(),
                                     [&](const Condition& c) { return holds(*object, c); });
    };
    const auto matching = static_cast<std::size_t>(std::count_if(rows->begin(), rows->end(), matches));
    if (matching == want) return true;
    found = std::to_string(matching) + " such rows of " + std::to_string(rows->size());
    return false;
}

// The camera a script shows its pictures through: one back camera.
std::shared_ptr<platform::FakeCamera> scriptCamera;

bool cameraImage(const std::string& file, std::string& error) {
    std::shared_ptr<platform::ui::Texture> picture = platform::render::loadTextureFile(file);
    if (!picture || picture->width() <= 0) {
        error = "no picture could be read from " + file;
        return false;
    }
    if (!scriptCamera) {
        scriptCamera = std::make_shared<platform::FakeCamera>();
        scriptCamera->deviceList.push_back({"Scenario camera", false, 0, false, nullptr});
        platform::installCamera(scriptCamera);
    }
    scriptCamera->deviceList.front().picture = std::move(picture);
    return true;
}

// The gallery a script picks its pictures from: each `gallery-image` answers the next pick.
std::shared_ptr<platform::FakeGalleryPicker> scriptGallery;

bool galleryImage(const std::string& file, std::string& error) {
    std::shared_ptr<platform::ui::Texture> picture = platform::render::loadTextureFile(file);
    if (!picture || picture->width() <= 0) {
        error = "no picture could be read from " + file;
        return false;
    }
    if (!scriptGallery) {
        scriptGallery = std::make_shared<platform::FakeGalleryPicker>();
        platform::installGalleryPicker(scriptGallery);
    }
    scriptGallery->answers.push_back(file);
    return true;
}

int spinnerCount() {
    std::lock_guard lock(UnDestoryWrapper::lockLoading);
    return UnDestoryWrapper::_loadingCount;
}

// A whole number, or none.
std::optional<std::int64_t> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// `server-fault ENDPOINT KIND [COUNT] [VALUE]`: VALUE is the status of "status", the
// milliseconds of "delay", the text of "body" and "TABLE:TEXT" of "table-data".
// `server-setting NAME VALUE`: VALUE as JSON when it reads as JSON, else as a text.
bool serverControl(const std::string& verb, const std::vector<std::string>& args, std::string& error) {
    if (verb == "expect-server-rows" || verb == "expect-server-posts") return serverExpect(verb, args, error);
    if (verb == "server-setting") {
        boost::system::error_code ec;
        boost::json::value value = boost::json::parse(args[1], ec);
        if (ec) value = boost::json::string(args[1]);
        return postControl("/control/settings", boost::json::object{{args[0], value}}, error);
    }
    boost::json::object fault{{"endpoint", args[0]}, {"kind", args[1]}};
    if (args.size() >= 3) fault["count"] = *number(args[2]);
    if (args.size() >= 4) {
        const std::string& value = args[3];
        if (args[1] == "status" || args[1] == "delay") {
            const auto n = number(value);
            if (!n) {
                error = "'" + value + "' is no whole number for " + args[1];
                return false;
            }
            fault[args[1] == "status" ? "status" : "delayMs"] = *n;
        } else if (args[1] == "table-data") {
            const auto colon = value.find(':');
            fault["table"] = value.substr(0, colon);
            fault["text"] = colon == std::string::npos ? std::string() : value.substr(colon + 1);
        } else {
            fault["text"] = value;
        }
    }
    return postControl("/control/faults", fault, error);
}

}  // namespace

void RegisterScenarioHooks() {
    platform::scenario::Hooks& h = platform::scenario::hooks();
    h.sqlQuery = queryFirstValue;
    h.toasts = ShownDialogs::Toasts;
    h.messageBoxButton = ShownDialogs::MessageBoxButton;
    h.startSync = startSync;
    h.syncResult = [] { return scriptSync.result; };
    h.serverControl = serverControl;
    h.spinnerCount = spinnerCount;
    h.cameraImage = cameraImage;
    h.galleryImage = galleryImage;
    h.openScene = [](const std::string& name, const std::vector<std::string>& words, platform::FrameStepper& step,
                     std::string& error) {
        const auto params = SceneOpening::ParseParams(words, error);
        return params && SceneOpening::OpenScene(step, name, *params, error);
    };
}
