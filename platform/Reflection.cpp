/*
 * Holds the one registry of type descriptions, keyed by exact C++ type, and the type-independent
 * half of boxed values. The templates in the header ask entry() for a description and fill it when
 * it is new; the simple kinds and the type descriptor are there from the registry's first use, so
 * they are never described that way. Lookups by name scan the same registry, and create() and
 * forEachMember() then run the factory and getters stored in what they find.
 */
#include "platform/Reflection.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::reflection {

namespace {

using Registry = std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>>;

// Works in the value's own precision, since the shortest digits depend on it: the float 0.1f gives
// "0.1", but widened to double it would give "0.10000000149011612".
template <class F>
std::string floatText(F value) {
    // These come first because to_chars would write them as "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // The only letter left is the exponent's: 1e21 comes out as "1e+21" and becomes "1E+21".
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// The lead byte tells the length and each later byte carries six bits: U+20AC takes the three-byte
// branch and gives E2 82 AC.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Takes the registry as an argument because it runs while registry() is still building its static;
// calling registry() or typeOf() from here would re-enter that initialization.
template <class T>
void addSimple(Registry& registry, const char* name, std::string (*text)(const T&)) {
    auto info = std::make_unique<TypeInfo>(std::type_index(typeid(T)));
    detail::setSimple(*info, name, "System", [text](const void* value) { return text(*static_cast<const T*>(value)); });
    registry.emplace(info->id, std::move(info));
}

template <class T>
std::string integerText(const T& value) {
    return std::to_string(value);
}

// Descriptions sit behind unique_ptr so that their addresses survive a rehash: typeOf() caches
// them, and members and methods point to them.
Registry& registry() {
    static Registry types = [] {
        Registry made;
        // The simple kinds, in the order of the list the template data conversion tests.
        addSimple<int32_t>(made, "Int32", integerText<int32_t>);
        addSimple<uint8_t>(made, "Byte", +[](const uint8_t& v) { return std::to_string(unsigned(v)); });
        addSimple<std::string>(made, "String", +[](const std::string& v) { return v; });
        addSimple<bool>(made, "Boolean", +[](const bool& v) { return std::string(v ? "True" : "False"); });
        addSimple<char32_t>(made, "Char", +[](const char32_t& v) { return utf8(v); });
        addSimple<long double>(made, "Decimal", +[](const long double& v) { return floatText(v); });
        addSimple<double>(made, "Double", +[](const double& v) { return floatText(v); });
        addSimple<int16_t>(made, "Int16", integerText<int16_t>);
        addSimple<int64_t>(made, "Int64", integerText<int64_t>);
        addSimple<int8_t>(made, "SByte", +[](const int8_t& v) { return std::to_string(int(v)); });
        addSimple<float>(made, "Single", +[](const float& v) { return floatText(v); });
        addSimple<uint16_t>(made, "UInt16", integerText<uint16_t>);
        addSimple<uint32_t>(made, "UInt32", integerText<uint32_t>);
        addSimple<uint64_t>(made, "UInt64", integerText<uint64_t>);
        auto type = std::make_unique<TypeInfo>(std::type_index(typeid(detail::TypeHandle)));
        type->name = "Type";
        type->nameSpace = "System";
        type->kind = Kind::TypeDescriptor;
        made.emplace(type->id, std::move(type));
        return made;
    }();
    return types;
}

}  // namespace

namespace detail {

// Sets made only for a newly inserted, still blank description, which typeOf() must then fill. For
// a preset kind such as int32_t it is false, so the preset name and text stay.
TypeInfo& entry(std::type_index id, bool& made) {
    Registry& types = registry();
    auto found = types.find(id);
    made = found == types.end();
    if (made) found = types.emplace(id, std::make_unique<TypeInfo>(id)).first;
    return *found->second;
}

std::string demangledName(const std::type_info& info) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(info.name());
}

// Also turns a type already described as a class into a simple kind, so the members and methods
// found then are dropped.
void setSimple(TypeInfo& info, const std::string& name, const std::string& nameSpace,
               std::function<std::string(const void*)> text) {
    info.name = name;
    info.nameSpace = nameSpace;
    info.kind = Kind::Simple;
    info.generic = false;
    info.members.clear();
    info.methods.clear();
    info.text = std::move(text);
}

}  // namespace detail

// The result points into the members vector, so registering another property can invalidate it.
const MemberInfo* TypeInfo::findMember(const std::string& memberName) const {
    for (const MemberInfo& member : members)
        if (member.name == memberName) return &member;
    return nullptr;
}

const MemberInfo* TypeInfo::findProperty(const std::string& propertyName) const {
    for (const MemberInfo& member : members)
        if (member.kind == MemberInfo::Kind::Property && member.name == propertyName) return &member;
    return nullptr;
}

// Comparing argument types by address is enough, as each type has a single description.
const MethodInfo* TypeInfo::findMethod(const std::string& methodName,
                                       const std::vector<const TypeInfo*>& argumentTypes) const {
    for (const MethodInfo& method : methods)
        if (method.name == methodName && method.arguments == argumentTypes) return &method;
    return nullptr;
}

std::vector<const MethodInfo*> TypeInfo::findMethods(const std::string& methodName) const {
    std::vector<const MethodInfo*> found;
    for (const MethodInfo& method : methods)
        if (method.name == methodName) found.push_back(&method);
    return found;
}

// A bare-name match is only remembered, since a full-name match may still follow. If several types
// share the name, as all vectors share "List`1", the map's unspecified order decides.
const TypeInfo* findType(const std::string& name) {
    const TypeInfo* byName = nullptr;
    for (const auto& [id, info] : registry()) {
        if (info->fullName() == name) return info.get();
        if (!byName && info->name == name) byName = info.get();
    }
    return byName;
}

// The built-in simple kinds have no factory, so create("Int32") gives no value.
Value create(const std::string& name) {
    const TypeInfo* type = findType(name);
    return type && type->factory ? type->factory() : Value();
}

Value Value::typeDescriptor(const TypeInfo& type) {
    return box(detail::TypeHandle{&type});
}

const TypeInfo* Value::denotedType() const {
    const auto* handle = get<detail::TypeHandle>();
    return handle ? handle->type : nullptr;
}

// A boxed int32_t 5 gives "5", while a descriptor of that type gives "System.Int32".
std::string Value::text() const {
    if (!type_) return "";
    if (type_->kind == Kind::Simple && type_->text) return type_->text(data_.get());
    if (const TypeInfo* denoted = denotedType()) return denoted->fullName();
    return type_->fullName();
}

void forEachMember(const Value& object,
                   const std::function<void(const MemberInfo&, const Value&, const std::exception*)>& visit) {
    const TypeInfo* type = object.denotedType();
    // For a type descriptor self stays empty: static members ignore it, while an instance member's
    // getter throws and is reported as a failed read.
    const Value self = type ? Value() : object;
    if (!type) type = object.type();
    if (!type) return;
    for (const MemberInfo& member : type->members) {
        Value value;
        try {
            value = member.get(self);
        } catch (const std::exception& failure) {
            // The exception lives only during this call, so visit must not keep the pointer.
            visit(member, Value(), &failure);
            continue;
        }
        // Called outside the try, so an exception from visit itself reaches the caller instead of
        // counting as a failed read.
        visit(member, value, nullptr);
    }
}

}  // namespace platform::reflection
