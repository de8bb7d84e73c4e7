#pragma once
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// Run-time type information over the app's own types, which C++ does not keep: a registry of
// type descriptions (name and namespace, public fields and properties with getters and setters
// in declared order, methods by name and argument kinds with invokers, a factory) and `Value`,
// a boxed value that knows its exact type. Code that walks program values by their members
// (the template data conversion, the XML dump, calls by method name) works on these.
//
// A type is described on first use. Class types listed with BOOST_DESCRIBE_STRUCT or
// BOOST_DESCRIBE_CLASS get their public data members (static ones included) and member
// functions from that list; `registerType<T>(name, namespace)` names a type and returns a
// builder for properties and a factory. Standard vectors and arrays are lists, standard maps
// dictionaries; std::optional and smart pointers are looked through (empty means no value).
//
// The simple kinds are exactly fifteen types, matched by exact type: an enumeration, a type
// derived from one of them or another integer type of the same width (long long, plain char)
// is not simple. Fourteen are built-in kinds, registered by the platform; decimal is
// held as long double (C++ has no decimal type), the character as char32_t. The app's
// date-time type joins them through `registerSimpleType` (the platform does not know it).
// Texts of simple values read the same in every locale: "." before decimals, shortest
// round-trip digits, "True"/"False", the character as UTF-8.
//
// One thread: descriptions are made and read on the caller's thread without a lock.
namespace platform::reflection {

struct TypeInfo;
class Value;

enum class Kind {
    Simple,          // one of the fifteen simple types
    Enum,            // an enumeration: not simple, and without members
    List,            // a generic list (std::vector): elements in order
    Array,           // a fixed array (std::array): elements in order
    Dictionary,      // a generic dictionary (std::map, std::unordered_map): entries in its order
    TypeDescriptor,  // a value that stands for a type (`Value::typeDescriptor`)
    Object,          // anything else: members as registered or described
};

// A public field or property. `get` reads it from an object (a static member ignores the
// object); `set` writes it and is empty for a read-only property. Both throw what the member
// throws, and std::invalid_argument for a value of the wrong type.
struct MemberInfo {
    enum class Kind { Field, Property };
    std::string name;
    Kind kind = Kind::Field;
    bool isStatic = false;
    const TypeInfo* type = nullptr;  // the declared type, optional and pointer wrappers looked through
    std::function<Value(const Value& self)> get;
    std::function<void(const Value& self, const Value& value)> set;
};

// A public method: its name, the types of its arguments and a call with boxed arguments
// (each of exactly its argument's type; std::invalid_argument otherwise).
struct MethodInfo {
    std::string name;
    bool isStatic = false;
    std::vector<const TypeInfo*> arguments;
    const TypeInfo* result = nullptr;  // nullptr for void
    std::function<Value(const Value& self, const std::vector<Value>& arguments)> invoke;
};

struct TypeInfo {
    explicit TypeInfo(std::type_index id) : id(id) {}
    std::type_index id;
    std::string name;       // "Int32", "List`1", "Node"
    std::string nameSpace;  // "System", "System.Collections.Generic", ""
    Kind kind = Kind::Object;
    bool generic = false;   // made from a template: lists, dictionaries, their key-value pairs
    std::vector<MemberInfo> members;  // fields and properties, in declared order
    std::vector<MethodInfo> methods;
    std::function<Value()> factory;   // empty when the type cannot be made by name

    // Simple kinds: the value's text form.
    std::function<std::string(const void*)> text;
    // Lists, arrays and dictionaries: every element in order (a dictionary's are key-value pairs).
    std::function<void(const Value& self, const std::function<void(const Value&)>&)> elements;
    // Dictionaries: every key and value in the dictionary's order.
    std::function<void(const Value& self, const std::function<void(const Value&, const Value&)>&)> entries;

    // "Namespace.Name", or the name alone without a namespace.
    std::string fullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
    bool isSimple() const { return kind == Kind::Simple; }
    // The first field or property of that name (names compared exactly), or nullptr.
    const MemberInfo* findMember(const std::string& memberName) const;
    const MemberInfo* findProperty(const std::string& propertyName) const;
    // The method of that name whose argument types are exactly these, or nullptr.
    const MethodInfo* findMethod(const std::string& methodName, const std::vector<const TypeInfo*>& argumentTypes) const;
    // Every method of that name, in declared order.
    std::vector<const MethodInfo*> findMethods(const std::string& methodName) const;
};

// The description of T (made on first use, then the same object for the whole run).
template <class T>
const TypeInfo& typeOf();
// A described type by its full name ("Namespace.Name") or, when no full name matches, by its
// name alone; nullptr when none is described yet.
const TypeInfo* findType(const std::string& name);
// Makes an instance of the named type with its factory; no value when there is no such type or
// it has no factory.
Value create(const std::string& name);

// A boxed value: no value, or a value of one exact type. Copies share the boxed object, so
// `address()` identifies it (a field read through `MemberInfo::get` points into its owner).
class Value {
public:
    Value() = default;
    // Boxes a copy of value; std::optional, std::shared_ptr and std::weak_ptr are looked
    // through (an empty one gives no value; a shared pointer is shared, not copied).
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Value>>>
    Value(T&& value);  // NOLINT: boxing is meant to be implicit
    Value(const char* text) : Value(std::string(text ? text : "")) {}  // NOLINT

    // A value that points at object without owning it beyond owner's lifetime.
    template <class T>
    static Value alias(std::shared_ptr<const void> owner, const T& object);
    // A value standing for a type (kind TypeDescriptor, named "Type").
    static Value typeDescriptor(const TypeInfo& type);

    bool isNull() const { return type_ == nullptr; }
    explicit operator bool() const { return !isNull(); }
    const TypeInfo* type() const { return type_; }
    // The boxed object when its type is exactly T, else nullptr.
    template <class T>
    const T* get() const {
        return type_ && type_->id == std::type_index(typeid(T)) ? static_cast<const T*>(data_.get()) : nullptr;
    }
    template <class T>
    T* getMutable() const {
        return type_ && type_->id == std::type_index(typeid(T)) ? static_cast<T*>(data_.get()) : nullptr;
    }
    // As get, throwing std::invalid_argument when the type differs.
    template <class T>
    const T& as() const;
    template <class T>
    std::shared_ptr<T> shared() const {
        return get<T>() ? std::static_pointer_cast<T>(data_) : nullptr;
    }
    const void* address() const { return data_.get(); }
    // The type a type descriptor stands for, else nullptr.
    const TypeInfo* denotedType() const;
    // The text form: a simple value's text, "" for no value, the full type name otherwise.
    std::string text() const;

private:
    Value(std::shared_ptr<void> data, const TypeInfo* type) : data_(std::move(data)), type_(type) {}
    template <class T>
    friend Value box(T&& value);
    template <class T>
    friend Value boxShared(std::shared_ptr<T> pointer);

    std::shared_ptr<void> data_;
    const TypeInfo* type_ = nullptr;
};

// The simple-type test: true when value is one of the fifteen simple kinds (exact type).
inline bool isSimple(const Value& value) { return value.type() && value.type()->isSimple(); }

// Makes T a simple kind with this name, namespace and text form (the app's date-time type).
template <class T>
void registerSimpleType(const std::string& name, const std::string& nameSpace,
                        std::function<std::string(const T&)> text);

// Names a class type; the returned builder adds properties and a factory. With a Boost.Describe
// member list the fields and methods are already there, so registration is one line:
//     reflection::registerType<Trip>("Trip", "Fleet").factory();
template <class T>
class Registration;
template <class T>
Registration<T> registerType(const std::string& name, const std::string& nameSpace = "");

// Calls every member of the description in declared order: fields and properties, with
// the value read from object, or the exception the read threw (the value is then empty). A
// type descriptor's members are those of the type it stands for, read without an object.
void forEachMember(const Value& object,
                   const std::function<void(const MemberInfo&, const Value& value, const std::exception* failure)>& visit);

// ---- Implementation ----------------------------------------------------------------------

namespace detail {

// What a type descriptor box holds.
struct TypeHandle {
    const TypeInfo* type = nullptr;
};
TypeInfo& entry(std::type_index id, bool& made);
std::string demangledName(const std::type_info& info);
void setSimple(TypeInfo& info, const std::string& name, const std::string& nameSpace,
               std::function<std::string(const void*)> text);

template <class T> struct IsVector : std::false_type {};
template <class U, class A> struct IsVector<std::vector<U, A>> : std::true_type { using element = U; };
template <class T> struct IsArray : std::false_type {};
template <class U, std::size_t N> struct IsArray<std::array<U, N>> : std::true_type { using element = U; };
template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <class T> struct IsPair : std::false_type {};
template <class K, class V> struct IsPair<std::pair<K, V>> : std::true_type {};
template <class T> struct Unwrap { using type = T; };
template <class T> struct Unwrap<std::optional<T>> { using type = typename Unwrap<T>::type; };
template <class T> struct Unwrap<std::shared_ptr<T>> { using type = typename Unwrap<std::remove_const_t<T>>::type; };
template <class T> struct Unwrap<std::weak_ptr<T>> { using type = typename Unwrap<std::remove_const_t<T>>::type; };

template <class T>
void describe(TypeInfo& info);

}  // namespace detail

template <class T>
const TypeInfo& typeOf() {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    static TypeInfo* cached = nullptr;
    if (cached) return *cached;
    bool made = false;
    TypeInfo& info = detail::entry(std::type_index(typeid(U)), made);
    cached = &info;
    if (made) detail::describe<U>(info);
    return info;
}

template <class T>
Value boxShared(std::shared_ptr<T> pointer);

// Boxes a value by its static type, looking through optional and smart pointers.
template <class T>
Value box(T&& value) {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<U, Value>) {
        return value;
    } else if constexpr (detail::IsPair<U>::value || !std::is_same_v<typename detail::Unwrap<U>::type, U>) {
        if constexpr (detail::IsPair<U>::value) {
            return Value(std::static_pointer_cast<void>(std::make_shared<U>(std::forward<T>(value))), &typeOf<U>());
        } else if constexpr (requires { value.has_value(); }) {
            return value.has_value() ? box(*value) : Value();
        } else if constexpr (requires { value.lock(); }) {
            return boxShared(value.lock());
        } else {
            return boxShared(value);
        }
    } else {
        return Value(std::static_pointer_cast<void>(std::make_shared<U>(std::forward<T>(value))), &typeOf<U>());
    }
}

template <class T>
Value boxShared(std::shared_ptr<T> pointer) {
    using U = std::remove_const_t<T>;
    if (!pointer) return Value();
    if constexpr (!std::is_same_v<typename detail::Unwrap<U>::type, U>) {
        return box(*pointer);
    } else {
        return Value(std::const_pointer_cast<void>(std::static_pointer_cast<const void>(pointer)), &typeOf<U>());
    }
}

template <class T, class>
Value::Value(T&& value) : Value(box(std::forward<T>(value))) {}

template <class T>
Value Value::alias(std::shared_ptr<const void> owner, const T& object) {
    using U = std::remove_cv_t<T>;
    if constexpr (!std::is_same_v<typename detail::Unwrap<U>::type, U>) {
        if constexpr (requires { object.has_value(); }) {
            return object.has_value() ? alias(owner, *object) : Value();
        } else if constexpr (requires { object.lock(); }) {
            return boxShared(object.lock());
        } else {
            return boxShared(object);
        }
    } else {
        return Value(std::shared_ptr<void>(std::const_pointer_cast<void>(owner), const_cast<U*>(&object)), &typeOf<U>());
    }
}

template <class T>
const T& Value::as() const {
    if (const T* value = get<T>()) return *value;
    throw std::invalid_argument("a value of type " + (type_ ? type_->fullName() : std::string("(none)")) +
                                " where " + typeOf<T>().fullName() + " is needed");
}

namespace detail {

// Unboxes an argument or a value to assign, into the declared type D.
template <class D>
std::remove_cvref_t<D> unbox(const Value& value) {
    using U = std::remove_cv_t<std::remove_reference_t<D>>;
    if constexpr (requires { typename U::element_type; } && !IsVector<U>::value) {
        using E = std::remove_const_t<typename U::element_type>;
        if (value.isNull()) return U();
        if constexpr (std::is_same_v<U, std::shared_ptr<E>> || std::is_same_v<U, std::shared_ptr<const E>>) {
            if (auto pointer = value.shared<E>()) return pointer;
        }
        throw std::invalid_argument("a value of type " + (value.type() ? value.type()->fullName() : "(none)") +
                                    " where " + typeOf<E>().fullName() + " is needed");
    } else if constexpr (requires { typename U::value_type; U().has_value(); } && !IsVector<U>::value) {
        if (value.isNull()) return U();
        return U(value.as<typename U::value_type>());
    } else {
        return value.as<U>();
    }
}

template <class T, class B, class R, class... A, std::size_t... I>
Value call(R (B::*method)(A...) const, const Value& self, const std::vector<Value>& args, std::index_sequence<I...>) {
    const T& object = self.as<T>();
    if constexpr (std::is_void_v<R>) {
        (object.*method)(unbox<A>(args[I])...);
        return Value();
    } else {
        return box((object.*method)(unbox<A>(args[I])...));
    }
}

template <class T, class B, class R, class... A, std::size_t... I>
Value call(R (B::*method)(A...), const Value& self, const std::vector<Value>& args, std::index_sequence<I...>) {
    T* object = self.getMutable<T>();
    if (!object) self.as<T>();  // throws the type message
    if constexpr (std::is_void_v<R>) {
        (object->*method)(unbox<A>(args[I])...);
        return Value();
    } else {
        return box((object->*method)(unbox<A>(args[I])...));
    }
}

template <class T, class R, class... A, std::size_t... I>
Value call(R (*function)(A...), const Value&, const std::vector<Value>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        function(unbox<A>(args[I])...);
        return Value();
    } else {
        return box(function(unbox<A>(args[I])...));
    }
}

template <class R> const TypeInfo* resultType() {
    if constexpr (std::is_void_v<R>) return nullptr;
    else return &typeOf<typename Unwrap<std::remove_cvref_t<R>>::type>();
}

template <class F> struct Signature;
template <class T, class R, class... A> struct Signature<R (T::*)(A...) const> {
    static constexpr std::size_t count = sizeof...(A);
    static std::vector<const TypeInfo*> arguments() { return {&typeOf<std::remove_cvref_t<A>>()...}; }
    using result = R;
};
template <class T, class R, class... A> struct Signature<R (T::*)(A...)> : Signature<R (T::*)(A...) const> {};
template <class R, class... A> struct Signature<R (*)(A...)> {
    static constexpr std::size_t count = sizeof...(A);
    static std::vector<const TypeInfo*> arguments() { return {&typeOf<std::remove_cvref_t<A>>()...}; }
    using result = R;
};

template <class T, class F>
MethodInfo makeMethod(const std::string& name, F pointer, bool isStatic) {
    MethodInfo method;
    method.name = name;
    method.isStatic = isStatic;
    method.arguments = Signature<F>::arguments();
    method.result = resultType<typename Signature<F>::result>();
    method.invoke = [pointer, name](const Value& self, const std::vector<Value>& args) {
        if (args.size() != Signature<F>::count)
            throw std::invalid_argument(name + " takes " + std::to_string(Signature<F>::count) + " arguments");
        return call<T>(pointer, self, args, std::make_index_sequence<Signature<F>::count>());
    };
    return method;
}

template <class T, class B, class M>
MemberInfo makeField(const char* name, M B::*pointer) {
    MemberInfo member;
    member.name = name;
    member.kind = MemberInfo::Kind::Field;
    member.type = &typeOf<typename Unwrap<std::remove_cv_t<M>>::type>();
    member.get = [pointer](const Value& self) {
        const T& object = self.as<T>();
        // The field lives as long as its owner: its box shares the owner's.
        return Value::alias(std::shared_ptr<const void>(self.shared<T>()), object.*pointer);
    };
    if constexpr (!std::is_const_v<M>) {
        member.set = [pointer](const Value& self, const Value& value) {
            T* object = self.getMutable<T>();
            if (!object) self.as<T>();
            object->*pointer = unbox<M>(value);
        };
    }
    return member;
}

template <class M>
MemberInfo makeStaticField(const char* name, M* pointer) {
    MemberInfo member;
    member.name = name;
    member.kind = MemberInfo::Kind::Field;
    member.isStatic = true;
    member.type = &typeOf<typename Unwrap<std::remove_cv_t<M>>::type>();
    member.get = [pointer](const Value&) { return Value::alias(std::shared_ptr<const void>(), *pointer); };
    if constexpr (!std::is_const_v<M>) {
        member.set = [pointer](const Value&, const Value& value) { *pointer = unbox<M>(value); };
    }
    return member;
}

template <class T>
void describe(TypeInfo& info) {
    info.name = demangledName(typeid(T));
    if constexpr (std::is_enum_v<T>) {
        info.kind = Kind::Enum;
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        info.kind = IsVector<T>::value ? Kind::List : Kind::Array;
        info.generic = IsVector<T>::value;
        if (IsVector<T>::value) {
            info.name = "List`1";
            info.nameSpace = "System.Collections.Generic";
        }
        info.elements = [](const Value& self, const std::function<void(const Value&)>& visit) {
            const std::shared_ptr<const void> owner = self.shared<T>();
            for (const auto& element : self.as<T>()) {
                if constexpr (std::is_same_v<typename T::value_type, bool>) visit(box(bool(element)));
                else visit(Value::alias(owner, element));
            }
        };
        if constexpr (std::is_default_constructible_v<T>) info.factory = [] { return Value(T()); };
    } else if constexpr (IsMap<T>::value) {
        info.kind = Kind::Dictionary;
        info.generic = true;
        info.name = "Dictionary`2";
        info.nameSpace = "System.Collections.Generic";
        info.elements = [](const Value& self, const std::function<void(const Value&)>& visit) {
            for (const auto& [key, value] : self.as<T>())
                visit(box(std::pair<std::remove_const_t<typename T::key_type>, typename T::mapped_type>(key, value)));
        };
        info.entries = [](const Value& self, const std::function<void(const Value&, const Value&)>& visit) {
            const std::shared_ptr<const void> owner = self.shared<T>();
            for (const auto& [key, value] : self.as<T>()) visit(box(key), Value::alias(owner, value));
        };
        info.factory = [] { return Value(T()); };
    } else if constexpr (IsPair<T>::value) {
        info.generic = true;
        info.name = "KeyValuePair`2";
        info.nameSpace = "System.Collections.Generic";
    } else if constexpr (std::is_class_v<T>) {
        if constexpr (boost::describe::has_describe_members<T>::value) {
            using namespace boost::describe;
            boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited>>(
                [&](auto member) { info.members.push_back(makeField<T>(member.name, member.pointer)); });
            boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited | mod_static>>(
                [&](auto member) { info.members.push_back(makeStaticField(member.name, member.pointer)); });
            boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited | mod_function>>(
                [&](auto member) { info.methods.push_back(makeMethod<T>(member.name, member.pointer, false)); });
            boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited | mod_static | mod_function>>(
                [&](auto member) { info.methods.push_back(makeMethod<T>(member.name, member.pointer, true)); });
        }
        if constexpr (std::is_default_constructible_v<T>)
            info.factory = [] { return boxShared(std::make_shared<T>()); };
    }
}

}  // namespace detail

template <class T>
class Registration {
public:
    explicit Registration(TypeInfo& info) : info_(&info) {}
    // A property read with getter (a const member function or any callable taking const T&)
    // and written with setter (a member function or callable taking T& and the value).
    template <class Getter>
    Registration& property(const std::string& name, Getter getter) {
        info_->members.push_back(makeProperty(name, getter));
        return *this;
    }
    template <class Getter, class Setter>
    Registration& property(const std::string& name, Getter getter, Setter setter) {
        MemberInfo member = makeProperty(name, getter);
        member.set = [setter](const Value& self, const Value& value) {
            T* object = self.getMutable<T>();
            if (!object) self.as<T>();
            using Argument = typename SetterArgument<Setter>::type;
            std::invoke(setter, *object, detail::unbox<Argument>(value));
        };
        info_->members.push_back(std::move(member));
        return *this;
    }
    // A property of the type itself, read without an object.
    template <class Getter>
    Registration& staticProperty(const std::string& name, Getter getter) {
        MemberInfo member;
        member.name = name;
        member.kind = MemberInfo::Kind::Property;
        member.isStatic = true;
        member.type = &typeOf<typename detail::Unwrap<std::remove_cvref_t<std::invoke_result_t<Getter>>>::type>();
        member.get = [getter](const Value&) { return box(getter()); };
        info_->members.push_back(std::move(member));
        return *this;
    }
    // A method by name: a member function pointer or a static function.
    template <class F>
    Registration& method(const std::string& name, F pointer) {
        info_->methods.push_back(detail::makeMethod<T>(name, pointer, !std::is_member_function_pointer_v<F>));
        return *this;
    }
    // Instances made by name with the default constructor.
    Registration& factory() {
        info_->factory = [] { return boxShared(std::make_shared<T>()); };
        return *this;
    }
    const TypeInfo& info() const { return *info_; }

private:
    template <class S> struct SetterArgument;
    template <class C, class A> struct SetterArgument<void (C::*)(A)> { using type = std::remove_cvref_t<A>; };

    template <class Getter>
    MemberInfo makeProperty(const std::string& name, Getter getter) {
        MemberInfo member;
        member.name = name;
        member.kind = MemberInfo::Kind::Property;
        using R = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
        member.type = &typeOf<typename detail::Unwrap<R>::type>();
        member.get = [getter](const Value& self) { return box(std::invoke(getter, self.as<T>())); };
        return member;
    }

    TypeInfo* info_;
};

template <class T>
Registration<T> registerType(const std::string& name, const std::string& nameSpace) {
    TypeInfo& info = const_cast<TypeInfo&>(typeOf<T>());
    info.name = name;
    info.nameSpace = nameSpace;
    return Registration<T>(info);
}

template <class T>
void registerSimpleType(const std::string& name, const std::string& nameSpace,
                        std::function<std::string(const T&)> text) {
    TypeInfo& info = const_cast<TypeInfo&>(typeOf<T>());
    detail::setSimple(info, name, nameSpace, [text](const void* value) { return text(*static_cast<const T*>(value)); });
}

}  // namespace platform::reflection
