/*
 * Reads and edits two text members of the JSON object held in info. The getters go through
 * readMember and the adders through changeMember, which hands the present text to a callback and
 * then rewrites info as a whole. No parsed form is kept between calls: info is the only state, so
 * each call parses it again. Both helpers catch standard exceptions and log them, after which a
 * getter gives "" and an adder leaves info alone.
 */
#include "data/t_report_additional_info.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>

#include "data/FileTool.h"
#include "data/JsonWriter.h"
#include "data/ValueText.h"

namespace json = boost::json;

namespace {

// Reading and writing share these keys, so a changed spelling would no longer find the members in
// info texts already stored.
const char* const kAdditionalDriver = "additional_driver";
const char* const kNotes = "notes";

// Changes A to Z only; other bytes pass through, so multi-byte UTF-8 characters stay whole. The
// unsigned char parameter keeps bytes above 127 from turning negative in the comparison.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Gives one piece more than there are commas, untrimmed and with empty pieces kept: "a,,b" becomes
// "a", "", "b".
std::vector<std::string> splitAtComma(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

// The info text read, or none when it is not JSON at all.
std::optional<json::value> readInfo(const std::string& text) {
    // With an error code the parser reports bad syntax through ec instead of throwing, which lets
    // callers tell text that is not JSON from other failures.
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    if (ec) return std::nullopt;
    return v;
}

// Written with the app's own JSON writer, so the stored text keeps the forms every other
// JSON text of the app has (non-ASCII escaped, numbers in the general format).
void writeValue(JsonWriter& out, const json::value& v) {
    switch (v.kind()) {
        case json::kind::null: out.null(); return;
        case json::kind::bool_: out.boolean(v.get_bool()); return;
        case json::kind::int64: out.integer(v.get_int64()); return;
        case json::kind::uint64:
            // The writer's integer form takes a signed value, so 9223372036854775807 is the
            // largest written exactly; anything above goes out as a double and may be rounded.
            if (v.get_uint64() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                out.integer(static_cast<int64_t>(v.get_uint64()));
            else
                out.number(static_cast<double>(v.get_uint64()));
            return;
        case json::kind::double_: out.number(v.get_double()); return;
        case json::kind::string: out.string(std::string_view(v.get_string().data(), v.get_string().size())); return;
        case json::kind::array:
            out.beginArray();
            for (const json::value& element : v.get_array()) writeValue(out, element);
            out.endArray();
            return;
        case json::kind::object:
            out.beginObject();
            for (const auto& member : v.get_object()) {
                out.key(std::string_view(member.key().data(), member.key().size()));
                writeValue(out, member.value());
            }
            out.endObject();
            return;
    }
}

std::string jsonText(const json::object& object) {
    std::string text;
    JsonWriter out(text);
    writeValue(out, json::value(object));
    return text;
}

// The text a member's value stands for; a JSON null is no text and counts as damage.
std::string textOf(const json::value& v) {
    // The throw for null ends up in the catch of readMember or changeMember. Arrays and objects
    // are returned as their JSON text.
    switch (v.kind()) {
        case json::kind::null: throw std::runtime_error("the member's value is null");
        case json::kind::bool_: return v.get_bool() ? "True" : "False";
        case json::kind::int64: return std::to_string(v.get_int64());
        case json::kind::uint64: return std::to_string(v.get_uint64());
        case json::kind::double_: return ValueText::formatDouble(v.get_double());
        case json::kind::string: return std::string(v.get_string());
        default: {
            std::string text;
            JsonWriter out(text);
            writeValue(out, v);
            return text;
        }
    }
}

// The text of one member of info: "" when info is empty, not JSON or lacks the member.
std::string readMember(const std::optional<std::string>& info, const char* key) {
    try {
        // Absent, empty or non-JSON info gives "" without a log entry; a root that is not an
        // object, or a null member, takes the throwing path and is logged.
        if (!info || info->empty()) return "";
        const std::optional<json::value> v = readInfo(*info);
        if (!v) return "";
        if (!v->is_object()) throw std::runtime_error("the additional information is not a JSON object");
        const json::value* member = v->get_object().if_contains(key);
        return member ? textOf(*member) : "";
    } catch (const std::exception& e) {
        FileTool::FileLog(e, VarnuEnum::LogLevel::Error, VarnuEnum::LogLevel::Error);
        return "";
    }
}

// Sets one member of info to what combine makes of its present text (none when the member is
// absent); combine returning none leaves info unchanged. A new member goes after the others.
void changeMember(std::optional<std::string>& info, const char* key, const std::string& value,
                  const std::function<std::optional<std::string>(const std::string& present)>& combine) {
    try {
        // Stays empty when info is absent, empty or not JSON, so the result is then a new object
        // with just this member.
        json::object object;
        if (info && !info->empty()) {
            std::optional<json::value> v = readInfo(*info);
            if (v) {
                if (!v->is_object()) throw std::runtime_error("the additional information is not a JSON object");
                object = std::move(v->get_object());
            }
        }
        std::string next = value;
        // The callback runs only for a member that exists; otherwise value is stored as given. A
        // null member makes textOf throw, which abandons the change.
        if (const json::value* member = object.if_contains(key)) {
            const std::optional<std::string> combined = combine(textOf(*member));
            if (!combined) return;
            next = *combined;
        }
        // Assigning by key replaces an existing member in place and appends a new one. Since info
        // is assigned last, from finished text, an exception in any earlier step leaves it
        // untouched.
        object[key] = next;
        info = jsonText(object);
    } catch (const std::exception& e) {
        FileTool::FileLog(e, VarnuEnum::LogLevel::Error, VarnuEnum::LogLevel::Error);
    }
}

}  // namespace

std::string t_report_additional_info::signDriverAccounts() const { return readMember(info, kAdditionalDriver); }

std::vector<std::string> t_report_additional_info::signDriverAccountsList() const {
    return splitAtComma(signDriverAccounts());
}

void t_report_additional_info::addDriverAccount(const std::string& account) {
    if (account.empty()) return;
    // The list is lowered before it is split, and the joined result keeps that form: "D1,d2" plus
    // "D3" becomes "d1,d2,D3". Adding "D2" finds "d2" and returns none, so info is not rewritten.
    changeMember(info, kAdditionalDriver, account, [&](const std::string& present) -> std::optional<std::string> {
        if (present.empty()) return account;
        std::vector<std::string> accounts = splitAtComma(lowerAscii(present));
        if (std::find(accounts.begin(), accounts.end(), lowerAscii(account)) != accounts.end()) return std::nullopt;
        accounts.push_back(account);
        std::string joined;
        for (size_t i = 0; i < accounts.size(); ++i) joined += (i ? "," : "") + accounts[i];
        return joined;
    });
}

// No separator is put between the texts: "a" added to "b" gives "ab", so the caller supplies any
// line break or space within notes.
void t_report_additional_info::addNotes(const std::string& notes) {
    if (notes.empty()) return;
    changeMember(info, kNotes, notes, [&](const std::string& present) -> std::optional<std::string> {
        return present.empty() ? notes : notes + present;
    });
}

std::string t_report_additional_info::getNotes() const { return readMember(info, kNotes); }
