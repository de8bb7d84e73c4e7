#pragma once
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/Reflection.h"

// A node of an XML document (pugixml holds the documents and runs the XPath).
using XmlNode = pugi::xml_node;
// An element of an XML document: the form of Deserialize that logs what fails.
struct XmlElement {
    pugi::xml_node node;
};

// Reads objects from XML and writes them back, copies an element's attributes into an object's
// properties, and picks typed lists of elements out of a layout document whose root holds
// "session" and "screen" elements, giving each element object an id.
//
// The serializer writes a registered type as an element named after it with an element per
// public field or property, simple values as their text, nested objects the same way, lists as
// one element per item named after the item's type; Deserialize reads that form back. Reading
// follows no DTD and expands no entity beyond the predefined ones.
class XmlTool {
public:
    using Value = platform::reflection::Value;
    using TypeInfo = platform::reflection::TypeInfo;
    using Registry = std::map<std::string, Value>;

    // Null when reading fails; the error goes to the log at Debug.
    static Value Deserialize(const TypeInfo& type, const XmlElement& xml);
    // Errors reach the caller.
    static Value Deserialize(const TypeInfo& type, const XmlNode& xml);
    // Null when reading fails; nothing is logged.
    static Value Deserialize(const TypeInfo& type, const std::string& xml);
    // Errors reach the caller.
    static Value Deserialize(const TypeInfo& type, std::istream& stream);
    static std::string Serializer(const TypeInfo& type, const Value& obj);

    // Copies the node's attributes into the object's settable properties of the same name (as
    // text); without overwrite a property that holds a value keeps it.
    static void ParseAttr(const Value& parseObj, const XmlNode& xmlNode, bool overwrite);

    template <class T>
    static std::vector<std::shared_ptr<T>> GetElementInPlan(const XmlElement& root, const std::string& nodeName,
                                                            Registry* objs) {
        return typed<T>(elements(platform::reflection::typeOf<T>(), selectNodes(root, nodeName), idPrefix(nodeName), objs));
    }
    // Screens by a child element "_screenSortOrder", else by that attribute. The id goes into
    // the XPath, so only digits are taken; another id gives an empty list and a log line.
    template <class T>
    static std::vector<std::shared_ptr<T>> GetElementInScreen(const XmlElement& root, const std::string& screenId,
                                                              const std::string& nodeName) {
        return typed<T>(elements(platform::reflection::typeOf<T>(), screenNodes(root, screenId, nodeName), nodeName, nullptr));
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> GetElementInSession(const XmlElement& root, const std::string& nodeName,
                                                               Registry* objs) {
        return GetElementInPlan<T>(root, "session/" + nodeName, objs);
    }

private:
    static std::string idPrefix(const std::string& nodeName);
    static pugi::xpath_node_set selectNodes(const XmlElement& root, const std::string& path);
    static pugi::xpath_node_set screenNodes(const XmlElement& root, const std::string& screenId,
                                            const std::string& nodeName);
    static std::vector<Value> elements(const TypeInfo& type, const pugi::xpath_node_set& nodes, const std::string& prefix,
                                       Registry* objs);
    template <class T>
    static std::vector<std::shared_ptr<T>> typed(const std::vector<Value>& values) {
        std::vector<std::shared_ptr<T>> out;
        for (const Value& value : values)
            if (auto object = value.shared<T>()) out.push_back(object);
        return out;
    }
};
