#include "platform/Templates.h"

#include <map>
#include <set>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/Resources.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {
using Json = nlohmann::ordered_json;

std::map<std::string, std::unique_ptr<detail::ComponentType>>& registry() {
    static std::map<std::string, std::unique_ptr<detail::ComponentType>> types;
    return types;
}
}  // namespace

namespace detail {

ComponentType& registerType(std::string name, std::function<std::unique_ptr<Component>()> make) {
    auto& slot = registry()[name];
    if (!slot) slot = std::make_unique<ComponentType>();
    slot->name = std::move(name);
    slot->make = std::move(make);
    slot->properties.clear();
    return *slot;
}

// Builds a detached tree: nodes and components first, then every property, so that references
// may point anywhere in the template, forwards included.
class TemplateBuilder {
public:
    explicit TemplateBuilder(Engine& engine) : engine_(engine) {}

    std::unique_ptr<Node> buildFile(const std::string& path) {
        if (std::find(stack_.begin(), stack_.end(), path) != stack_.end())
            throw TemplateError("template '" + path + "' includes itself");
        std::string error;
        auto doc = templateDocument(path, error);
        if (!doc) throw TemplateError(error);
        docs_.push_back(doc);
        stack_.push_back(path);
        if (!doc->is_object()) throw TemplateError("template '" + path + "': the file must hold one node object");
        auto root = buildNode(*doc, nullptr, path);
        stack_.pop_back();
        return root;
    }

    static Node& attach(std::unique_ptr<Node> built, Node* parent) {
        return Engine::current().adopt(std::move(built), parent);
    }

    void applyProperties() {
        for (const auto& p : pending_) {
            try {
                p.setter(*p.component, TemplateValue(*p.value, *p.scope));
            } catch (const std::exception& e) {
                throw TemplateError(p.where + ": " + e.what());
            }
        }
    }

private:
    struct Pending {
        Component* component;
        const PropertySetter& setter;
        const Json* value;
        Node* scope;
        std::string where;
    };

    static std::set<std::string> withRectKeys(std::set<std::string> keys) {
        keys.insert({"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition", "offsetMin", "offsetMax",
                     "rotation"});
        return keys;
    }

    static void checkKeys(const Json& j, const std::set<std::string>& allowed, const std::string& where) {
        for (const auto& [key, value] : j.items())
            if (!allowed.count(key)) throw TemplateError(where + ": unknown key \"" + key + "\"");
    }

    static Vec3 readVec3(const Json& j, const std::string& where) {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            throw TemplateError(where + ": \"scale\" must be [x, y, z]");
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    static Vec2 readVec2(const Json& j, const std::string& where, const char* key) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            throw TemplateError(where + ": \"" + key + "\" must be [x, y]");
        return {j[0].get<float>(), j[1].get<float>()};
    }

    void applyNodeBasics(Node& node, const Json& j, const std::string& where) {
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) throw TemplateError(where + ": \"active\" must be true or false");
            node.activeSelf_ = it->get<bool>();
        }
        if (auto it = j.find("scale"); it != j.end()) node.scale_ = readVec3(*it, where);
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) throw TemplateError(where + ": \"tag\" must be a text");
            node.tag_ = it->get<std::string>();
        }
        // The rectangle, in this order, so that edge offsets apply to the anchors, pivot and
        // size given beside them.
        RectTransform& rect = node.rectTransform();
        auto vec = [&](const char* key, void (RectTransform::*set)(Vec2)) {
            if (auto it = j.find(key); it != j.end()) (rect.*set)(readVec2(*it, where, key));
        };
        vec("anchorMin", &RectTransform::setAnchorMin);
        vec("anchorMax", &RectTransform::setAnchorMax);
        vec("pivot", &RectTransform::setPivot);
        vec("sizeDelta", &RectTransform::setSizeDelta);
        vec("anchoredPosition", &RectTransform::setAnchoredPosition);
        vec("offsetMin", &RectTransform::setOffsetMin);
        vec("offsetMax", &RectTransform::setOffsetMax);
        if (auto it = j.find("rotation"); it != j.end()) {
            if (!it->is_number()) throw TemplateError(where + ": \"rotation\" must be a number of degrees");
            rect.setRotation(it->get<float>());
        }
    }

    std::unique_ptr<Node> buildNode(const Json& j, Node* scope, const std::string& file) {
        if (!j.is_object()) throw TemplateError("template '" + file + "': a node must be an object");
        auto nameIt = j.find("name");
        if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
            throw TemplateError("template '" + file + "': every node needs a non-empty \"name\"");
        const std::string name = nameIt->get<std::string>();
        const std::string where =
            "template '" + file + "', node '" + (scope ? scope->path() + "/.../" : std::string()) + name + "'";

        if (auto t = j.find("template"); t != j.end()) {
            // A nested template: its root takes this entry's place; the entry may rename it and
            // set its activity, scale, tag and rectangle, nothing else.
            checkKeys(j, withRectKeys({"name", "template", "active", "scale", "tag", "comment"}), where);
            if (!t->is_string()) throw TemplateError(where + ": \"template\" must be a resource path");
            auto nested = buildFile(t->get<std::string>());
            nested->name_ = name;
            applyNodeBasics(*nested, j, where);
            return nested;
        }

        checkKeys(j, withRectKeys({"name", "active", "scale", "tag", "components", "children", "comment"}), where);
        auto node = engine_.makeDetached(name);
        Node* self = node.get();
        Node* scopeRoot = scope ? scope : self;
        applyNodeBasics(*node, j, where);

        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array()) throw TemplateError(where + ": \"components\" must be a list");
            for (const auto& cj : *cs) buildComponent(*self, cj, scopeRoot, where);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) throw TemplateError(where + ": \"children\" must be a list");
            for (const auto& childJson : *ch) {
                auto child = buildNode(childJson, scopeRoot, file);
                child->parent_ = self;
                self->children_.push_back(std::move(child));
            }
        }
        return node;
    }

    void buildComponent(Node& node, const Json& cj, Node* scope, const std::string& where) {
        if (!cj.is_object()) throw TemplateError(where + ": a component must be an object");
        checkKeys(cj, {"type", "enabled", "properties", "comment"}, where);
        auto typeIt = cj.find("type");
        if (typeIt == cj.end() || !typeIt->is_string()) throw TemplateError(where + ": a component needs a \"type\"");
        const std::string typeName = typeIt->get<std::string>();
        auto found = registry().find(typeName);
        if (found == registry().end()) throw TemplateError(where + ": unknown component type '" + typeName + "'");
        const ComponentType& type = *found->second;
        auto component = type.make();
        Component* c = component.get();
        c->node_ = &node;
        if (auto e = cj.find("enabled"); e != cj.end()) {
            if (!e->is_boolean()) throw TemplateError(where + ": \"enabled\" must be true or false");
            c->enabled_ = e->get<bool>();
        }
        node.components_.push_back(std::move(component));
        if (auto ps = cj.find("properties"); ps != cj.end()) {
            if (!ps->is_object()) throw TemplateError(where + ": \"properties\" of " + typeName + " must be an object");
            for (const auto& [key, value] : ps->items()) {
                const PropertySetter* setter = nullptr;
                for (const auto& [pname, set] : type.properties)
                    if (pname == key) setter = &set;
                if (!setter) throw TemplateError(where + ": " + typeName + " has no property '" + key + "'");
                pending_.push_back({c, *setter, &value, scope, where + ", " + typeName + "." + key});
            }
        }
    }

    Engine& engine_;
    std::vector<std::string> stack_;
    std::vector<std::shared_ptr<const Json>> docs_;
    std::vector<Pending> pending_;

public:
    // The parsed files must outlive the pending values that point into them.
    std::vector<std::shared_ptr<const Json>>& docs() { return docs_; }
};

}  // namespace detail

Node* TemplateValue::node() const {
    if (json_.is_null()) return nullptr;
    if (!json_.is_object() || json_.size() != 1 || !json_.contains("ref") || !json_["ref"].is_string())
        throw TemplateError("expected a reference {\"ref\": \"path/below/the/template/root\"} or null");
    const std::string path = json_["ref"].get<std::string>();
    if (path == ".") return &scope_;
    Node* n = scope_.find(path);
    if (!n) throw TemplateError("the reference '" + path + "' names no node of the template");
    return n;
}

std::vector<TemplateValue> TemplateValue::list() const {
    if (!json_.is_array()) throw TemplateError("expected a list");
    std::vector<TemplateValue> out;
    for (const auto& item : json_) out.emplace_back(item, scope_);
    return out;
}

std::unique_ptr<Node> buildTemplate(const std::string& resourcePath, std::string& error) {
    detail::TemplateBuilder builder(Engine::current());
    try {
        auto root = builder.buildFile(resourcePath);
        builder.applyProperties();
        return root;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

Node* instantiate(const std::string& resourcePath, Node* parent) {
    std::string error;
    auto built = buildTemplate(resourcePath, error);
    if (!built) {
        engineLog(LogType::Error, "Could not instantiate '" + resourcePath + "': " + error);
        return nullptr;
    }
    return &detail::TemplateBuilder::attach(std::move(built), parent);
}

}  // namespace platform
