#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Node.h"

// The parsed JSON stays behind TemplateValue: only the .cpp files that read it include Boost.JSON.
namespace boost::json {
class value;
}

namespace platform {

// View templates: JSON files describing a node tree with components and their properties (the
// format is in docs/templates.md). Every component type a template names is registered once at
// start-up, with the properties a template may set:
//
//     platform::registerComponent<SceneLogin>("SceneLogin")
//         .field("SceneName", &SceneLogin::sceneName)      // text, number, bool, Vec2/Vec3
//         .field("LoginBtn", &SceneLogin::loginBtn)        // Node* or Component* reference
//         .field("Rows", &SceneLogin::rows);               // std::vector of either
//
// Registering a type name again replaces the earlier registration.

// Instantiates the template at a resource path under parent (as its last child), or as a root
// of the active scene. Returns the new root node, awake where active; nullptr when the template
// is missing or faulty (the reason goes to the engine log as an error, and nothing is made).
Node* instantiate(const std::string& resourcePath, Node* parent = nullptr);

// Builds the template without attaching it (no lifecycle step has run). The scene loader uses
// it so that a faulty scene never replaces a working one.
std::unique_ptr<Node> buildTemplate(const std::string& resourcePath, std::string& error);

class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A property value while a template is being built: the JSON and the scope that references
// ({"ref": "A/B"}) are resolved in. Custom property setters receive one and read it with the
// typed readers below; each reader throws TemplateError ("expected ...") when the value is of
// another kind, so a setter only checks the kind itself where it accepts several.
class TemplateValue {
public:
    TemplateValue(const boost::json::value& json, Node& scope) : json_(&json), scope_(&scope) {}
    // The raw value, for a setter whose own file includes <boost/json.hpp>.
    const boost::json::value& json() const { return *json_; }
    // The template root that references are resolved in (for reading nested values).
    Node& scope() const { return *scope_; }

    bool isNull() const;
    bool isBool() const;
    bool isWholeNumber() const;  // written without a fraction or exponent: 3, not 3.0
    bool isNumber() const;       // any number, whole or not
    bool isText() const;
    bool isList() const;
    bool isObject() const;

    bool boolean() const;
    std::int64_t wholeNumber() const;
    double number() const;
    std::string text() const;
    Vec2 vec2() const;  // [x, y]
    Vec3 vec3() const;  // [x, y, z]
    // The node a reference names (null for JSON null); throws TemplateError when it is not a
    // reference or names no node.
    Node* node() const;
    template <class T>
    T* component() const {
        Node* n = node();
        if (!n) return nullptr;
        if (T* t = n->getComponent<T>()) return t;
        throw TemplateError("the node '" + n->path() + "' has no component of the field's type");
    }
    std::vector<TemplateValue> list() const;
    // An object's members in the order of the file.
    std::vector<std::pair<std::string, TemplateValue>> members() const;

private:
    const boost::json::value* json_;
    Node* scope_;
};

namespace detail {
using PropertySetter = std::function<void(Component&, const TemplateValue&)>;
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<std::pair<std::string, PropertySetter>> properties;
};
ComponentType& registerType(std::string name, std::function<std::unique_ptr<Component>()> make);

template <class V>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {};

template <class V>
V convert(const TemplateValue& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return value.boolean();
    } else if constexpr (std::is_integral_v<V>) {
        return static_cast<V>(value.wholeNumber());
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(value.number());
    } else if constexpr (std::is_same_v<V, std::string>) {
        return value.text();
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return value.vec2();
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return value.vec3();
    } else if constexpr (std::is_same_v<V, Node*>) {
        return value.node();
    } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Component, std::remove_pointer_t<V>>) {
        return value.template component<std::remove_pointer_t<V>>();
    } else if constexpr (IsVector<V>::value) {
        V out;
        for (const auto& item : value.list()) out.push_back(convert<typename V::value_type>(item));
        return out;
    } else {
        static_assert(sizeof(V) == 0, "no template conversion for this field type; use property()");
    }
}
}  // namespace detail

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(detail::ComponentType& type) : type_(type) {}

    template <class V>
    ComponentTypeBuilder& field(std::string name, V T::*member) {
        type_.properties.emplace_back(std::move(name), [member](Component& c, const TemplateValue& v) {
            static_cast<T&>(c).*member = detail::convert<V>(v);
        });
        return *this;
    }
    // A property with its own reading of the JSON value.
    ComponentTypeBuilder& property(std::string name, std::function<void(T&, const TemplateValue&)> set) {
        type_.properties.emplace_back(std::move(name), [set = std::move(set)](Component& c, const TemplateValue& v) {
            set(static_cast<T&>(c), v);
        });
        return *this;
    }

private:
    detail::ComponentType& type_;
};

template <class T>
ComponentTypeBuilder<T> registerComponent(std::string typeName) {
    static_assert(std::is_base_of_v<Component, T>, "a registered type must be a Component");
    return ComponentTypeBuilder<T>(detail::registerType(std::move(typeName), [] { return std::make_unique<T>(); }));
}

}  // namespace platform
