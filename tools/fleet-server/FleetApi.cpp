/*
 * Answers the app's requests from a FleetModel: a handler takes the raw body, checks its shape,
 * reads or changes the model and returns an ApiReply. Many refusals travel inside a 200 reply, as
 * a false flag or the text false, while some malformed records get a 400. Several posts are only
 * recorded, and odometer readings are later worked out from those records instead of from a
 * changed vehicle row. Booking changes hold the model from the first check to the write. Table
 * rows often travel as JSON text inside a JSON string, so they are serialized twice.
 */
#include "fleet-server/FleetApi.h"

#include "fleet-server/Codec.h"
#include "fleet-server/Documents.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace fleet {

namespace {

// notesHistory leaves out notes with exactly this text, so a change of wording here would let them
// into the history.
const char* kNotesPlaceholder = "Please use the \"Show all notes\" option to review notes on this item.";

ApiReply json(const Json& value) { return {200, value.dump(), "application/json; charset=utf-8", false}; }
// For a body that is already JSON text. Passing such a string to json() would turn it into a
// quoted JSON string.
ApiReply text(std::string body) { return {200, std::move(body), "application/json; charset=utf-8", false}; }
ApiReply badRequest(const std::string& why) { return {400, "Bad request: " + why, "text/plain; charset=utf-8", false}; }

// A reply's text as it is written: kept whole, or compressed block by block, so that a large
// reply is never held as text.
class ReplyText {
public:
    // Without compression gzip_ stays empty, written() does nothing and the whole reply gathers in
    // text_.
    explicit ReplyText(bool compress) {
        if (compress) gzip_.emplace();
    }
    std::string& text() { return text_; }
    // Called after each piece written.
    void written() {
        // Text waits until at least 256 KiB have gathered, so small pieces do not each cause a
        // compression call. The string is cleared and not replaced, which keeps references
        // obtained from text() usable.
        if (gzip_ && text_.size() >= kBlock) {
            gzip_->write(text_);
            text_.clear();
        }
    }
    // The text, or its gzip stream.
    std::string finish() {
        // Call it once, at the end: it moves the text out or closes the gzip stream. The write
        // below passes on the remainder that never reached a full block.
        if (!gzip_) return std::move(text_);
        gzip_->write(text_);
        return gzip_->finish();
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    std::string text_;
    std::optional<GzipWriter> gzip_;
};

// Turns a JSON exception into an empty result. The value may still be of any JSON type, so
// handlers check is_object() before they call value(), which throws on anything else.
std::optional<Json> parse(const std::string& body) {
    try {
        return parseJson(body);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// The bodies that are a bare number (a vehicle, report, booking id or the platform).
std::optional<long long> bareNumber(const std::string& body) {
    // Narrows the range to the text without surrounding white space: " -42\n" gives -42, while
    // "12.5", "+5" and a lone "-" give nothing.
    std::size_t a = 0, b = body.size();
    while (a < b && std::isspace(static_cast<unsigned char>(body[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(body[b - 1]))) --b;
    if (a == b) return std::nullopt;
    std::size_t i = a;
    if (body[i] == '-') ++i;
    if (i == b) return std::nullopt;
    for (std::size_t j = i; j < b; ++j)
        if (!std::isdigit(static_cast<unsigned char>(body[j]))) return std::nullopt;
    // The digits are checked by now, but a number too long for long long still makes stoll throw;
    // it then counts as no number.
    try {
        return std::stoll(body.substr(a, b - a));
    } catch (...) {
        return std::nullopt;
    }
}

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Gives a column's value for display or comparison whatever its JSON type: "A1" stays A1 without
// quotes, 42 becomes the text 42, and null becomes empty.
std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

// Accepts an id in the forms it may arrive in: 42, 42.9 (cut to 42) and "42" all give 42.
// Booleans, null, arrays and objects give nothing.
std::optional<long long> integerOf(const Json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) return static_cast<long long>(v.get<double>());
    if (v.is_string()) return bareNumber(v.get<std::string>());
    return std::nullopt;
}

// Digits inside a string are not converted; they give the fallback just as null does.
double numberOr(const Json& v, double fallback) {
    if (v.is_number()) return v.get<double>();
    return fallback;
}

// A row counts as deleted once delete_dt holds something other than null or empty text. The
// contains() test comes first because [] on a const object needs the key to exist.
bool live(const Json& row) { return !row.contains("delete_dt") || row["delete_dt"].is_null() || row["delete_dt"] == ""; }

// Keeps what follows the last slash of either kind, so "a/b\c.jpg" becomes "c.jpg". A name that
// ends in a slash, or is "." or "..", becomes empty, which callers have to expect.
std::string safeFileName(std::string name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    return name;
}

// Joins last and first name with a comma and no space. The comma stays even when one of the names
// is missing.
std::string displayName(const Json& user) {
    return textOf(user.value("flast_name", Json())) + "," + textOf(user.value("ffirst_name", Json()));
}

}  // namespace

// The base address is kept as a function and asked each time the default configuration is built,
// so it need not be known yet when this object is constructed.
FleetApi::FleetApi(FleetModel& model, std::function<std::string()> baseUrl, std::string defaultAppVersion)
    : model_(model), baseUrl_(std::move(baseUrl)), defaultAppVersion_(std::move(defaultAppVersion)) {}

ApiReply FleetApi::getSyncDate() {
    const std::string now = model_.clock().nowText();
    // The model chooses between two reply forms: the time as a JSON string in quotes, or the same
    // characters bare.
    return text(model_.quotedSyncDate() ? "\"" + now + "\"" : now);
}

ApiReply FleetApi::uploadTables() {
    Json list = Json::array();
    // The double braces make an object with one field, so the reply is a list of {"name": ...}
    // records and not of plain strings.
    for (const auto& name : model_.uploadTables()) list.push_back({{"name", name}});
    return json(list);
}

ApiReply FleetApi::downloadTables() {
    Json list = Json::array();
    for (const auto& name : model_.downloadTables()) list.push_back({{"name", name}});
    return json(list);
}

// Stands in when the model has no configuration of its own. A configuration set there replaces
// this one whole; fields it lacks are not filled in from here.
Json FleetApi::defaultConfig() const {
    const std::string base = baseUrl_();
    return {{"safetyIncidentUrl", base + "/" + kSafetyPage},
            {"laserficheUrl", base + "/" + kDocumentsPage},
            {"odometerHugeHeight", 2000.0},
            {"hourHugeHeight", 100.0},
            {"UserDataCacheDays", "7"}};
}

ApiReply FleetApi::appConfig() { return json(model_.appConfig().value_or(defaultConfig())); }

// Takes a batch of rows for one table whole or not at all: each refusal returns false before
// anything is written. Its status is 200 even then, so the sender has to look at the text.
ApiReply FleetApi::postTableData(const std::string& body) {
    const auto message = parse(body);
    if (!message || !message->is_object() || !message->value("tablename", Json()).is_string())
        return text("false");
    const std::string table = (*message)["tablename"].get<std::string>();
    // tabledata travels as the text of an array; an array itself is taken as well.
    Json rows;
    // Missing tabledata reads as null, is not an array and is refused below. An empty array passes
    // and is answered with true.
    const Json data = message->value("tabledata", Json());
    if (data.is_string()) {
        const auto parsed = parse(data.get<std::string>());
        if (!parsed) return text("false");
        rows = *parsed;
    } else {
        rows = data;
    }
    // A single element that is not an object refuses the entire batch.
    if (!rows.is_array() || !std::all_of(rows.begin(), rows.end(), [](const Json& r) { return r.is_object(); }))
        return text("false");
    const auto served = model_.uploadTables();
    // The phone always uploads trigger_message, listed or not.
    const bool listed = table == "trigger_message" || std::find(served.begin(), served.end(), table) != served.end();
    if (!listed || model_.uploadRefused(table)) return text("false");
    model_.upsertRows(table, std::vector<Json>(rows.begin(), rows.end()));
    return text("true");
}

ApiReply FleetApi::download(const std::string& body, bool gzip, const std::map<std::string, std::string>& tableData,
                            bool compressed) {
    // Two request forms share this entry, told apart by the JSON type: an array asks for many
    // tables, a lone object for one.
    const auto request = parse(body);
    // The earlier one-table form (getsynchrodata2 only): one {"tablename", "pickdate"} record in,
    // that table's rows changed since the pick date (all for null) out as a plain array.
    if (!gzip && request && request->is_object()) return downloadOne(*request);
    if (!request || !request->is_array()) return badRequest("expected a JSON array of table requests");
    const auto served = model_.downloadTables();
    // Compresses while writing only when both flags are set. With gzip alone the text stays plain
    // and the flags on the reply say so.
    ReplyText out(gzip && compressed);
    out.text() += '[';
    bool first = true;
    for (const auto& item : *request) {
        // Returning here discards what was already written for earlier tables, so the client never
        // gets half a list.
        if (!item.is_object() || !item.value("tablename", Json()).is_string())
            return badRequest("a table request without tablename");
        const std::string table = item["tablename"].get<std::string>();
        const Json pickdate = item.value("pickdate", Json());
        const Json account = item.value("faccount", Json());
        // An empty, missing or unreadable pick date asks for the whole table.
        const std::optional<WallSeconds> since = pickdate.is_string() ? parseWallTime(pickdate.get<std::string>())
                                                                       : std::nullopt;
        // Refers to the reply's own string and hides the helper function text() inside the loop;
        // the call after the loop is the helper again.
        std::string& text = out.text();
        if (!first) text += ',';
        first = false;
        text += "{\"tablename\":" + Json(table).dump() + ",\"pickdate\":" + pickdate.dump() + ",\"tabledata\":";
        // A text supplied by the caller wins over the model and is sent as it stands, even for a
        // table that is not served and even if it is not valid JSON.
        if (const auto it = tableData.find(table); it != tableData.end()) {
            appendJsonString(text, it->second);
        } else if (std::find(served.begin(), served.end(), table) == served.end()) {
            // An unknown table is answered with the text of an empty array, so the other tables in
            // the same request still arrive.
            appendJsonString(text, "[]");
        } else if (table == "t_user") {
            // Only the signed-in account gets its password hash; the others are blanked.
            const std::string me = account.is_string() ? lower(account.get<std::string>()) : std::string();
            Json users = Json::array();
            for (auto& user : model_.changedRows(table, since)) {
                if (me.empty() || lower(textOf(user.value("faccount", Json()))) != me) user["fpassword"] = "";
                users.push_back(std::move(user));
            }
            appendJsonString(text, users.dump());
        } else {
            // A large table's rows go into the reply as they are read, never held apart.
            text += '"';
            model_.changedRowsPieces(table, since, [&out](std::string_view piece) {
                appendJsonEscaped(out.text(), piece);
                out.written();
            });
            out.text() += '"';
        }
        out.text() += ",\"faccount\":" + account.dump() + "}";
        out.written();
    }
    out.text() += ']';
    ApiReply reply = text(out.finish());
    // gzip marks the kind of reply, compressed tells whether the body already is a gzip stream.
    // Both are needed to tell a finished stream from text that is still plain.
    reply.gzip = gzip;
    reply.compressed = gzip && compressed;
    return reply;
}

ApiReply FleetApi::downloadOne(const Json& request) {
    if (!request.value("tablename", Json()).is_string()) return badRequest("a table request without tablename");
    const std::string table = request["tablename"].get<std::string>();
    const auto served = model_.downloadTables();
    // Same answer as in the list form for a table that is not served, but as a bare array instead
    // of text inside a record.
    if (std::find(served.begin(), served.end(), table) == served.end()) return text("[]");
    const Json pickdate = request.value("pickdate", Json());
    const std::optional<WallSeconds> since =
        pickdate.is_string() ? parseWallTime(pickdate.get<std::string>()) : std::nullopt;
    Json rows = Json::array();
    for (auto& row : model_.changedRows(table, since)) {
        // No account comes with this form, so no password hash goes out.
        if (table == "t_user") row["fpassword"] = "";
        rows.push_back(std::move(row));
    }
    // Serialized once: this form has no tabledata string around the rows.
    return text(rows.dump());
}

ApiReply FleetApi::checkoutVehicles(const std::string& body) {
    // The account only has to be present; it is not looked up, and the same vehicles go out for
    // any account.
    if (body.empty()) return badRequest("expected the account");
    Json rows = Json::array();
    for (auto& row : model_.rows("vehicle"))
        if (live(row)) rows.push_back(std::move(row));
    return text(rows.dump());
}

ApiReply FleetApi::notesHistory(const std::string& body) {
    const auto request = parse(body);
    if (!request || !request->is_object()) return badRequest("expected a notes-history record");
    const auto vehicle = integerOf(request->value("vehicleid", Json()));
    // In this request pickdate carries a page number counted from 1, as a number or as text. A
    // missing, unreadable or smaller value means page 1.
    const long long page = std::max(1LL, integerOf(request->value("pickdate", Json())).value_or(1));
    Json notes = Json::array();
    // Without a readable vehicle id the reply is still a normal one, holding an empty list.
    if (vehicle) {
        std::vector<Json> rows;
        for (auto& note : model_.rowsWhere("inspection_notes", "vehicleid", *vehicle))
            if (live(note) && note.value("notes", Json()) != kNotesPlaceholder) rows.push_back(std::move(note));
        // Descending by the text of create_dt. A note without a date reads as empty text and goes
        // last, and notes with equal dates keep their order, so pages do not shift between
        // requests for the same data.
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            return textOf(a.value("create_dt", Json())) > textOf(b.value("create_dt", Json()));
        });
        // At least 1, since a page size of zero would make each page empty. With size 10, page 3
        // starts at index 20 and ends before 30; a page past the end is empty.
        const std::size_t size = static_cast<std::size_t>(std::max(1, model_.notesPageSize()));
        const std::size_t from = static_cast<std::size_t>(page - 1) * size;
        for (std::size_t i = from; i < rows.size() && i < from + size; ++i) {
            const Json& note = rows[i];
            const Json itemId = note.value("itemid", Json());
            // A note without an item is not looked up; its item fields go out as null.
            const auto item = itemId.is_null() ? std::nullopt : model_.findRow("checklist_item", "itemid", itemId);
            Json ex = {{"itemtype", item ? item->value("itemtype_def", Json()) : Json()},
                       {"desname", ""},
                       {"name", item ? item->value("name", Json()) : Json()}};
            // Copied after the item's fields, so a column of the note with the same name, such as
            // name, wins over the one from the checklist.
            for (const auto& [key, value] : note.items()) ex[key] = value;
            notes.push_back(std::move(ex));
        }
    }
    Json reply = {{"tablename", request->value("tablename", Json())},
                  {"pickdate", request->value("pickdate", Json())},
                  {"tabledata", notes.dump()},
                  {"faccount", request->value("faccount", Json())},
                  {"vehicleid", request->value("vehicleid", Json())}};
    ApiReply out = json(reply);
    // The body is still plain text here; compressed is not set.
    out.gzip = true;
    return out;
}

ApiReply FleetApi::login(const std::string& body) {
    const auto request = parse(body);
    if (!request || !request->is_object() || !request->value("account", Json()).is_string() ||
        !request->value("password", Json()).is_string())
        return badRequest("expected {\"account\", \"password\"}");
    // Every outcome is a 200 reply. On success result is the user's record, otherwise a code as
    // text: "0" for an unknown account, "1" for a locked or inactive one, "2" for a wrong
    // password.
    const auto result = model_.login((*request)["account"].get<std::string>(), (*request)["password"].get<std::string>());
    switch (result.outcome) {
        case LoginResult::Outcome::Accepted: return json({{"success", true}, {"result", result.user}});
        case LoginResult::Outcome::UnknownAccount: return json({{"success", false}, {"result", "0"}});
        case LoginResult::Outcome::LockedOrInactive: return json({{"success", false}, {"result", "1"}});
        case LoginResult::Outcome::WrongPassword: return json({{"success", false}, {"result", "2"}});
    }
    // Reached only with an outcome outside the cases above; it reads like an unknown account.
    return json({{"success", false}, {"result", "0"}});
}

ApiReply FleetApi::setOdometerAndHour(const std::string& body) {
    const auto reading = parse(body);
    // The id is checked before recording, so the bodies that latestReading parses later are
    // objects with a usable id.
    if (!reading || !reading->is_object() || !integerOf(reading->value("id", Json())))
        return json({{"success", false}, {"result", "A reading needs the unit's id."}});
    // The vehicle's row is left alone. It keeps the starting values against which
    // getOdometerAndHour measures the distance.
    model_.recordPost("setOdometerAndHour", body);
    return json({{"success", true},
                 {"result", "Reading of unit " + std::to_string(*integerOf((*reading)["id"])) + " saved."}});
}

// Starts from the vehicle's row and goes through the recorded readings; each match replaces the
// one before, so the last in the list counts.
Json FleetApi::latestReading(int vehicleId, const Json& vehicleRow) const {
    Json reading = {{"odometer", vehicleRow.value("odometer", Json())},
                    {"hours", vehicleRow.value("hour", Json())},
                    {"timestamp", vehicleRow.value("edit_dt", Json())}};
    for (const auto& post : model_.posts("setOdometerAndHour")) {
        const auto p = parse(post.body);
        // An empty id also compares as different from vehicleId, so such a post is passed over.
        if (!p || integerOf(p->value("id", Json())) != vehicleId) continue;
        // Replaces all three values together: a reading without hours gives null hours and does
        // not keep the earlier ones. A reading without a timestamp takes the time the post was
        // received.
        reading = {{"odometer", p->value("odometer", Json())},
                   {"hours", p->value("hours", Json())},
                   {"timestamp", p->contains("timestamp") ? (*p)["timestamp"] : Json(post.receivedAt)}};
    }
    return reading;
}

ApiReply FleetApi::getOdometerAndHour(const std::string& body) {
    // Recorded, so tests can count the app's reading requests.
    model_.recordPost("getOdometerAndHour", body);
    const auto id = bareNumber(body);
    const auto vehicle = id ? model_.findRow("vehicle", "vehicleid", *id) : std::nullopt;
    if (!vehicle) return json({{"success", false}, {"result", "Unit not found."}});
    const Json reading = latestReading(static_cast<int>(*id), *vehicle);
    // In this form result is the vehicle's record as an object, with the latest reading put over
    // its odometer and hour. The other form is a tracking record sent as text.
    if (model_.odometerReplyForm() == OdometerReplyForm::VehicleObject) {
        Json row = *vehicle;
        row["odometer"] = reading["odometer"];
        row["hour"] = reading["hours"];
        return json({{"success", true}, {"result", row}});
    }
    const double start = numberOr(vehicle->value("odometer", Json()), 0.0);
    // Falls back to the starting value, so a reading without a number gives distance 0. With 1000
    // in the row and a last reading of 1250 the distance is 250.
    const double last = numberOr(reading["odometer"], start);
    const double startHours = numberOr(vehicle->value("hour", Json()), 0.0);
    const double lastHours = numberOr(reading["hours"], startHours);
    const Json tracking = {{"odometer", vehicle->value("odometer", Json())},
                           {"hours", vehicle->value("hour", Json())},
                           {"distance", last - start},
                           {"duration", lastHours - startHours},
                           {"lastOdometer", reading["odometer"]},
                           {"lastHours", reading["hours"]},
                           {"setTime", reading["timestamp"]}};
    return json({{"success", true}, {"result", tracking.dump()}});
}

ApiReply FleetApi::exportPdf(const std::string& body) {
    // Recorded, so tests can see whether the app asked for a report's PDF.
    model_.recordPost("getexportedpdf", body);
    const auto id = bareNumber(body);
    std::optional<Json> report;
    if (id) {
        // Looked up as text first and then as a number, because the id may be stored in either
        // form.
        report = model_.findRow("inspection_report", "inspectionid", std::to_string(*id));
        if (!report) report = model_.findRow("inspection_report", "inspectionid", *id);
    }
    if (!report) return json({{"ret", false}, {"pdf", Json()}, {"msg", "Report not found."}});
    const Json& r = *report;
    const std::string reportId = textOf(r["inspectionid"]);
    // These eight lines come before the defects. makePdf fits 51 lines on its page, which leaves
    // room for 43 defects.
    std::vector<std::string> lines = {
        "Report: " + textOf(r.value("inspectionname", Json())) + " (" + reportId + ")",
        "Unit: " + textOf(r.value("vehiclename", Json())) + "   Plate: " + textOf(r.value("tractorlic0", Json())),
        "Trip: " + std::string(r.value("triptype", Json()) == 1 ? "post-trip" : "pre-trip") +
            "   Inspected: " + textOf(r.value("inspectiontime", Json())),
        "Driver: " + textOf(r.value("driver", Json())) + "   Location: " + textOf(r.value("location", Json())),
        "Odometer: " + textOf(r.value("odometer", Json())) + "   Hours: " + textOf(r.value("hour", Json())),
        "Result: " + std::string(r.value("inspectresult", Json()) == 2   ? "major defects"
                                 : r.value("inspectresult", Json()) == 1 ? "minor defects"
                                                                          : "no defects"),
        "",
        "Defects:"};
    std::size_t defects = 0;
    for (const auto& object : model_.rowsWhere("inspection_object", "inspectionid", reportId)) {
        // One row covers up to three units, each with its own numbered columns: driver0 equal to 1
        // lists a defect of unit 0 with the remark from nc0. A row can therefore add several
        // lines, or none.
        for (int unit = 0; unit < 3; ++unit) {
            if (object.value("driver" + std::to_string(unit), Json()) != 1) continue;
            // If the checklist no longer has the item, the line names its id instead, so the
            // defect is still listed.
            const auto item = model_.findRow("checklist_item", "itemid", object.value("itemid", Json()));
            lines.push_back("  unit " + std::to_string(unit) + ": " +
                            (item ? textOf(item->value("name", Json())) : "item " + textOf(object["itemid"])) + " " +
                            textOf(object.value("nc" + std::to_string(unit), Json())));
            ++defects;
        }
    }
    if (defects == 0) lines.push_back("  none");
    std::string name;
    // Keeps letters and digits only, so that the id can be part of a file name and a path: "12-AB"
    // gives report_12AB.pdf.
    for (char c : reportId)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    name = "report_" + name + ".pdf";
    // The file is stored before its path is returned, so it is there when the client asks for it.
    // Exporting the same report again uses the same name.
    model_.putFile(FileKind::ExportedPdf, name, makePdf("Vehicle inspection report", lines));
    return json({{"ret", true}, {"pdf", "ExportedPdf/" + name}, {"msg", ""}});
}

ApiReply FleetApi::setUserToken(const std::string& body) {
    const auto token = parse(body);
    if (!token || !token->is_object()) return badRequest("expected a token record");
    // Keeps the body exactly as it was sent. Only its being an object is checked, not its fields.
    model_.recordPost("setUserToken", body);
    return text("true");
}

ApiReply FleetApi::setUserAppVersion(const std::string& body) {
    const auto version = parse(body);
    if (!version || !version->is_object()) return badRequest("expected a version record");
    // Recorded like the token; lateAppVersion does not read it.
    model_.recordPost("setUserAppVersion", body);
    return text("true");
}

ApiReply FleetApi::lateAppVersion(const std::string& body) {
    const auto platform = bareNumber(body);
    // Platforms 0, 1 and 2 are known. An unreadable body gets the same answer as a number outside
    // that range.
    if (!platform || *platform < 0 || *platform > 2) return json({{"success", false}, {"result", "Unknown platform."}});
    auto version = model_.appVersion(static_cast<int>(*platform));
    // With no version in the model, a record is made up from the default version given at
    // construction. Its id is the platform plus 1, so platform 0 gets id 1, and the fields without
    // a value go out as null.
    if (!version) {
        version = Json{{"id", *platform + 1},
                       {"late_version", defaultAppVersion_},
                       {"pre_version", Json()},
                       {"update_tag", 0},
                       {"platform", *platform},
                       {"local_url", Json()},
                       {"store_url", Json()},
                       {"qorguid", Json()},
                       {"edit_dt", Json()}};
    }
    return json({{"success", true}, {"result", *version}});
}

ApiReply FleetApi::bookingList(const std::string& body) {
    const auto id = bareNumber(body);
    if (!id) return json({{"ret", false}, {"result", Json()}});
    std::vector<Json> bookings;
    for (auto& b : model_.rowsWhere("booking", "vehicleid", *id))
        if (live(b)) bookings.push_back(std::move(b));
    // Ascending by the text of the start time; a booking without one goes first.
    std::stable_sort(bookings.begin(), bookings.end(), [](const Json& a, const Json& b) {
        return textOf(a.value("fromdatetime", Json())) < textOf(b.value("fromdatetime", Json()));
    });
    // The category belongs to the unit, so it is looked up once for all its bookings. It stays
    // null if the link or the category is missing.
    Json category;
    if (const auto link = model_.findRow("vehicle_category", "vehicleid", *id))
        if (const auto c = model_.findRow("category", "id", link->value("categoryid", Json())))
            category = c->value("name", Json());
    Json list = Json::array();
    for (auto& b : bookings) {
        b = completeRow("booking", b);
        const auto user = model_.rowsWhere("t_user", "faccount", b.value("create_by", Json()));
        b["category"] = category;
        // Falls back to the account as stored when no user has it, so the booking still names
        // somebody.
        b["bookinguser"] = user.empty() ? b.value("create_by", Json()) : Json(displayName(user.front()));
        list.push_back(std::move(b));
    }
    // The model picks the form: the list as text inside the reply, or as a real array.
    if (model_.bookingListForm() == BookingListForm::Text) return json({{"ret", true}, {"result", list.dump()}});
    return json({{"ret", true}, {"result", list}});
}

ApiReply FleetApi::addBooking(const std::string& body) {
    // Recorded before it is parsed, so refused bookings appear among the posts as well.
    model_.recordPost("addbooking", body);
    const auto request = parse(body);
    if (!request || !request->is_object()) return json({{"ret", false}, {"msg", "Invalid booking."}});
    const auto vehicleId = integerOf(request->value("vehicleid", Json()));
    const auto from = parseWallTime(textOf(request->value("fromdatetime", Json())));
    const auto end = parseWallTime(textOf(request->value("enddatetime", Json())));
    if (!vehicleId || !from || !end) return json({{"ret", false}, {"msg", "A booking needs a unit, a start and an end."}});
    // Held until the function returns. Without it two requests could both find the time free, or
    // take the same id, before either one writes.
    auto lock = model_.hold();
    // The id may belong to a device or to a vehicle. Only a device supplies vehiclename; for a
    // plain vehicle it is stored as null.
    const auto device = model_.findRow("devices", "id", *vehicleId);
    if (!device && !model_.findRow("vehicle", "vehicleid", *vehicleId))
        return json({{"ret", false}, {"msg", "Unit not found."}});
    // An end equal to the start passes, and so does a start at exactly the current time in the
    // next check.
    if (*end < *from) return json({{"ret", false}, {"msg", "From date cannot be greater than end date."}});
    if (*from < model_.clock().now()) return json({{"ret", false}, {"msg", "A booking cannot start in the past."}});
    long long nextId = 1;
    for (const auto& b : model_.rows("booking")) {
        // Counted before deleted bookings are skipped, so their ids are not given out again: with
        // ids 3 and 7 the new one is 8 even if 7 is deleted. An empty table starts at 1.
        nextId = std::max(nextId, integerOf(b.value("id", Json())).value_or(0) + 1);
        if (!live(b) || integerOf(b.value("vehicleid", Json())) != vehicleId) continue;
        const auto bFrom = parseWallTime(textOf(b.value("fromdatetime", Json())));
        const auto bEnd = parseWallTime(textOf(b.value("enddatetime", Json())));
        // Back-to-back bookings are fine; any real overlap is not.
        if (bFrom && bEnd && *from < *bEnd && *bFrom < *end)
            return json({{"ret", false}, {"msg", "The unit is already booked at that time."}});
    }
    const std::string now = model_.clock().nowText();
    model_.upsertRow("booking",
                     completeRow("booking", {{"id", nextId},
                                             {"vehicleid", *vehicleId},
                                             {"vehiclename", device ? device->value("name", Json()) : Json()},
                                             {"fromdatetime", formatWallTime(*from)},
                                             {"enddatetime", formatWallTime(*end)},
                                             {"create_by", request->value("create_by", Json())},
                                             {"create_dt", now},
                                             {"edit_by", request->value("edit_by", Json())},
                                             {"edit_dt", now},
                                             {"qorguid", newGuid()}}));
    return json({{"ret", true}, {"msg", ""}});
}

ApiReply FleetApi::deleteBooking(const std::string& body) {
    model_.recordPost("delbooking", body);
    const auto id = bareNumber(body);
    if (!id) return json({{"ret", false}, {"msg", "Invalid booking id."}});
    // Keeps the lookup and the write together, so the row cannot change in between.
    auto lock = model_.hold();
    for (auto& b : model_.rowsWhere("booking", "id", *id)) {
        // A booking that is already deleted is passed over, so deleting it a second time answers
        // "Booking not found."
        if (!live(b)) continue;
        const std::string now = model_.clock().nowText();
        // The row stays in the table with a deletion time; live() then hides it from the list and
        // from the overlap check in addBooking.
        b["delete_dt"] = now;
        b["edit_dt"] = now;
        model_.upsertRow("booking", b);
        return json({{"ret", true}, {"msg", ""}});
    }
    return json({{"ret", false}, {"msg", "Booking not found."}});
}

ApiReply FleetApi::addProblem(const std::string& body) {
    const auto problem = parse(body);
    if (!problem || !problem->is_object()) return json({{"ret", false}, {"msg", "Invalid problem report."}});
    // The problem is only recorded and no table changes. An invalid one is refused before this
    // point and leaves no record.
    model_.recordPost("addproblem", body);
    return json({{"ret", true}, {"msg", ""}});
}

ApiReply FleetApi::checkoutNotice(const std::string& body) {
    const auto notice = parse(body);
    if (!notice || !notice->is_object()) return badRequest("expected a check-out record");
    // Recorded only: the vehicle list that checkoutVehicles returns is not changed by it.
    model_.recordPost("postcheckoutvehicles", body);
    return text("true");
}

ApiReply FleetApi::storeFile(FileKind kind, const std::string& fileName, const std::string& content) {
    // Reduced to the bare file name first, so both the stored file and the record below carry the
    // name without any folder.
    const std::string name = safeFileName(fileName);
    if (name.empty()) return badRequest("the field \"file\" needs a file name");
    model_.putFile(kind, name, content);
    // The post's record is the stored name: a test counts the uploads and sees what came.
    model_.recordPost(kind == FileKind::ProblemArchive ? "postproblemattachdata" : "postattachdata", name);
    return text("true");
}

ApiReply FleetApi::getFile(FileKind kind, const std::string& name) {
    // The name is cut in the same way as in storeFile, so a file is found again under the name it
    // was sent with.
    const auto content = model_.file(kind, safeFileName(name));
    if (!content) return {404, "Not found", "text/plain; charset=utf-8", false};
    // Kept when none of the signatures below match. Each rfind with position 0 tests only the
    // beginning of the content.
    std::string type = "application/octet-stream";
    // Gallery pictures are PNG data under a .jpg name, so the bytes decide, not the name.
    if (content->size() > 3 && static_cast<unsigned char>((*content)[0]) == 0xFF &&
        static_cast<unsigned char>((*content)[1]) == 0xD8)
        type = "image/jpeg";
    else if (content->rfind("\x89PNG", 0) == 0)
        type = "image/png";
    else if (content->rfind("%PDF", 0) == 0)
        type = "application/pdf";
    return {200, *content, type, false};
}

// Knows two fixed pages by their exact names and answers 404 to others. The title chosen here
// serves as both the page title and the heading.
ApiReply FleetApi::page(const std::string& name) {
    std::string title;
    if (name == "safety-incident.html")
        title = "Report a safety incident";
    else if (name == "documents.html")
        title = "Fleet documents";
    else
        return {404, "Not found", "text/plain; charset=utf-8", false};
    return {200,
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" +
                title + "</h1><p>This page is served by the stand-in fleet server.</p></body></html>",
            "text/html; charset=utf-8", false};
}

}  // namespace fleet
