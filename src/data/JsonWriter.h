#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/DateTime.h"

class JsonModel;

// Writes JSON text in the forms the server and the stored texts rely on: no blanks, strings
// with every character outside printable ASCII escaped, doubles with up to 15 significant
// digits and floats with 7, date-times as "yyyy-MM-dd HH:mm:ss". Commas are placed by the
// writer itself.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void null();
    void boolean(bool value);
    void integer(int64_t value);
    void number(double value);
    void number(float value);
    void string(std::string_view value);
    void dateTime(const DateTime& value);
    // A member name of the object being written; its value follows.
    void key(std::string_view name);
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Appends value as a JSON string literal (with its quotes) to out.
    static void appendString(std::string& out, std::string_view value);

private:
    void separate();
    std::string& out_;
    // One entry per open array or object: whether a value was written in it already.
    std::vector<bool> written_;
    bool afterKey_ = false;
};

// The JSON object of a row, with its class's properties in order (JsonModel.cpp).
void writeJsonModel(JsonWriter& out, const JsonModel& row);

// The JSON form of any value a property may hold: scalars, rows (an object), lists (an
// array), maps from text to bool (an object) and their optional or shared forms (null when
// empty).
template <class V>
void writeJsonValue(JsonWriter& out, const V& v) {
    if constexpr (std::is_same_v<V, bool>) {
        out.boolean(v);
    } else if constexpr (std::is_enum_v<V>) {
        out.integer(static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<V>) {
        out.integer(static_cast<int64_t>(v));
    } else if constexpr (std::is_floating_point_v<V>) {
        out.number(v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        out.string(v);
    } else if constexpr (std::is_same_v<V, DateTime>) {
        out.dateTime(v);
    } else if constexpr (std::is_base_of_v<JsonModel, V>) {
        writeJsonModel(out, v);
    } else if constexpr (requires { v.has_value(); *v; }) {  // std::optional
        if (v.has_value()) writeJsonValue(out, *v);
        else out.null();
    } else if constexpr (requires { v.get(); v.use_count(); }) {  // std::shared_ptr
        if (v) writeJsonValue(out, *v);
        else out.null();
    } else if constexpr (requires { typename V::key_type; typename V::mapped_type; }) {
        out.beginObject();
        for (const auto& [k, value] : v) {
            out.key(k);
            writeJsonValue(out, value);
        }
        out.endObject();
    } else {
        static_assert(requires { v.begin(); v.end(); }, "a row property must be a scalar, a row, a list or a map");
        out.beginArray();
        for (const auto& element : v) writeJsonValue(out, element);
        out.endArray();
    }
}
