#pragma once
#include <boost/describe/class.hpp>
#include <boost/json/fwd.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/DateTime.h"
#include "data/Model.h"
#include "data/ModelInfo.h"
#include "data/PropertyValue.h"
#include "data/SqliteParameter.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"

class SqliteDataReader;

// Declares a row class's member list, inside the class body, after its members:
//     JSON_MODEL(inspection_notes, JsonModel, id, notes, notetype, ...)
// The class name is the table name, the listed public members are the columns and JSON keys
// in that order, and Base is the class it derives from (its properties follow the own ones).
#define JSON_MODEL(C, Base, ...)                                                          \
    BOOST_DESCRIBE_CLASS(C, (Base), (__VA_ARGS__), (), ())                                \
public:                                                                                   \
    using ModelSelf = C;                                                                  \
    using ModelBase = Base;                                                               \
    static constexpr std::string_view ModelTableName = #C;                                \
    const ::ModelInfo& modelInfo() const override {                                       \
        static_assert(std::is_base_of_v<Base, C>, "JSON_MODEL names the class's base"); \
        return ::ModelInfo::of<C>();                                                      \
    }

namespace model_detail {

// Where the type-erased readers put the rows they make: a std::vector<T> seen through two
// functions, so that the conversion code exists once and not once per row class.
struct RowSink {
    void* list;
    JsonModel& (*emplace)(void* list);
    void (*reserve)(void* list, size_t count);
};

template <class T>
RowSink sinkFor(std::vector<T>& rows) {
    return RowSink{&rows, [](void* l) -> JsonModel& { return static_cast<std::vector<T>*>(l)->emplace_back(); },
                   [](void* l, size_t n) { static_cast<std::vector<T>*>(l)->reserve(n); }};
}

// Calls f with a null pointer to the member type of a scalar property type (a text, number,
// bool or date-time, plain or optional) and returns what f returns; R() for the other types.
template <class R, class F>
R byScalarType(ValueType type, F&& f) {
    switch (type) {
        case ValueType::Text: return f(static_cast<std::string*>(nullptr));
        case ValueType::OptText: return f(static_cast<std::optional<std::string>*>(nullptr));
        case ValueType::Int: return f(static_cast<int32_t*>(nullptr));
        case ValueType::OptInt: return f(static_cast<std::optional<int32_t>*>(nullptr));
        case ValueType::Long: return f(static_cast<int64_t*>(nullptr));
        case ValueType::OptLong: return f(static_cast<std::optional<int64_t>*>(nullptr));
        case ValueType::Float: return f(static_cast<float*>(nullptr));
        case ValueType::OptFloat: return f(static_cast<std::optional<float>*>(nullptr));
        case ValueType::Double: return f(static_cast<double*>(nullptr));
        case ValueType::OptDouble: return f(static_cast<std::optional<double>*>(nullptr));
        case ValueType::Bool: return f(static_cast<bool*>(nullptr));
        case ValueType::OptBool: return f(static_cast<std::optional<bool>*>(nullptr));
        case ValueType::DateTime: return f(static_cast<DateTime*>(nullptr));
        case ValueType::OptDateTime: return f(static_cast<std::optional<DateTime>*>(nullptr));
        default: return R();
    }
}

// A JSON scalar as the member readers see it: taken from a parsed value by the document
// reader, or from the parser's events by the streaming merge (data/RowMerge.h). text is a
// string's characters, valid for the call it is passed to.
struct JsonScalar {
    enum class Kind : uint8_t { Null, Bool, Int64, Uint64, Double, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t int64 = 0;
    uint64_t uint64 = 0;
    double number = 0;
    std::string_view text;
};

// The JSON reading rules of one member: its value into the property by the property's type.
// The scalar form and the value form read alike; a nested array or object (the value form
// only) gives a text property its JSON text and a text-to-bool map its members. A value that
// does not read as the property's type throws std::runtime_error with the rule's message,
// without the "table.property: " that parseJsonObject puts before it (memberError).
void readMember(const PropertyInfo& p, JsonModel& row, const JsonScalar& value);
// The same into the member itself (p.in(row), found once by a reader of many rows of a class).
void readMemberAt(const PropertyInfo& p, void* member, const JsonScalar& value);
void readMember(const PropertyInfo& p, JsonModel& row, const boost::json::value& value);
// readMember's rules for the usual pairs of a value and a property's type (a string into a
// text or date-time, a whole number into an integer, a number into a floating-point member, a
// bool into a bool, a null into any of them), straight into the member: false for any other
// pair, which readMemberAt reads by the general rules. A null leaves a number or bool member
// as it is, so it is given the member's initial value (from a row just made), and is left to
// readMemberAt where there is none. nullptr for the types without such pairs (enumerations,
// maps, rows). Found once per property by a reader of many rows.
using MemberReader = bool (*)(void* member, const void* initial, const JsonScalar& value);
MemberReader memberReader(ValueType type);
std::string memberError(const ModelInfo& info, const PropertyInfo& p, std::string_view message);
// What a row read from JSON gets after its members: its class's DefaultValues where a
// property holds no value.
void finishJsonRow(JsonModel& row);

// A property's value as PropertyValue (none for rows, lists and maps), and the reverse; a
// value of another type throws std::invalid_argument.
PropertyValue getValue(const PropertyInfo& p, const JsonModel& row);
void setValue(const PropertyInfo& p, JsonModel& row, const PropertyValue& value);

// The bound form of a property's value (toSqlValue's rules: no value NULL, a bool 1 or 0, a
// date-time its statement text, rows, lists and maps their JSON text) without copying texts:
// text points into the member, or into scratch for a text made from the value (a date-time,
// a nested value). Valid while the member and scratch stay unchanged.
struct BoundView {
    enum class Kind : uint8_t { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
};
BoundView boundView(const PropertyInfo& p, const JsonModel& row, std::string& scratch);
// The same of the member itself (p.in(row), found once by a writer of many rows of a class).
BoundView boundView(const PropertyInfo& p, const JsonModel& row, const void* member, std::string& scratch);
// The same by the member's type alone, for the types that need nothing else (all but
// enumerations, maps and rows, for which it is nullptr). Found once per column by a writer of
// many rows.
using MemberView = BoundView (*)(const void* member, std::string& scratch);
MemberView memberView(ValueType type);

// The properties an insert writes, in property order: the listed columns, or all but the
// listed ones; and the insert of them ("insert into T (a,b) values(@a,@b)").
std::vector<const PropertyInfo*> insertColumns(const ModelInfo& info, const std::vector<std::string>& columns,
                                               bool columnsAreIgnored);
std::string insertText(const ModelInfo& info, const std::vector<const PropertyInfo*>& columns);

void parseJsonText(JsonModel& row, std::string_view jsonbody);
void parseJsonObject(JsonModel& row, const boost::json::object& dic);
void parseJsonList(std::string_view itemsStr, RowSink sink, const std::function<void(int)>& refreshProgress);
void readRow(SqliteDataReader& reader, JsonModel& row, const std::vector<std::string>& ignores);
void convertRows(SqliteDataReader& reader, const ModelInfo& info, RowSink sink, const std::vector<std::string>& ignores);
void setProperties(JsonModel& row, const std::map<std::string, PropertyValue>& dic, bool onlyReplaceNull);
// Whether the property holds a value: an optional or shared value may be empty, others always hold one.
bool holdsValue(const PropertyInfo& p, const JsonModel& row);

}  // namespace model_detail

// Base of every table-row class, view-row class and server record. One member list per class
// (JSON_MODEL) gives its JSON text, its reading from JSON and from database rows, and its
// insert and update statements; nothing of that is written per class.
class JsonModel : public Model {
public:
    ~JsonModel() override = default;

    // ---- Mapping -------------------------------------------------------------------------

    // The property whose value identifies a row on the phone and on the server.
    virtual std::string KeyPropertyName() const { return "qorguid"; }
    // Values given after every parse to the properties that still hold no value. Each value
    // must be of its property's type.
    virtual std::map<std::string, PropertyValue> DefaultValues() const { return {}; }

    // The properties of a class, own first and then those of each base in turn.
    template <class T>
    static const std::vector<PropertyInfo>& modelPros() {
        return ModelInfo::of<T>().properties;
    }
    // The property of this row's class with exactly that name, or nullptr.
    const PropertyInfo* GetPropertyInfo(std::string_view propertyName) const;
    // Its value on this row; no value when the class lacks it or it holds none. Rows, lists
    // and maps read as no value here.
    PropertyValue getProperty(std::string_view propertyName) const;

    // ---- JSON ------------------------------------------------------------------------------

    virtual std::string JsonStr() const;

    template <class T>
    static std::string GetListString(const std::vector<T>& items) {
        std::string out = "[";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            out += items[i].JsonStr();
        }
        out += ']';
        return out;
    }

    // A row from JSON object text. Text that is not a JSON object, and a member that does
    // not read as its property's type, throw std::runtime_error.
    template <class T>
    static T Parse(std::string_view jsonbody) {
        T row;
        model_detail::parseJsonText(row, jsonbody);
        return row;
    }

    // A row from the members of a JSON object that was read already.
    template <class T>
    static T Parse(const boost::json::object& dic) {
        T row;
        model_detail::parseJsonObject(row, dic);
        return row;
    }

    // Rows from JSON array text; "" and "[]" give no rows without reading JSON. After each
    // element refreshProgress gets the estimated seconds of parsing left. Any error throws
    // std::runtime_error and no rows are returned.
    template <class T>
    static std::vector<T> getListByString(std::string_view itemsStr,
                                          const std::function<void(int)>& refreshProgress = {}) {
        std::vector<T> rows;
        if (itemsStr.empty() || itemsStr == "[]") return rows;
        model_detail::parseJsonList(itemsStr, model_detail::sinkFor(rows), refreshProgress);
        return rows;
    }

    // ---- Database rows ---------------------------------------------------------------------

    // A row from the reader's current row. Columns are matched to properties by name
    // ignoring case (the first of two equal names counts) and converted by the property's
    // type; a column that does not convert is logged and leaves its property unchanged.
    template <class T>
    static T Parse(SqliteDataReader& reader, const std::vector<std::string>& ignores = {}) {
        T row;
        model_detail::readRow(reader, row, ignores);
        return row;
    }

    // Every remaining row of the reader, which is closed afterwards.
    template <class T>
    static std::vector<T> ConvertData(SqliteDataReader& reader, const std::vector<std::string>& ignores = {}) {
        std::vector<T> rows;
        model_detail::convertRows(reader, ModelInfo::of<T>(), model_detail::sinkFor(rows), ignores);
        return rows;
    }

    // ---- Defaults --------------------------------------------------------------------------

    // Sets each value of dic into t's property of that name; with onlyReplaceNull only where
    // the property holds no value. A value of another type throws std::invalid_argument.
    template <class T>
    static void FixedPropertyFormDictinaory(T& t, const std::map<std::string, PropertyValue>& dic,
                                            bool onlyReplaceNull) {
        model_detail::setProperties(t, dic, onlyReplaceNull);
    }

    // ---- Date-time text ------------------------------------------------------------------------

    // defaultVal for no value; otherwise the date-time in format ("yyyy-MM-dd HH:mm:ss" when
    // empty), in single quotes with useForSql.
    static std::string TimeStr(const std::optional<DateTime>& dateTime, const std::string& defaultVal = "",
                               const std::string& format = "", bool useForSql = false);
    // The same after converting the local time to UTC; default format "yyyy-MM-ddTHH:mm:ss".
    static std::string UTCTimeStr(const std::optional<DateTime>& dateTime, const std::string& defaultVal = "",
                                  const std::string& format = "", bool useForSql = false);

    // ---- Statements ------------------------------------------------------------------------------
    // The columns of a statement follow the property order whatever order they are named in;
    // every value is a parameter "@" + column, appended to the caller's list.

    // A statement to run before a merge batch of this class; "" adds none.
    virtual std::string GetPrefixSql() const { return ""; }

    // "insert into {table} ({columns}) values({parameters})" of the listed columns.
    virtual std::string GetInsertPartSql(SqliteParameters& sqliteParameters,
                                         const std::vector<std::string>& valCols) const;
    // The same with the columns as one comma-separated text; blanks are removed first.
    std::string GetInsertPartSql(SqliteParameters& sqliteParameters, std::string_view valColStrs) const;

    // "update {table} set {c}=@{c},... where {w}= @{w} and ... " (ending in one blank); with
    // no condition column it ends in "where ", and the caller appends its own condition.
    virtual std::string GetUpdatePartSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& valCols,
                                         const std::vector<std::string>& whereCols) const;
    // The same with comma-separated texts; blanks are removed from the value columns only.
    std::string GetUpdatePartSql(SqliteParameters& sqliteParameters, std::string_view valColStrs,
                                 std::string_view whereColStrs) const;

    // The whole row: an insert without the ignoreCols columns, an update by key without the
    // ignoreCols1 columns, or (UNKNOWN) the update when a row with this key exists.
    virtual std::string GetInsertSql2(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols,
                                      const std::vector<std::string>& ignoreCols1, VarnuEnum::SqlAction action) const;
    // Insert, or the row-value update "update {table} set (...)=(select ...) where ..." when a
    // row with this key exists.
    virtual std::string GetInsertSql1(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols,
                                      const std::vector<std::string>& ignoreCols1) const;
    // Statements that turn the text 'null' in this class's date-time columns into NULL, each
    // with an empty parameter list.
    virtual void AppendUpdateSql1(std::vector<std::string>& list, std::vector<SqliteParameters>& sqliteParameters) const;
    // The second batch's forms; a class returns "" from GetInsertSql to keep its rows out.
    virtual std::string GetInsertSql(SqliteParameters& sqliteParameters, const std::vector<std::string>& ignoreCols = {},
                                     const std::vector<std::string>& ignoreCols1 = {}) const;
    virtual void AppendUpdateSql(std::vector<std::string>& list, std::vector<SqliteParameters>& sqliteParameters) const;

    // The merge batch of downloaded rows of one class: the prefix statement, one delete of
    // every row key (written as quoted literals), one insert per row without the ignores
    // columns, then the null fix-ups. One parameter list per statement goes to sqlParamsList.
    template <class T>
    static std::vector<std::string> GetUpdateSql1(const std::vector<T>& ts, std::vector<SqliteParameters>& sqlParamsList,
                                                  const std::vector<std::string>& ignores = {},
                                                  const std::function<void(int)>& refreshProgress = {}) {
        std::vector<std::string> statements;
        if (ts.empty()) return statements;
        std::vector<const JsonModel*> rows;
        rows.reserve(ts.size());
        for (const T& t : ts) rows.push_back(&t);
        // A class that overrides GetInsertSql2 is asked for each row's insert; for the others
        // the batch writes the one text all rows share.
        constexpr bool ownInsert =
            !std::is_same_v<decltype(&T::GetInsertSql2), decltype(&JsonModel::GetInsertSql2)>;
        mergeBatch(rows, ownInsert, statements, sqlParamsList, ignores, refreshProgress);
        return statements;
    }

    // The second merge batch: prefix, each row's GetInsertSql (when not ""), the fix-ups.
    template <class T>
    static std::vector<std::string> GetUpdateSql(const std::vector<T>& ts, std::vector<SqliteParameters>& sqlParamsList) {
        std::vector<std::string> statements;
        if (ts.empty()) return statements;
        const std::string prefix = ts.front().GetPrefixSql();
        if (!prefix.empty()) {
            statements.push_back(prefix);
            sqlParamsList.emplace_back();
        }
        for (const T& t : ts) {
            SqliteParameters parameters;
            std::string sql = t.GetInsertSql(parameters);
            if (sql.empty()) continue;
            statements.push_back(std::move(sql));
            sqlParamsList.push_back(std::move(parameters));
        }
        ts.front().AppendUpdateSql(statements, sqlParamsList);
        return statements;
    }

    // The text of a value for statements written by hand: its text, or "null" for no value.
    // Texts are not quoted; bind them as parameters instead.
    template <class V>
    static std::string sqlValue(const V& obj) {
        if constexpr (requires { obj.has_value(); }) {
            return obj.has_value() ? sqlValue(*obj) : "null";
        } else if constexpr (std::is_same_v<V, bool>) {
            return obj ? "True" : "False";
        } else if constexpr (std::is_floating_point_v<V>) {
            return std::is_same_v<V, float> ? ValueText::formatFloat(obj) : ValueText::formatDouble(obj);
        } else if constexpr (std::is_arithmetic_v<V>) {
            return std::to_string(obj);
        } else if constexpr (std::is_same_v<V, DateTime>) {
            return obj.format("yyyy-MM-dd HH:mm:ss");
        } else {
            return std::string(std::string_view(obj));
        }
    }

private:
    static void mergeBatch(const std::vector<const JsonModel*>& rows, bool rowsWriteOwnInsert,
                           std::vector<std::string>& statements, std::vector<SqliteParameters>& sqlParamsList,
                           const std::vector<std::string>& ignores, const std::function<void(int)>& refreshProgress);
};
