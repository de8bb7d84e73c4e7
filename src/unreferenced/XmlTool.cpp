/*
 * Converts between XML and objects described by the type registry, and picks elements out of a
 * parsed document by XPath. Reading goes from the document through readRoot, which checks the
 * element's name, to readValue, which recurses through the members; writing mirrors this with
 * writeMembers and writeValue. The selection methods yield node sets that elements turns into a
 * list of objects, filling properties from attributes after the child elements are read. The
 * reading forms differ in how they fail: some throw, others return a null value.
 */
#include "unreferenced/XmlTool.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"

namespace reflection = platform::reflection;
using reflection::Kind;
using reflection::MemberInfo;
using reflection::TypeInfo;
using reflection::Value;

namespace {

// The whole text must be one number in range. For a Byte, "200" passes, while "300", "12 " and ""
// throw.
template <class N>
N number(const std::string& text, const std::string& what) {
    N value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) throw std::invalid_argument("\"" + text + "\" is not a " + what);
    return value;
}

// A simple value of the type from its text form.
Value parseSimple(const TypeInfo& type, const std::string& text) {
    const std::string& n = type.name;
    if (n == "String") return text;
    if (n == "Int32") return number<int32_t>(text, n);
    if (n == "Int64") return number<int64_t>(text, n);
    if (n == "Int16") return number<int16_t>(text, n);
    if (n == "SByte") return number<int8_t>(text, n);
    if (n == "Byte") return number<uint8_t>(text, n);
    if (n == "UInt16") return number<uint16_t>(text, n);
    if (n == "UInt32") return number<uint32_t>(text, n);
    if (n == "UInt64") return number<uint64_t>(text, n);
    if (n == "Double") return number<double>(text, n);
    if (n == "Single") return number<float>(text, n);
    // Any other spelling, such as "TRUE", leaves this block and reaches the throw below, as does a
    // simple type not listed here.
    if (n == "Boolean") {
        if (text == "True" || text == "true" || text == "1") return true;
        if (text == "False" || text == "false" || text == "0") return false;
    }
    throw std::invalid_argument("\"" + text + "\" cannot be read as " + type.fullName());
}

// Declared ahead because writeValue and writeMembers call each other for nested objects.
void writeValue(pugi::xml_node parent, const std::string& name, const Value& value);

void writeMembers(pugi::xml_node element, const Value& object) {
    reflection::forEachMember(object, [&](const MemberInfo& member, const Value& value, const std::exception* failure) {
        // A member that is left out has no element, so a later read keeps whatever the factory
        // gave it.
        if (member.isStatic || failure || value.isNull()) return;
        writeValue(element, member.name, value);
    });
}

// The value must not be null, since its type is dereferenced at once; the callers filter nulls
// out. The element is added before the kind is looked at, so a kind that no branch handles still
// leaves an empty element.
void writeValue(pugi::xml_node parent, const std::string& name, const Value& value) {
    pugi::xml_node element = parent.append_child(name.c_str());
    const TypeInfo& type = *value.type();
    if (type.isSimple() || type.kind == Kind::Enum) {
        element.text().set(value.text().c_str());
    } else if ((type.kind == Kind::List || type.kind == Kind::Array) && type.elements) {
        // Each item is named after its own type: a member Scores holding the Int32 values 1 and 2
        // becomes Scores with two Int32 children. Null items are left out, so the positions of
        // later ones shift.
        type.elements(value, [&](const Value& item) {
            if (!item.isNull()) writeValue(element, item.type()->name, item);
        });
    } else if (type.kind == Kind::Object) {
        writeMembers(element, value);
    }
}

// Only simple types and objects with a factory can be read. The exception for anything else passes
// up through the recursion, so one unreadable child fails the whole object.
Value readValue(const TypeInfo& type, const pugi::xml_node& element) {
    if (type.isSimple()) return parseSimple(type, element.text().get());
    if (type.kind != Kind::Object || !type.factory)
        throw std::invalid_argument("a " + type.fullName() + " cannot be read from XML");
    Value object = type.factory();
    // The type's members drive the loop, not the XML: unknown elements are ignored, a missing one
    // keeps the factory's value, and of several with one name the first counts.
    for (const MemberInfo& member : type.members) {
        if (member.isStatic || !member.set || !member.type) continue;
        const pugi::xml_node child = element.child(member.name.c_str());
        if (!child) continue;
        member.set(object, readValue(*member.type, child));
    }
    return object;
}

Value readRoot(const TypeInfo& type, const pugi::xml_node& element) {
    // The name is compared with the type's short name, case included, which is also the name
    // Serializer gives the root.
    if (element.type() != pugi::node_element || type.name != element.name())
        throw std::invalid_argument(std::string("the element <") + element.name() + "> is not a " + type.name);
    return readValue(type, element);
}

Value readDocument(const TypeInfo& type, const pugi::xml_document& document, const pugi::xml_parse_result& parsed) {
    if (!parsed) throw std::invalid_argument(std::string("the XML cannot be read: ") + parsed.description());
    return readRoot(type, document.document_element());
}

}  // namespace

// Failures are logged and become a null value, unlike in the node form it calls, which throws.
Value XmlTool::Deserialize(const TypeInfo& type, const XmlElement& xml) {
    try {
        return Deserialize(type, xml.node);
    } catch (const std::exception& error) {
        FileTool::FileLog(error, VarnuEnum::LogLevel::Debug, VarnuEnum::LogLevel::Debug);
        return Value();
    }
}

Value XmlTool::Deserialize(const TypeInfo& type, const XmlNode& xml) {
    if (!xml) throw std::invalid_argument("no XML node to read");
    return readRoot(type, xml);
}

// Bad XML, a wrong root name and an unreadable member all give a null value, without a log entry.
Value XmlTool::Deserialize(const TypeInfo& type, const std::string& xml) {
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
        return readDocument(type, document, parsed);
    } catch (const std::exception&) {
        return Value();
    }
}

// Parse and conversion errors reach the caller as exceptions here.
Value XmlTool::Deserialize(const TypeInfo& type, std::istream& stream) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load(stream);
    return readDocument(type, document, parsed);
}

std::string XmlTool::Serializer(const TypeInfo& type, const Value& obj) {
    pugi::xml_document document;
    // The declaration has to be the first child, since nodes are saved in the order they were
    // added.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node element = document.append_child(type.name.c_str());
    // A null object still gives a document, with an empty root named after the type.
    if (!obj.isNull()) writeMembers(element, obj);
    std::ostringstream stream;
    document.save(stream, "  ");
    return stream.str();
}

void XmlTool::ParseAttr(const Value& parseObj, const XmlNode& xmlNode, bool overwrite) {
    if (parseObj.isNull() || !xmlNode || !xmlNode.first_attribute()) return;
    std::vector<const MemberInfo*> candidates;
    // Only instance properties with a setter can be filled from attributes; fields are passed
    // over.
    for (const MemberInfo& member : parseObj.type()->members)
        if (member.kind == MemberInfo::Kind::Property && !member.isStatic && member.set) candidates.push_back(&member);
    for (const pugi::xml_attribute& attribute : xmlNode.attributes()) {
        const MemberInfo* property = nullptr;
        for (const MemberInfo* candidate : candidates) {
            if (candidate->name == attribute.name()) {
                property = candidate;
                break;
            }
        }
        if (!property) continue;
        // Without overwrite only a null property is filled; one holding an empty string already
        // has a value and keeps it.
        if (!overwrite && !property->get(parseObj).isNull()) continue;
        property->set(parseObj, std::string(attribute.value()));
    }
}

// Gives the last step of a path: "a/b/item" and "item" both give "item", and a trailing slash
// gives "".
std::string XmlTool::idPrefix(const std::string& nodeName) {
    const std::size_t slash = nodeName.rfind('/');
    return slash == std::string::npos ? nodeName : nodeName.substr(slash + 1);
}

pugi::xpath_node_set XmlTool::selectNodes(const XmlElement& root, const std::string& path) {
    try {
        return root.node.select_nodes(path.c_str());
    } catch (const std::exception& error) {
        // A malformed path makes pugixml throw; it is logged and treated as no match.
        platform::engineLog(platform::LogType::Exception, error.what());
        return {};
    }
}

pugi::xpath_node_set XmlTool::screenNodes(const XmlElement& root, const std::string& screenId, const std::string& nodeName) {
    bool digits = !screenId.empty();
    // The id is pasted into the XPath below, so it has to be a plain number literal. An empty id
    // is refused too, as digits starts out false for it.
    for (char c : screenId) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        platform::engineLog(platform::LogType::Warning, "a screen id of digits is needed, not \"" + screenId + "\"");
        return {};
    }
    // The sort order is looked for first as a child element of the screen, then as an attribute.
    // For id "7" and node "item" the first path is session/screen[_screenSortOrder=7]/item. The
    // comparison is numeric, so "07" finds the same screens.
    pugi::xpath_node_set nodes = selectNodes(root, "session/screen[_screenSortOrder=" + screenId + "]/" + nodeName);
    if (nodes.empty()) nodes = selectNodes(root, "session/screen[@_screenSortOrder=" + screenId + "]/" + nodeName);
    return nodes;
}

std::vector<Value> XmlTool::elements(const TypeInfo& type, const pugi::xpath_node_set& nodes, const std::string& prefix,
                                     Registry* objs) {
    std::vector<Value> list;
    const MemberInfo* myid = nullptr;
    for (const MemberInfo& member : type.members)
        if (member.name == "_myid" && member.kind == MemberInfo::Kind::Property && !member.isStatic && member.set)
            myid = &member;
    // The try surrounds the whole loop, so the first node that throws is logged and ends it; the
    // objects gathered before it are still returned.
    try {
        for (const pugi::xpath_node& selected : nodes) {
            Value object = Deserialize(type, selected.node());
            if (object.isNull() || object.type() != &type) continue;
            // This runs after the child elements are read and overwrites, so an attribute wins
            // over an element of the same name.
            ParseAttr(object, selected.node(), true);
            // Objects of a type without a settable _myid property are listed but never entered in
            // the registry.
            if (myid) {
                const std::string id = prefix + "_" + QorVar::NewGuid();
                const Value current = myid->get(object);
                // An id that came from the XML is kept; only a null or empty one is replaced, with
                // "item_" and a new GUID for the prefix "item".
                if (current.isNull() || current.text().empty()) myid->set(object, id);
                if (objs) objs->emplace(id, object);
            }
            list.push_back(object);
        }
    } catch (const std::exception& error) {
        platform::engineLog(platform::LogType::Exception, error.what());
    }
    return list;
}
