/*
 * Moves values between JsonModel rows and the forms they arrive or leave in: values set by name,
 * JSON text and SQLite result rows. Each path walks the PropertyInfo entries of the row's
 * ModelInfo, finds the member's address with p.in(row), and switches on p.type to cast it. JSON
 * values first try a direct typed read and go through text when that declines. Both the JSON and
 * the database readers end by applying the row's DefaultValues to properties that still hold no
 * value, so that step must come after the members are read. Writing goes through the same property
 * list and produces one JSON member per property.
 */
#include "data/JsonModel.h"

#include <boost/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "data/JsonWriter.h"
#include "data/QorSqliteTool.h"
#include "data/SqliteColumn.h"
#include "data/SqliteDataReader.h"
#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "platform/Clock.h"
#include "platform/EngineLog.h"

namespace json = boost::json;

namespace model_detail {

// ---- Property values by type ----------------------------------------------------------------

bool holdsValue(const PropertyInfo& p, const JsonModel& row) {
    // The address is untyped, so each cast below is valid only while p.type names the member's
    // real C++ type; a mismatch would be undefined behaviour. Plain types fall to the default and
    // count as holding a value even when they are 0 or "", so a default can fill an empty optional
    // int but does not replace a plain int of 0.
    const void* v = p.in(row);
    switch (p.type) {
        case ValueType::OptText: return static_cast<const std::optional<std::string>*>(v)->has_value();
        case ValueType::OptInt: return static_cast<const std::optional<int32_t>*>(v)->has_value();
        case ValueType::OptLong: return static_cast<const std::optional<int64_t>*>(v)->has_value();
        case ValueType::OptFloat: return static_cast<const std::optional<float>*>(v)->has_value();
        case ValueType::OptDouble: return static_cast<const std::optional<double>*>(v)->has_value();
        case ValueType::OptBool: return static_cast<const std::optional<bool>*>(v)->has_value();
        case ValueType::OptDateTime: return static_cast<const std::optional<DateTime>*>(v)->has_value();
        case ValueType::Other: return p.otherHasValue(v);
        default: return true;
    }
}

// Copies the member out into the variant. An empty optional becomes monostate, and so does a
// BoolMap or Other property, so a caller cannot tell those two cases apart from the result alone.
// An enumeration comes out as whatever p.enumGet gives, not as its own type.
PropertyValue getValue(const PropertyInfo& p, const JsonModel& row) {
    const void* v = p.in(row);
    const auto opt = [](const auto* o) -> PropertyValue {
        if (!o->has_value()) return std::monostate{};
        return **o;
    };
    switch (p.type) {
        case ValueType::Text: return *static_cast<const std::string*>(v);
        case ValueType::OptText: return opt(static_cast<const std::optional<std::string>*>(v));
        case ValueType::Int: return *static_cast<const int32_t*>(v);
        case ValueType::OptInt: return opt(static_cast<const std::optional<int32_t>*>(v));
        case ValueType::Long: return *static_cast<const int64_t*>(v);
        case ValueType::OptLong: return opt(static_cast<const std::optional<int64_t>*>(v));
        case ValueType::Float: return *static_cast<const float*>(v);
        case ValueType::OptFloat: return opt(static_cast<const std::optional<float>*>(v));
        case ValueType::Double: return *static_cast<const double*>(v);
        case ValueType::OptDouble: return opt(static_cast<const std::optional<double>*>(v));
        case ValueType::Bool: return *static_cast<const bool*>(v);
        case ValueType::OptBool: return opt(static_cast<const std::optional<bool>*>(v));
        case ValueType::DateTime: return *static_cast<const DateTime*>(v);
        case ValueType::OptDateTime: return opt(static_cast<const std::optional<DateTime>*>(v));
        case ValueType::Enum: return p.enumGet(v);
        default: return std::monostate{};
    }
}

namespace {

// Shared by the plain and optional form of each type X. The flag must agree with the member's real
// form, because it alone decides which cast is used. Monostate empties an optional but turns a
// plain member into X{}, for example 0 or "".
template <class X>
void setPlainOrOptional(void* v, bool optional, const PropertyValue& value, const PropertyInfo& p) {
    if (std::holds_alternative<std::monostate>(value)) {
        if (optional) static_cast<std::optional<X>*>(v)->reset();
        else *static_cast<X*>(v) = X{};
        return;
    }
    // The variant must hold exactly X, with no numeric widening: an int32_t given to a Long
    // property throws, although the number would fit. Callers have to build the value in the
    // property's own type.
    const X* x = std::get_if<X>(&value);
    if (!x)
        throw std::invalid_argument("a value of another type cannot be set into the property " + std::string(p.name));
    if (optional) *static_cast<std::optional<X>*>(v) = *x;
    else *static_cast<X*>(v) = *x;
}

}  // namespace

void setValue(const PropertyInfo& p, JsonModel& row, const PropertyValue& value) {
    void* v = p.in(row);
    switch (p.type) {
        case ValueType::Text: return setPlainOrOptional<std::string>(v, false, value, p);
        case ValueType::OptText: return setPlainOrOptional<std::string>(v, true, value, p);
        case ValueType::Int: return setPlainOrOptional<int32_t>(v, false, value, p);
        case ValueType::OptInt: return setPlainOrOptional<int32_t>(v, true, value, p);
        case ValueType::Long: return setPlainOrOptional<int64_t>(v, false, value, p);
        case ValueType::OptLong: return setPlainOrOptional<int64_t>(v, true, value, p);
        case ValueType::Float: return setPlainOrOptional<float>(v, false, value, p);
        case ValueType::OptFloat: return setPlainOrOptional<float>(v, true, value, p);
        case ValueType::Double: return setPlainOrOptional<double>(v, false, value, p);
        case ValueType::OptDouble: return setPlainOrOptional<double>(v, true, value, p);
        case ValueType::Bool: return setPlainOrOptional<bool>(v, false, value, p);
        case ValueType::OptBool: return setPlainOrOptional<bool>(v, true, value, p);
        case ValueType::DateTime: return setPlainOrOptional<DateTime>(v, false, value, p);
        case ValueType::OptDateTime: return setPlainOrOptional<DateTime>(v, true, value, p);
        // Enumerations do not go through setPlainOrOptional, so monostate is not accepted as a
        // reset here: anything but an int32_t throws.
        case ValueType::Enum: {
            const int32_t* n = std::get_if<int32_t>(&value);
            if (!n) throw std::invalid_argument("an enumeration property takes an int: " + std::string(p.name));
            p.enumSet(v, *n);
            return;
        }
        // BoolMap and Other properties end here. getValue gives monostate for them, so copying
        // values by name from one row to another has to leave them out.
        default: throw std::invalid_argument("the property " + std::string(p.name) + " cannot be set by name");
    }
}

// Applies named values to a row. With onlyReplaceNull, holdsValue guards each property, so
// whatever a reader has already stored wins over the given value. Without it, each property that
// is found is overwritten.
void setProperties(JsonModel& row, const std::map<std::string, PropertyValue>& dic, bool onlyReplaceNull) {
    if (dic.empty()) return;
    const ModelInfo& info = row.modelInfo();
    for (const auto& [name, value] : dic) {
        const PropertyInfo* p = info.find(name);
        // A name the model does not know is skipped without an error, so a misspelt key in the map
        // has no visible effect.
        if (!p) continue;
        if (onlyReplaceNull && holdsValue(*p, row)) continue;
        setValue(*p, row, value);
    }
}

// ---- JSON ------------------------------------------------------------------------------------

namespace {

bool isScalar(const json::value& v) { return !v.is_array() && !v.is_object(); }

// Turns a boost::json value into the library-neutral form that readMemberAt takes. Null, arrays
// and objects reach the default branch and leave s as constructed, so callers test isScalar first
// wherever the difference matters.
JsonScalar scalarOf(const json::value& v) {
    JsonScalar s;
    switch (v.kind()) {
        case json::kind::bool_: s.kind = JsonScalar::Kind::Bool, s.boolean = v.get_bool(); break;
        case json::kind::int64: s.kind = JsonScalar::Kind::Int64, s.int64 = v.get_int64(); break;
        case json::kind::uint64: s.kind = JsonScalar::Kind::Uint64, s.uint64 = v.get_uint64(); break;
        case json::kind::double_: s.kind = JsonScalar::Kind::Double, s.number = v.get_double(); break;
        case json::kind::string: {
            const json::string& text = v.get_string();
            // The text is a view into the JSON value, not a copy, so the JsonScalar must not be
            // used after that value is gone.
            s.kind = JsonScalar::Kind::String, s.text = std::string_view(text.data(), text.size());
            break;
        }
        default: break;
    }
    return s;
}

// The text a JSON value gives a scalar property: none for null, "True"/"False" for a bool,
// the decimal text of a number, a string itself, the JSON text of an array or object.
std::optional<std::string> textOf(const JsonScalar& v) {
    switch (v.kind) {
        case JsonScalar::Kind::Null: return std::nullopt;
        case JsonScalar::Kind::Bool: return std::string(v.boolean ? "True" : "False");
        case JsonScalar::Kind::Int64: return std::to_string(v.int64);
        case JsonScalar::Kind::Uint64: return std::to_string(v.uint64);
        case JsonScalar::Kind::Double: return ValueText::formatDouble(v.number);
        case JsonScalar::Kind::String: return std::string(v.text);
    }
    return std::nullopt;
}

// An array or object gives its serialized text, so unlike the scalar overload this one returns no
// text only for a JSON null.
std::optional<std::string> textOf(const json::value& v) {
    return isScalar(v) ? textOf(scalarOf(v)) : std::optional<std::string>(json::serialize(v));
}

// Counterpart of setPlainOrOptional for values already converted to X. The template argument is
// spelled out at each call, because the cast must match the member and not the type the converter
// happens to return.
template <class X>
void assignOpt(void* v, bool optional, X x) {
    if (optional) *static_cast<std::optional<X>*>(v) = x;
    else *static_cast<X*>(v) = x;
}

// The rules for a value that reaches a scalar property as text (see readMember).
void readText(const PropertyInfo& p, void* v, const std::optional<std::string>& s) {
    // Null and "" are treated alike from here on, except by the plain text case, where both end up
    // as "" anyway.
    const bool some = s && !s->empty();
    switch (p.type) {
        case ValueType::Text: *static_cast<std::string*>(v) = s.value_or(""); return;
        // An optional text never stores "" from JSON: it becomes no value, which lets
        // finishJsonRow put a default there.
        case ValueType::OptText:
            *static_cast<std::optional<std::string>*>(v) = some ? s : std::nullopt;
            return;
        // Unreadable date text raises no error. The plain member falls back to DateTime() and the
        // optional one to no value, while a bad number is left to the ValueText parser.
        case ValueType::DateTime:
            *static_cast<DateTime*>(v) = StringUtil::ParseDateTime(s).value_or(DateTime());
            return;
        case ValueType::OptDateTime: *static_cast<std::optional<DateTime>*>(v) = StringUtil::ParseDateTime(s); return;
        case ValueType::Enum:
            // Null or empty text leaves an enumeration as it was, since there is no number to pass
            // to enumSet.
            if (some) p.enumSet(v, ValueText::parseInt32(*s));
            return;
        default: break;
    }
    // Numbers and bools keep what they hold when there is no text, so "" sent for an int is not
    // handed to parseInt32 at all.
    if (!some) return;
    switch (p.type) {
        case ValueType::Int:
        case ValueType::OptInt: return assignOpt<int32_t>(v, p.type == ValueType::OptInt, ValueText::parseInt32(*s));
        case ValueType::Long:
        case ValueType::OptLong: return assignOpt<int64_t>(v, p.type == ValueType::OptLong, ValueText::parseInt64(*s));
        case ValueType::Bool:
        case ValueType::OptBool: return assignOpt<bool>(v, p.type == ValueType::OptBool, ValueText::parseBool(*s));
        case ValueType::Double:
        case ValueType::OptDouble:
            return assignOpt<double>(v, p.type == ValueType::OptDouble, ValueText::parseDouble(*s));
        case ValueType::Float:
        case ValueType::OptFloat: return assignOpt<float>(v, p.type == ValueType::OptFloat, ValueText::parseFloat(*s));
        default: return;
    }
}

}  // namespace

// StringUtil::ParseDateTime's reading of a text, without copying it: a '.' counts as ':', and
// the first 19 characters must be "yyyy-MM-dd HH:mm:ss" (anything after them is ignored).
std::optional<DateTime> dateTimeOfText(std::string_view s) {
    // This must stay first: the checks below index up to s[18] without testing the length. A date
    // without a time, such as "2024-03-05", stops here with no value.
    if (s.size() <= 18) return std::nullopt;
    // Read at the pattern's fixed places: a '.' is never a digit nor '-' or ' ', so it only
    // counts where a ':' stands.
    const auto number = [&s](size_t at, size_t digits, int& out) {
        // Accepts ASCII digits only, so a sign or a space inside a field fails the whole text. At
        // most four digits are read, so the int cannot overflow, and out is written only on
        // success.
        int value = 0;
        for (size_t k = at; k < at + digits; ++k) {
            const char d = s[k];
            if (d < '0' || d > '9') return false;
            value = value * 10 + (d - '0');
        }
        out = value;
        return true;
    };
    const auto colon = [&s](size_t at) { return s[at] == ':' || s[at] == '.'; };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, year) || s[4] != '-' || !number(5, 2, month) || s[7] != '-' || !number(8, 2, day) ||
        s[10] != ' ' || !number(11, 2, hour) || !colon(13) || !number(14, 2, minute) || !colon(16) ||
        !number(17, 2, second))
        return std::nullopt;
    // The month is checked before daysInMonth is asked about it, so that call never sees a month
    // outside 1 to 12. "2023-02-29 00:00:00" fails on the day, and a second of 60 is refused as
    // well.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateTime::daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    return DateTime::fromParts(year, month, day, hour, minute, second);
}

namespace {

// Guards the narrowing casts to int32_t: 2147483647 passes and 2147483648 does not. A number that
// fails is passed on as text, so the parser decides what happens instead of the cast dropping
// bits.
bool fitsInt32(int64_t n) { return n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max(); }

// Strips std::optional from a member type, so that readPlain can compare the value type V once for
// both forms.
template <class X>
struct Plain {
    using type = X;
};
template <class V>
struct Plain<std::optional<V>> {
    using type = V;
};

// The usual pairs of value and type, read straight into the member X (a type or its optional
// form). Everything else goes through the value's text (readText), for which the reading rules
// are written and which gives their error messages. A null reads as no text: an optional text
// or date-time gets none, a number or bool keeps what it holds, which for a row just made is
// initial.
template <class X>
bool readPlain(void* member, const void* initial, const JsonScalar& value) {
    using V = typename Plain<X>::type;
    // This and the if constexpr tests below are settled per member type, so each instantiation
    // keeps just the assignments that compile for its X. A false result means the pair was not
    // handled and the member is untouched; the caller must then try another way.
    constexpr bool optional = IsOptional<X>::value;
    X& target = *static_cast<X*>(member);
    // Assigning a V works for a plain V and for optional<V> alike, which spares the number and
    // bool cases a branch on the form.
    const auto set = [&target](V v) { target = std::move(v); };
    switch (value.kind) {
        case JsonScalar::Kind::Null:
            if constexpr (optional && (std::is_same_v<V, std::string> || std::is_same_v<V, DateTime>)) {
                target.reset();
                return true;
            } else if constexpr (std::is_same_v<V, std::string>) {
                target.clear();
                return true;
            } else if constexpr (std::is_same_v<V, DateTime>) {
                target = DateTime();
                return true;
            } else {
                // With no initial value, false is returned and readMemberAt goes on to readText,
                // which leaves the number alone. A caller that passes initial gets the member put
                // back to it, which matters when a row object is reused: otherwise a null would
                // keep the previous row's number.
                if (!initial) return false;
                target = *static_cast<const X*>(initial);
                return true;
            }
        case JsonScalar::Kind::String:
            if constexpr (std::is_same_v<V, std::string>) {
                // A text keeps its room from row to row.
                if constexpr (optional) {
                    if (value.text.empty()) target.reset();
                    else if (target) target->assign(value.text.data(), value.text.size());
                    else target.emplace(value.text.data(), value.text.size());
                } else {
                    target.assign(value.text.data(), value.text.size());
                }
                return true;
            } else if constexpr (std::is_same_v<V, DateTime>) {
                // Text that is not a date still counts as handled, so readText is not tried
                // afterwards: the optional member is emptied and the plain one becomes DateTime().
                if constexpr (optional) target = dateTimeOfText(value.text);
                else target = dateTimeOfText(value.text).value_or(DateTime());
                return true;
            }
            // Text for a number or bool is declined here, so "12" sent for an int is converted by
            // readText and ValueText::parseInt32.
            return false;
        case JsonScalar::Kind::Int64:
            if constexpr (std::is_same_v<V, int32_t>) {
                // For example 5000000000 for an int member is declined and reaches parseInt32 as
                // the text "5000000000".
                if (!fitsInt32(value.int64)) return false;
                set(static_cast<int32_t>(value.int64));
                return true;
            } else if constexpr (std::is_same_v<V, int64_t>) {
                set(value.int64);
                return true;
            } else if constexpr (std::is_floating_point_v<V>) {
                // Numbers go to floating-point members directly, so nothing is lost through a text.
                set(static_cast<V>(static_cast<double>(value.int64)));
                return true;
            }
            return false;
        // Boost.JSON's parser uses this kind for integers above the int64_t range, such as
        // 9223372036854775808, so integer members decline it and only floating-point ones take it
        // directly.
        case JsonScalar::Kind::Uint64:
            if constexpr (std::is_floating_point_v<V>) {
                set(static_cast<V>(static_cast<double>(value.uint64)));
                return true;
            }
            return false;
        // Integer members decline a double even when it is whole: 3.0 goes through its text, so no
        // fraction is cut off by a cast.
        case JsonScalar::Kind::Double:
            if constexpr (std::is_floating_point_v<V>) {
                set(static_cast<V>(value.number));
                return true;
            }
            return false;
        case JsonScalar::Kind::Bool:
            if constexpr (std::is_same_v<V, bool>) {
                set(value.boolean);
                return true;
            }
            return false;
    }
    return false;
}

}  // namespace

// Picks the readPlain instantiation for a property type. The lambda's argument is there for its
// type alone and is never dereferenced. The result can be empty for a type without a direct
// reader, so callers test it before calling. It depends on the type only, so it can be looked up
// once and used for many rows.
MemberReader memberReader(ValueType type) {
    return byScalarType<MemberReader>(type, [](auto* member) -> MemberReader {
        return readPlain<std::remove_pointer_t<decltype(member)>>;
    });
}

void readMember(const PropertyInfo& p, JsonModel& row, const JsonScalar& value) { readMemberAt(p, p.in(row), value); }

void readMemberAt(const PropertyInfo& p, void* v, const JsonScalar& value) {
    // The direct read comes first; the switch and the text rules below see only what it declined
    // or has no reader for.
    if (const MemberReader read = memberReader(p.type); read && read(v, nullptr, value)) return;
    switch (p.type) {
        // A JsonScalar cannot carry an object, so any value arriving here for a map is an error,
        // null included. Objects are handled earlier, by the json::value overload of readMember.
        case ValueType::BoolMap: throw std::runtime_error("the value is not a JSON object");
        // Other properties are passed over without an error, so they keep what they held before
        // the JSON was read.
        case ValueType::Other: return;
        case ValueType::Enum:
            // An integer that fits is set without a detour through text. Other kinds, such as the
            // string "3", break out to readText, which parses them.
            if (value.kind == JsonScalar::Kind::Int64 && fitsInt32(value.int64))
                return p.enumSet(v, static_cast<int32_t>(value.int64));
            break;
        default: break;
    }
    readText(p, v, textOf(value));
}

void readMember(const PropertyInfo& p, JsonModel& row, const json::value& value) {
    if (p.type == ValueType::BoolMap && value.is_object()) {
        // The map is built aside and moved in at the end, so an entry that throws leaves the row's
        // previous map whole. The new map replaces the old one; entries are not merged.
        std::map<std::string, bool> map;
        for (const auto& member : value.get_object()) {
            const auto s = textOf(member.value());
            // A null has no text to parse, so {"a": null} fails the whole property instead of
            // storing false.
            if (!s) throw std::runtime_error("String was not recognized as a valid Boolean.");
            map[std::string(member.key())] = ValueText::parseBool(*s);
        }
        p.as<std::map<std::string, bool>>(row) = std::move(map);
        return;
    }
    // Arrays and objects for BoolMap and Other also take the scalar route, although scalarOf
    // carries nothing of them over: readMemberAt decides those two types without looking at the
    // value.
    if (isScalar(value) || p.type == ValueType::BoolMap || p.type == ValueType::Other)
        return readMember(p, row, scalarOf(value));
    // An array or object meant for a scalar property is read as its JSON text, so a text member
    // sent [1,2] stores "[1,2]".
    readText(p, p.in(row), json::serialize(value));
}

// Puts table and property in front of a message, as in "Orders.Count: message", so that a failure
// deep inside a long list can be traced to its member.
std::string memberError(const ModelInfo& info, const PropertyInfo& p, std::string_view message) {
    std::string text(info.tableName);
    text += '.';
    text += p.name;
    text += ": ";
    text += message;
    return text;
}

// Has to run after the last member is read. A JSON null can empty an optional text or date-time,
// so defaults applied earlier could be lost again; applied here, they also fill members the JSON
// left out or sent as null.
void finishJsonRow(JsonModel& row) { setProperties(row, row.DefaultValues(), true); }

namespace {

// Uses the error_code form of parse, so bad JSON surfaces as a runtime_error with a readable
// message. The result's memory comes from the given storage, which has to outlive it.
json::value parseText(std::string_view text, json::storage_ptr storage) {
    boost::system::error_code ec;
    json::value v = json::parse(json::string_view(text.data(), text.size()), ec, std::move(storage));
    if (ec) throw std::runtime_error("The text is not JSON: " + ec.message());
    return v;
}

}  // namespace

void parseJsonObject(JsonModel& row, const json::object& dic) {
    const ModelInfo& info = row.modelInfo();
    // The server and JsonStr write the members in property order, so the member after the
    // last one read is compared first; only a member out of that order costs a lookup. Keys
    // of a parsed object are unique, so both ways find the same member.
    json::object::const_iterator next = dic.begin();
    // With properties A, B, C and the object {A, C, B}: A matches directly and next moves to C; B
    // differs, is looked up, and next becomes the end; C is then looked up too. A property missing
    // from the object leaves next where it is, so the following one can still match directly.
    for (const PropertyInfo& p : info.properties) {
        const json::string_view name(p.readName.data(), p.readName.size());
        json::object::const_iterator member = next != dic.end() && next->key() == name ? next : dic.find(name);
        // A missing member is no error: the property keeps its present value unless finishJsonRow
        // finds it empty and has a default.
        if (member == dic.end()) continue;
        next = member + 1;
        try {
            readMember(p, row, member->value());
        } catch (const std::exception& e) {
            // Stops at the first bad member, with the row partly filled and its defaults not yet
            // applied. Database rows behave differently: readMapped logs the column and goes on.
            throw std::runtime_error(memberError(info, p, e.what()));
        }
    }
    finishJsonRow(row);
}

void parseJsonText(JsonModel& row, std::string_view jsonbody) {
    // Declared before v so that it is destroyed after it: v's nodes live in this resource, which
    // frees them together and not one by one. The row keeps its own copies of the texts, so
    // nothing in it points here afterwards.
    json::monotonic_resource storage;
    const json::value v = parseText(jsonbody, &storage);
    if (!v.is_object()) throw std::runtime_error("The JSON text is not an object.");
    parseJsonObject(row, v.get_object());
}

// Parses the whole array up front, then fills one new row per element. Each row is emplaced before
// it is read, so an exception leaves the rows emplaced so far behind, the last one perhaps
// incomplete.
void parseJsonList(std::string_view itemsStr, RowSink sink, const std::function<void(int)>& refreshProgress) {
    json::monotonic_resource storage;
    const json::value v = parseText(itemsStr, &storage);
    if (!v.is_array()) throw std::runtime_error("The JSON text is not an array.");
    const json::array& items = v.get_array();
    sink.reserve(sink.list, items.size());
    size_t left = items.size();
    const double speed = QorSqliteTool::_parseingSpeed;
    for (const json::value& item : items) {
        if (!item.is_object()) throw std::runtime_error("A list element is not a JSON object.");
        parseJsonObject(sink.emplace(sink.list), item.get_object());
        // Called after a row is read but before left goes down, so the row just read still counts.
        // With 10 items and a speed of 4 the first call gets ceil(10 / 4) = 3 and the last gets
        // ceil(1 / 4) = 1; it does not get 0 at the end.
        if (refreshProgress) refreshProgress(static_cast<int>(std::ceil(static_cast<double>(left) / speed)));
        --left;
    }
}

// ---- Database rows ----------------------------------------------------------------------------

namespace {

// Pairs a property with its column index. The pointer refers into ModelInfo::properties, so that
// list must stay in place while a mapping is in use, and the index is good only for the result set
// it was looked up in.
struct ColumnMapping {
    const PropertyInfo* property;
    int column;
};

std::vector<ColumnMapping> mapColumns(const SqliteDataReader& reader, const ModelInfo& info,
                                      const std::vector<std::string>& ignores) {
    std::vector<ColumnMapping> mapping;
    mapping.reserve(info.properties.size());
    for (const PropertyInfo& p : info.properties) {
        bool ignored = false;
        for (const std::string& name : ignores)
            if (name == p.name) ignored = true;
        if (ignored) continue;
        const int column = reader.GetOrdinal(p.readName);
        // Properties without a column are left out, so a query may select just some of them; the
        // rest stay as constructed or get a default.
        if (column >= 0) mapping.push_back({&p, column});
    }
    return mapping;
}

// Converts by the property's type, whatever the column's declared type: a date-time over a
// text column, or over an expression of a view, reads like any other.
void readColumn(const PropertyInfo& p, JsonModel& row, sqlite3_stmt* stmt, int col) {
    void* v = p.in(row);
    if (SqliteColumn::isNull(stmt, col)) {
        switch (p.type) {
            case ValueType::Text: static_cast<std::string*>(v)->clear(); return;
            // SQL NULL gives an optional text an empty string, where JSON null gives it no value.
            // holdsValue then reports a value, so the defaults applied by readMapped do not
            // replace it.
            case ValueType::OptText: *static_cast<std::optional<std::string>*>(v) = std::string(); return;
            case ValueType::Int: *static_cast<int32_t*>(v) = 0; return;
            case ValueType::OptInt: static_cast<std::optional<int32_t>*>(v)->reset(); return;
            case ValueType::Long: *static_cast<int64_t*>(v) = 0; return;
            case ValueType::OptLong: static_cast<std::optional<int64_t>*>(v)->reset(); return;
            case ValueType::Float: *static_cast<float*>(v) = 0; return;
            case ValueType::OptFloat: static_cast<std::optional<float>*>(v)->reset(); return;
            case ValueType::Double: *static_cast<double*>(v) = 0; return;
            case ValueType::OptDouble: static_cast<std::optional<double>*>(v)->reset(); return;
            case ValueType::Bool: *static_cast<bool*>(v) = false; return;
            case ValueType::OptBool: static_cast<std::optional<bool>*>(v)->reset(); return;
            case ValueType::DateTime: *static_cast<DateTime*>(v) = DateTime(); return;
            case ValueType::OptDateTime: static_cast<std::optional<DateTime>*>(v)->reset(); return;
            // Enum, BoolMap and Other properties are not read from columns: here and in the switch
            // below they keep what they hold.
            default: return;
        }
    }
    switch (p.type) {
        case ValueType::Text: *static_cast<std::string*>(v) = SqliteColumn::toText(stmt, col); return;
        case ValueType::OptText: *static_cast<std::optional<std::string>*>(v) = SqliteColumn::toText(stmt, col); return;
        case ValueType::Int:
        case ValueType::OptInt:
            // When the conversion yields no number the member is left as it was, which is
            // different from a NULL column: that resets it to 0 or to no value.
            if (const auto n = SqliteColumn::toInt32(stmt, col)) assignOpt<int32_t>(v, p.type == ValueType::OptInt, *n);
            return;
        case ValueType::Long:
        case ValueType::OptLong:
            if (const auto n = SqliteColumn::toInt64(stmt, col)) assignOpt<int64_t>(v, p.type == ValueType::OptLong, *n);
            return;
        case ValueType::Float:
        case ValueType::OptFloat:
            return assignOpt<float>(v, p.type == ValueType::OptFloat, SqliteColumn::toFloat(stmt, col));
        case ValueType::Double:
        case ValueType::OptDouble:
            return assignOpt<double>(v, p.type == ValueType::OptDouble, SqliteColumn::toDouble(stmt, col));
        case ValueType::Bool:
        case ValueType::OptBool:
            return assignOpt<bool>(v, p.type == ValueType::OptBool, SqliteColumn::toBool(stmt, col));
        case ValueType::DateTime:
            *static_cast<DateTime*>(v) = SqliteColumn::toDateTime(stmt, col).value_or(DateTime());
            return;
        case ValueType::OptDateTime: *static_cast<std::optional<DateTime>*>(v) = SqliteColumn::toDateTime(stmt, col); return;
        default: return;
    }
}

// Fills one row from the statement's current result row. Each column has its own try, so one that
// cannot be converted is logged under its column name and the remaining columns are still read.
void readMapped(sqlite3_stmt* stmt, const std::vector<ColumnMapping>& mapping, JsonModel& row) {
    for (const ColumnMapping& m : mapping) {
        try {
            readColumn(*m.property, row, stmt, m.column);
        } catch (const std::exception& e) {
            platform::engineLog(platform::LogType::Error, std::string(sqlite3_column_name(stmt, m.column)) + "****" + e.what());
        }
    }
    setProperties(row, row.DefaultValues(), true);
}

}  // namespace

// Reads the row the reader stands on and does not advance it, so the caller must have called Read
// first. The column mapping is built again on each call; for a whole result set convertRows builds
// it once.
void readRow(SqliteDataReader& reader, JsonModel& row, const std::vector<std::string>& ignores) {
    if (!reader.statement()) throw std::runtime_error("The reader is closed.");
    readMapped(reader.statement(), mapColumns(reader, row.modelInfo(), ignores), row);
}

// Drains the reader and then closes it, so it cannot be read further afterwards. info must
// describe the row type that sink.emplace creates, because the mapping's properties are used to
// address members inside those rows.
void convertRows(SqliteDataReader& reader, const ModelInfo& info, RowSink sink, const std::vector<std::string>& ignores) {
    const std::vector<ColumnMapping> mapping = mapColumns(reader, info, ignores);
    while (reader.Read()) readMapped(reader.statement(), mapping, sink.emplace(sink.list));
    reader.Close();
}

}  // namespace model_detail

// ---- JSON writing -------------------------------------------------------------------------------

void writeJsonModel(JsonWriter& out, const JsonModel& row) {
    // Every property is written, empty optionals as null, so the output has the same members for
    // each row of a model. Keys come from p.name, whereas the parser looks for p.readName.
    out.beginObject();
    for (const PropertyInfo& p : row.modelInfo().properties) {
        out.key(p.name);
        const void* v = p.in(row);
        const auto opt = [&out](const auto* o) {
            if (o->has_value()) writeJsonValue(out, **o);
            else out.null();
        };
        // There is no default case, so a new ValueType needs its own branch here: without one its
        // key would be written with no value after it.
        switch (p.type) {
            case ValueType::Text: out.string(*static_cast<const std::string*>(v)); break;
            case ValueType::OptText: opt(static_cast<const std::optional<std::string>*>(v)); break;
            case ValueType::Int: out.integer(*static_cast<const int32_t*>(v)); break;
            case ValueType::OptInt: opt(static_cast<const std::optional<int32_t>*>(v)); break;
            case ValueType::Long: out.integer(*static_cast<const int64_t*>(v)); break;
            case ValueType::OptLong: opt(static_cast<const std::optional<int64_t>*>(v)); break;
            case ValueType::Float: out.number(*static_cast<const float*>(v)); break;
            case ValueType::OptFloat: opt(static_cast<const std::optional<float>*>(v)); break;
            case ValueType::Double: out.number(*static_cast<const double*>(v)); break;
            case ValueType::OptDouble: opt(static_cast<const std::optional<double>*>(v)); break;
            case ValueType::Bool: out.boolean(*static_cast<const bool*>(v)); break;
            case ValueType::OptBool: opt(static_cast<const std::optional<bool>*>(v)); break;
            case ValueType::DateTime: out.dateTime(*static_cast<const DateTime*>(v)); break;
            case ValueType::OptDateTime: opt(static_cast<const std::optional<DateTime>*>(v)); break;
            case ValueType::Enum: out.integer(p.enumGet(v)); break;
            case ValueType::BoolMap: writeJsonValue(out, *static_cast<const std::map<std::string, bool>*>(v)); break;
            case ValueType::Other: p.writeOther(out, v); break;
        }
    }
    out.endObject();
}

std::string JsonModel::JsonStr() const {
    std::string out;
    // Only a size hint to save reallocations: 10 properties reserve 642 characters, and longer
    // output simply grows the string.
    out.reserve(64 * modelInfo().properties.size() + 2);
    JsonWriter writer(out);
    writeJsonModel(writer, *this);
    return out;
}

// ---- Property access ------------------------------------------------------------------------------

const PropertyInfo* JsonModel::GetPropertyInfo(std::string_view propertyName) const {
    return modelInfo().find(propertyName);
}

PropertyValue JsonModel::getProperty(std::string_view propertyName) const {
    const PropertyInfo* p = GetPropertyInfo(propertyName);
    // An unknown name gives a default-constructed PropertyValue instead of an error; callers that
    // must tell the difference can test GetPropertyInfo for null.
    return p ? model_detail::getValue(*p, *this) : PropertyValue{};
}

// ---- Date-time text ---------------------------------------------------------------------------------

std::string JsonModel::TimeStr(const std::optional<DateTime>& dateTime, const std::string& defaultVal,
                               const std::string& format, bool useForSql) {
    // The default is returned as it is, without quotes even when useForSql is set. That lets a
    // caller pass NULL as an SQL keyword, while a real time comes out quoted, as in '2024-03-05
    // 07:08:09'.
    if (!dateTime) return defaultVal;
    const std::string text = dateTime->format(format.empty() ? "yyyy-MM-dd HH:mm:ss" : format);
    return useForSql ? "'" + text + "'" : text;
}

std::string JsonModel::UTCTimeStr(const std::optional<DateTime>& dateTime, const std::string& defaultVal,
                                  const std::string& format, bool useForSql) {
    if (!dateTime) return defaultVal;
    const platform::Clock& clock = platform::clock();
    // The offset depends on the moment, for instance with daylight saving, so it is looked up for
    // this date and not for now. The lookup takes the wall time with a zero offset; the next line
    // converts the same wall time again using the offset found.
    const int64_t offset = clock.utcOffsetSeconds(dateTime->toUnixMs(0));
    const DateTime utc = DateTime::fromWallMs(dateTime->toUnixMs(offset));
    // The default pattern has a 'T' between date and time, unlike the space in TimeStr, so the two
    // outputs are not interchangeable where text is compared. The missing-value and quoting rules
    // are the same as there.
    const std::string text = utc.format(format.empty() ? "yyyy-MM-ddTHH:mm:ss" : format);
    return useForSql ? "'" + text + "'" : text;
}
