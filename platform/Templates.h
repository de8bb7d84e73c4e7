#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/Node.h"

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
// ({"ref": "A/B"}) are resolved in. Custom property setters receive one.
class TemplateValue {
public:
    TemplateValue(const nlohmann::ordered_json& json, Node& scope) : json_(json), scope_(scope) {}
    const nlohmann::ordered_json& json() const { return json_; }
    // The template root that references are resolved in (for reading nested values).
    Node& scope() const { return scope_; }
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

private:
    const nlohmann::ordered_json& json_;
    Node& scope_;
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
    const auto& j = value.json();
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) throw TemplateError("expected true or false");
        return j.template get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (!j.is_number_integer()) throw TemplateError("expected a whole number");
        return j.template get<V>();
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!j.is_number()) throw TemplateError("expected a number");
        return j.template get<V>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) throw TemplateError("expected a text");
        return j.template get<std::string>();
    } else if constexpr (std::is_same_v<V, Vec2>) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            throw TemplateError("expected [x, y]");
        return Vec2{j[0].template get<float>(), j[1].template get<float>()};
    } else if constexpr (std::is_same_v<V, Vec3>) {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            throw TemplateError("expected [x, y, z]");
        return Vec3{j[0].template get<float>(), j[1].template get<float>(), j[2].template get<float>()};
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
