#pragma once
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonWriter.h"

class JsonModel;

// How a property holds its value. The JSON, row-reading and statement rules are chosen by it,
// so the generic code is written once for all row classes.
enum class ValueType : uint8_t {
    Text,
    OptText,
    Int,
    OptInt,
    Long,
    OptLong,
    Float,
    OptFloat,
    Double,
    OptDouble,
    Bool,
    OptBool,
    DateTime,
    OptDateTime,
    Enum,     // an enumeration over int, such as checkoption
    BoolMap,  // std::map<std::string, bool>
    Other,    // rows, lists and their optional or shared forms: written to JSON, never read
};

// One property of a row class: its name, how it holds its value and where that value lives
// in a row object.
struct PropertyInfo {
    std::string_view name;      // JSON key and column written
    std::string_view readName;  // key and column read: "event" for event_1, else the name
    ValueType type;
    void* (*address)(JsonModel& row);
    void (*assign)(void* to, const void* from);
    // Other only: its JSON form, and whether it holds a value (an empty optional or shared
    // pointer does not).
    void (*writeOther)(JsonWriter& out, const void* value) = nullptr;
    bool (*otherHasValue)(const void* value) = nullptr;
    // Enum only.
    int32_t (*enumGet)(const void* value) = nullptr;
    void (*enumSet)(void* value, int32_t number) = nullptr;

    void* in(JsonModel& row) const { return address(row); }
    const void* in(const JsonModel& row) const { return address(const_cast<JsonModel&>(row)); }
    template <class V>
    V& as(JsonModel& row) const { return *static_cast<V*>(address(row)); }
    template <class V>
    const V& as(const JsonModel& row) const { return *static_cast<const V*>(in(row)); }
};

// The mapping of one row class: its table name and its properties, own first and then those
// of each base class in turn. Built once per class from its member list.
class ModelInfo {
public:
    std::string_view tableName;
    std::vector<PropertyInfo> properties;

    // The property of exactly that name, or nullptr.
    const PropertyInfo* find(std::string_view name) const;

    template <class T>
    static const ModelInfo& of();

    // Indexes the properties; a name that occurs twice in one class chain is a declaration
    // error and throws std::logic_error.
    void finish();

private:
    std::unordered_map<std::string_view, size_t> index_;
};

namespace model_detail {

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {
    using type = V;
};

template <class V>
constexpr ValueType scalarType() {
    if constexpr (std::is_same_v<V, std::string>) return ValueType::Text;
    else if constexpr (std::is_same_v<V, bool>) return ValueType::Bool;
    else if constexpr (std::is_same_v<V, int32_t>) return ValueType::Int;
    else if constexpr (std::is_same_v<V, int64_t>) return ValueType::Long;
    else if constexpr (std::is_same_v<V, float>) return ValueType::Float;
    else if constexpr (std::is_same_v<V, double>) return ValueType::Double;
    else if constexpr (std::is_same_v<V, ::DateTime>) return ValueType::DateTime;
    else return ValueType::Other;
}

template <class V>
constexpr ValueType valueTypeOf() {
    if constexpr (IsOptional<V>::value) {
        constexpr ValueType inner = scalarType<typename IsOptional<V>::type>();
        if constexpr (inner == ValueType::Other) return ValueType::Other;
        else return static_cast<ValueType>(static_cast<int>(inner) + 1);  // the Opt form follows
    } else if constexpr (std::is_enum_v<V>) {
        static_assert(sizeof(V) == sizeof(int32_t), "an enumeration property must be over int");
        return ValueType::Enum;
    } else if constexpr (std::is_same_v<V, std::map<std::string, bool>>) {
        return ValueType::BoolMap;
    } else {
        return scalarType<V>();
    }
}

template <class C, auto Member>
void* addressOf(JsonModel& row) {
    return &(static_cast<C&>(row).*Member);
}

template <class V>
void assignValue(void* to, const void* from) {
    *static_cast<V*>(to) = *static_cast<const V*>(from);
}

template <class V>
void writeOther(JsonWriter& out, const void* value) {
    writeJsonValue(out, *static_cast<const V*>(value));
}

template <class V>
bool otherHasValue(const void* value) {
    const V& v = *static_cast<const V*>(value);
    if constexpr (requires { v.has_value(); }) return v.has_value();
    else if constexpr (requires { v.use_count(); }) return static_cast<bool>(v);
    else return true;
}

template <class E>
int32_t enumGet(const void* value) {
    return static_cast<int32_t>(*static_cast<const E*>(value));
}

template <class E>
void enumSet(void* value, int32_t number) {
    *static_cast<E*>(value) = static_cast<E>(number);
}

template <class C, class D>
PropertyInfo makeProperty() {
    using V = std::remove_cvref_t<decltype(std::declval<C&>().*D::pointer)>;
    constexpr ValueType type = valueTypeOf<V>();
    PropertyInfo p{};
    p.name = D::name;
    p.readName = p.name == "event_1" ? std::string_view("event") : p.name;
    p.type = type;
    p.address = &addressOf<C, D::pointer>;
    p.assign = &assignValue<V>;
    if constexpr (type == ValueType::Other) {
        p.writeOther = &writeOther<V>;
        p.otherHasValue = &otherHasValue<V>;
    }
    if constexpr (type == ValueType::Enum) {
        p.enumGet = &enumGet<V>;
        p.enumSet = &enumSet<V>;
    }
    return p;
}

}  // namespace model_detail

template <class T>
const ModelInfo& ModelInfo::of() {
    static_assert(std::is_same_v<typename T::ModelSelf, T>,
                  "every row class declares its own member list with JSON_MODEL");
    static const ModelInfo info = [] {
        ModelInfo m;
        m.tableName = T::ModelTableName;
        using Own = boost::describe::describe_members<T, boost::describe::mod_public>;
        boost::mp11::mp_for_each<Own>([&](auto descriptor) {
            m.properties.push_back(model_detail::makeProperty<T, decltype(descriptor)>());
        });
        using Base = typename T::ModelBase;
        if constexpr (!std::is_same_v<Base, JsonModel>) {
            const ModelInfo& base = ModelInfo::of<Base>();
            m.properties.insert(m.properties.end(), base.properties.begin(), base.properties.end());
        }
        m.finish();
        return m;
    }();
    return info;
}
