#pragma once
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Reflection.h"

// The untyped list of the object dump: values of any type in order. The dump closes a member
// holding one without the line break it writes after a typed list.
struct ArrayList {
    std::vector<platform::reflection::Value> items;
    // Names the type for the registry and lets the walks list its items (idempotent).
    static void registerType();
};

// Writes any object graph as XML text by walking its public fields and properties through the
// type registry, in their declared order. Simple values are written with their text form,
// escaped; lists as "item" elements; hash tables as "item" elements of "key" and "values".
// The dump never fails towards its caller: a step that fails returns what it had written.
// An object met again while it is still being written (a cycle) writes its element empty.
class XmlUtil {
public:
    using Value = platform::reflection::Value;

    static std::string GetObjXml(const Value& obj);

    // The simple types of the dump, those of the template data conversion in the same order,
    // built anew at every GetObjXml.
    static std::vector<std::type_index> _variable3;
    static void _SetVariable3();
    static bool _IsVariable3(const Value& o);
    static std::string _StrToXml(const std::string& text);
    // Kept as it was: answers false.
    static bool _ListObjContains(const Value& obj, const std::vector<const void*>& list);

private:
    // The objects being written, outermost first (address and type: a first field shares its
    // owner's address).
    using Path = std::vector<std::pair<const void*, const platform::reflection::TypeInfo*>>;

    static std::string _GetObjXml(const Value& obj);
    // Appends the value when it is a plain one and reports whether it was.
    static bool _ObjTypeInfo(const Value& obj, std::string& info, Path& path);
    static std::string _ObjForeach(const Value& obj, std::string info, Path& path);
    static std::string _ObjGenericType(const Value& obj, std::string info, Path& path);
    static std::string _ObjHashtable(const Value& obj, std::string info, Path& path);
    static void writeMember(const std::string& name, bool field, const Value& v, std::string& info, Path& path);
};
