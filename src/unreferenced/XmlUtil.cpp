/*
 * Builds the text by mutual recursion: each step takes the text so far, extends it and hands it
 * back, while one path of open objects is shared by reference through the whole walk. A value is
 * tested as simple, list or array, enum, hash table and untyped list, and what remains is walked
 * member by member. The table of simple types is static and refilled at the start of each dump, so
 * the test for a simple type depends on that step having run. Exceptions are caught near where
 * they arise, so that the text gathered before them is kept.
 */
#include "unreferenced/XmlUtil.h"

#include <algorithm>
#include <stdexcept>

#include "unreferenced/PageData.h"
#include "unreferenced/TemplateTool.h"

namespace reflection = platform::reflection;
using reflection::Kind;
using reflection::Value;

// The lambda initializes a function-local static, so the registration runs on the first call
// alone.
void ArrayList::registerType() {
    static const bool done = [] {
        // The registry hands its record out as const; the cast lets the element hook be set on
        // that same record.
        auto& info = const_cast<reflection::TypeInfo&>(reflection::registerType<ArrayList>("ArrayList", "System.Collections")
                                                           .factory()
                                                           .info());
        // _ObjGenericType lists items through this hook alone; for a type without one it returns
        // the text unchanged.
        info.elements = [](const Value& self, const std::function<void(const Value&)>& visit) {
            for (const Value& item : self.as<ArrayList>().items) visit(item);
        };
        return true;
    }();
    (void)done;
}

namespace {

const bool arrayListRegistered = (ArrayList::registerType(), true);

// Reads the type without a null test: callers run _IsVariable3 first, which throws on a null
// value.
bool isGenericOrArray(const Value& v) {
    const reflection::TypeInfo* type = v.type();
    return type->generic || type->kind == Kind::Array || type->kind == Kind::List;
}
bool isEnum(const Value& v) { return v.type()->kind == Kind::Enum; }
bool isHashtable(const Value& v) { return v.get<Hashtable>() != nullptr; }
bool isArrayList(const Value& v) { return v.get<ArrayList>() != nullptr; }

// Ends a listing at an element without value.
struct EndOfListing {};

}  // namespace

std::vector<std::type_index> XmlUtil::_variable3;

// The template tool has to fill its table before the copy below is taken.
void XmlUtil::_SetVariable3() {
    TemplateTool::_SetVariable3();
    ArrayList::registerType();
    _variable3 = TemplateTool::_variable3;
}

// Compares exact type identities, so a type derived from a simple one does not count as simple.
bool XmlUtil::_IsVariable3(const Value& o) {
    if (o.isNull()) throw std::invalid_argument("no value to test");
    return std::find(_variable3.begin(), _variable3.end(), o.type()->id) != _variable3.end();
}

// The ampersand is replaced first because the later replacements bring in ampersands of their own.
// With "<" first, "a<b" would turn into "a&lt;b" and then into "a&amp;lt;b".
std::string XmlUtil::_StrToXml(const std::string& text) {
    static const std::pair<const char*, const char*> replacements[] = {
        {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"'", "&apos;"}, {"\"", "&quot;"}};
    std::string out = text;
    for (const auto& [from, to] : replacements) {
        std::string next;
        for (char c : out) {
            if (c == *from) next += to;
            else next += c;
        }
        out = std::move(next);
    }
    return out;
}

bool XmlUtil::_ListObjContains(const Value&, const std::vector<const void*>&) { return false; }

// Null is answered here because _GetObjXml reads the value's type without a test.
std::string XmlUtil::GetObjXml(const Value& obj) {
    _SetVariable3();
    if (obj.isNull()) return "<Null>空对象</Null>";
    return "<xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\">" + _GetObjXml(obj) + "</xml>";
}

std::string XmlUtil::_GetObjXml(const Value& obj) {
    Path path;
    std::string plain;
    if (_ObjTypeInfo(obj, plain, path)) return "<MainObject>" + plain + "</MainObject>";
    const reflection::TypeInfo* denoted = obj.type()->kind == Kind::TypeDescriptor ? obj.denotedType() : nullptr;
    const std::string name = denoted ? denoted->name : obj.type()->name;
    return "<" + name + ">" + _ObjForeach(obj, "", path) + "</" + name + ">";
}

// False means that the caller must walk the members; true means that info holds what could be
// written, even after an exception. KeyValuePair types are turned away first, since a generic one
// would otherwise be taken for a list.
bool XmlUtil::_ObjTypeInfo(const Value& obj, std::string& info, Path& path) {
    try {
        if (obj.type() && obj.type()->name.find("KeyValuePair") != std::string::npos) return false;
        if (_IsVariable3(obj)) {
            info += "<object>" + _StrToXml(obj.text()) + "</object>\r\n";
        } else if (isGenericOrArray(obj)) {
            info += "<object>\r\n";
            // The listing receives the text so far and returns it extended, so its result replaces
            // info instead of being appended.
            info = _ObjGenericType(obj, info, path);
            info += "\r\n</object>\r\n";
        } else if (isEnum(obj)) {
            info += "<object>" + _StrToXml(obj.text()) + "</object>\r\n";
        } else if (isHashtable(obj)) {
            info += "<object>\r\n";
            info = _ObjHashtable(obj, info, path);
            info += "\r\n</object>\r\n";
        } else if (isArrayList(obj)) {
            info += "<object>\r\n";
            info = _ObjGenericType(obj, info, path);
            info += "</object>\r\n";
        } else {
            return false;
        }
        return true;
    } catch (const std::exception&) {
        // The text written so far stands.
        return true;
    }
}

// info is assigned only after the nested call has returned. An exception that gets out of here
// therefore leaves it as it was before the member, with no opening tag left behind.
void XmlUtil::writeMember(const std::string& name, bool field, const Value& v, std::string& info, Path& path) {
    const std::string opening = field ? "<" + name + " >\r\n" : "<" + name + ">\r\n";
    const std::string closing = "</" + name + ">\r\n";
    if (_IsVariable3(v) || isEnum(v)) {
        info += "<" + name + ">" + _StrToXml(v.text()) + closing;
    } else if (isGenericOrArray(v)) {
        info = _ObjGenericType(v, info + opening, path) + "\r\n" + closing;
    } else if (isHashtable(v)) {
        info = _ObjHashtable(v, info + opening, path) + "\r\n" + closing;
    } else if (isArrayList(v)) {
        info = _ObjGenericType(v, info + opening, path) + closing;
    } else {
        info = _ObjForeach(v, info + opening, path) + closing;
    }
}

// List items, keys and table values come here unsorted, so _ObjTypeInfo gets the first try, on a
// copy of the text.
std::string XmlUtil::_ObjForeach(const Value& obj, std::string info, Path& path) {
    {
        std::string plain = info;
        if (_ObjTypeInfo(obj, plain, path)) return plain;
    }
    const std::pair<const void*, const reflection::TypeInfo*> self{obj.address(), obj.type()};
    // A cycle: the object is being written further out, so this element stays empty.
    if (std::find(path.begin(), path.end(), self) != path.end()) return info;
    // The path holds only objects still open. An object met twice side by side is written in full
    // both times; only one met inside itself is cut short. The handlers below let the walk reach
    // the matching pop after a standard exception.
    path.push_back(self);
    try {
        const reflection::TypeInfo* owner = obj.type()->kind == Kind::TypeDescriptor ? obj.denotedType() : obj.type();
        reflection::forEachMember(obj, [&](const reflection::MemberInfo& member, const Value& value,
                                           const std::exception* failure) {
            if (failure || value.isNull()) return;
            const bool field = member.kind == reflection::MemberInfo::Kind::Field;
            // Fields pass as they are; a property is written only if the owner's type, or the type
            // a descriptor denotes, knows it by name.
            if (!field && (!owner || !owner->findProperty(member.name))) return;
            try {
                writeMember(member.name, field, value, info, path);
            } catch (const std::exception&) {
                // A member that fails writes what it had; the walk goes on.
            }
        });
    } catch (const std::exception&) {
        // Listing the members failed: the text so far is the result.
    }
    path.pop_back();
    return info;
}

std::string XmlUtil::_ObjGenericType(const Value& obj, std::string info, Path& path) {
    if (!obj.type() || !obj.type()->elements) return info;
    try {
        obj.type()->elements(obj, [&](const Value& x) {
            // Throwing is how the visitor leaves the walk early, as it returns nothing. The list
            // 1, null, 3 gives one item, and a null in a nested list ends that inner list alone.
            if (x.isNull()) throw EndOfListing{};
            if (_IsVariable3(x)) {
                const std::string& typeName = x.type()->name;
                info += "<item>\r\n<" + typeName + ">" + _StrToXml(x.text()) + "</" + typeName + ">\r\n</item>\r\n";
            } else {
                info = _ObjForeach(x, info + "<item>\r\n", path) + "\r\n</item>\r\n";
            }
        });
    } catch (const EndOfListing&) {
    } catch (const std::exception&) {
    }
    return info;
}

// Entries follow the table's own iteration order, and each key and value carries its type name as
// an attribute.
std::string XmlUtil::_ObjHashtable(const Value& obj, std::string info, Path& path) {
    try {
        const Hashtable& table = obj.as<Hashtable>();
        // Writes a key or a value: a simple one as its text, another through the member walk.
        const auto part = [&](const Value& v) {
            if (_IsVariable3(v)) info += _StrToXml(v.text());
            else info = _ObjForeach(v, info, path) + "\r\n";
        };
        for (const auto& [key, value] : table) {
            const Value keyValue = key;
            info += "<item>\r\n";
            info += "<key type=\"" + keyValue.type()->name + "\">";
            part(keyValue);
            info += "</key>\r\n";
            if (value.isNull()) throw std::invalid_argument("an entry without value");
            info += "<values type=\"" + value.type()->name + "\">";
            part(value);
            info += "</values>\r\n";
            info += "</item>\r\n";
        }
    } catch (const std::exception&) {
    }
    return info;
}
