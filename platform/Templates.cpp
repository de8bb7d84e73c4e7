// Building trees from view templates: the component registry, the properties a template sets,
// references resolved once the tree is built.
#include "platform/Templates.h"

#include <algorithm>
#include <map>
#include <set>

#include <boost/json.hpp>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {
using Json = boost::json::value;

// A number as F, whichever of its three kinds the parser stored.
template <class F>
F toFloat(const Json& j) {
    // The parser stores 3 as int64, 3.0 as double and a whole number above the int64 range as
    // uint64. The caller must have checked that the value is a number, because get_double() must
    // not be used on another kind.
    if (j.is_int64()) return static_cast<F>(j.get_int64());
    if (j.is_uint64()) return static_cast<F>(j.get_uint64());
    return static_cast<F>(j.get_double());
}

std::string toString(const Json& j) {
    const boost::json::string& s = j.get_string();
    return std::string(s.data(), s.size());
}

// True only for a list of exactly n numbers, so callers may index the items and pass them to
// toFloat() without further checks.
bool isVec(const Json& j, std::size_t n) {
    if (!j.is_array() || j.get_array().size() != n) return false;
    for (const Json& item : j.get_array())
        if (!item.is_number()) return false;
    return true;
}

std::map<std::string, std::unique_ptr<detail::ComponentType>>& registry() {
    static std::map<std::string, std::unique_ptr<detail::ComponentType>> types;
    return types;
}
}  // namespace

namespace detail {

ComponentType& registerType(std::string name, std::function<std::unique_ptr<Component>()> make) {
    VI_ASSERT_MAIN_THREAD();
    // Registering a name again reuses the same ComponentType object, so references handed out
    // earlier stay valid and show the new maker. Its property list starts empty again and has to
    // be filled anew through the returned reference.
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
    // One builder serves one build: the open files, the parsed documents and the pending
    // properties all gather in it across nested templates. Call buildFile() first and
    // applyProperties() after it, while the returned tree is still alive, because the pending
    // entries point at its components and nodes.
    explicit TemplateBuilder(Engine& engine) : engine_(engine) {}

    std::unique_ptr<Node> buildFile(const std::string& path) {
        // The stack holds only the files being built at this moment. A including B including A is
        // refused, while A including B twice side by side is fine, since B is popped after its
        // first use.
        if (std::find(stack_.begin(), stack_.end(), path) != stack_.end())
            throw TemplateError("template '" + path + "' includes itself");
        std::string error;
        auto doc = templateDocument(path, error);
        if (!doc) throw TemplateError(error);
        docs_.push_back(doc);
        stack_.push_back(path);
        if (!doc->is_object()) throw TemplateError("template '" + path + "': the file must hold one node object");
        // A null scope makes the root of this file the scope of its own references, also when the
        // file is nested in another template.
        auto root = buildNode(*doc, nullptr, path);
        stack_.pop_back();
        return root;
    }

    static Node& attach(std::unique_ptr<Node> built, Node* parent) {
        return Engine::current().adopt(std::move(built), parent);
    }

    // Runs the setters in the order buildNode() met them: a node's own components first, then its
    // children, depth first. The first setter that throws ends the run, and its message gets the
    // file, node, component type and property put in front.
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
        // Refers to the setter inside the registered ComponentType, so that type must not be
        // registered again between building the tree and applyProperties().
        const PropertySetter& setter;
        const Json* value;
        Node* scope;
        std::string where;
    };

    using KeySet = std::set<std::string, std::less<>>;

    static KeySet withRectKeys(KeySet keys) {
        keys.insert({"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition", "offsetMin", "offsetMax",
                     "rotation"});
        return keys;
    }

    // Unknown keys are errors, so a misspelt key cannot pass unnoticed. The key "comment" is on
    // the allowed lists but is not read anywhere here, which leaves room for notes in a template.
    static void checkKeys(const boost::json::object& j, const KeySet& allowed, const std::string& where) {
        for (const auto& member : j)
            if (!allowed.count(member.key())) throw TemplateError(where + ": unknown key \"" + std::string(member.key()) + "\"");
    }

    static Vec3 readVec3(const Json& j, const std::string& where) {
        if (!isVec(j, 3)) throw TemplateError(where + ": \"scale\" must be [x, y, z]");
        const auto& a = j.get_array();
        return {toFloat<float>(a[0]), toFloat<float>(a[1]), toFloat<float>(a[2])};
    }
    static Vec2 readVec2(const Json& j, const std::string& where, const char* key) {
        if (!isVec(j, 2)) throw TemplateError(where + ": \"" + key + "\" must be [x, y]");
        const auto& a = j.get_array();
        return {toFloat<float>(a[0]), toFloat<float>(a[1])};
    }

    // A key that is absent leaves the node's value alone. This matters for a nested template,
    // whose root comes through here twice: first with the values of its own file, then with those
    // of the entry that includes it. If the file sets a scale and a tag and the entry only a tag,
    // the scale of the file remains.
    void applyNodeBasics(Node& node, const boost::json::object& j, const std::string& where) {
        if (const Json* v = j.if_contains("active")) {
            if (!v->is_bool()) throw TemplateError(where + ": \"active\" must be true or false");
            node.activeSelf_ = v->get_bool();
        }
        if (const Json* v = j.if_contains("scale")) node.scale_ = readVec3(*v, where);
        if (const Json* v = j.if_contains("tag")) {
            if (!v->is_string()) throw TemplateError(where + ": \"tag\" must be a text");
            node.tag_ = toString(*v);
        }
        // The rectangle, in this order, so that edge offsets apply to the anchors, pivot and
        // size given beside them.
        RectTransform& rect = node.rectTransform();
        auto vec = [&](const char* key, void (RectTransform::*set)(Vec2)) {
            if (const Json* v = j.if_contains(key)) (rect.*set)(readVec2(*v, where, key));
        };
        vec("anchorMin", &RectTransform::setAnchorMin);
        vec("anchorMax", &RectTransform::setAnchorMax);
        vec("pivot", &RectTransform::setPivot);
        vec("sizeDelta", &RectTransform::setSizeDelta);
        vec("anchoredPosition", &RectTransform::setAnchoredPosition);
        vec("offsetMin", &RectTransform::setOffsetMin);
        vec("offsetMax", &RectTransform::setOffsetMax);
        if (const Json* v = j.if_contains("rotation")) {
            if (!v->is_number()) throw TemplateError(where + ": \"rotation\" must be a number of degrees");
            rect.setRotation(toFloat<float>(*v));
        }
    }

    // Builds the node, its components and then its children by recursion, and returns it without a
    // parent; the caller links it. Any error throws, and the part built so far is destroyed with
    // the unique_ptr that owns it.
    std::unique_ptr<Node> buildNode(const Json& json, Node* scope, const std::string& file) {
        if (!json.is_object()) throw TemplateError("template '" + file + "': a node must be an object");
        const boost::json::object& j = json.get_object();
        const Json* nameValue = j.if_contains("name");
        if (!nameValue || !nameValue->is_string() || nameValue->get_string().empty())
            throw TemplateError("template '" + file + "': every node needs a non-empty \"name\"");
        const std::string name = toString(*nameValue);
        // The "/.../" stands for the levels in between: a node gets its parent only after
        // buildNode() has returned it, so its full path is not known yet.
        const std::string where =
            "template '" + file + "', node '" + (scope ? scope->path() + "/.../" : std::string()) + name + "'";

        if (const Json* t = j.if_contains("template")) {
            // A nested template: its root takes this entry's place; the entry may rename it and
            // set its activity, scale, tag and rectangle, nothing else.
            checkKeys(j, withRectKeys({"name", "template", "active", "scale", "tag", "comment"}), where);
            if (!t->is_string()) throw TemplateError(where + ": \"template\" must be a resource path");
            auto nested = buildFile(toString(*t));
            // The new name is set after the nested file is built, so errors from inside that file,
            // including those of its pending properties, still show the root's own name.
            nested->name_ = name;
            applyNodeBasics(*nested, j, where);
            return nested;
        }

        checkKeys(j, withRectKeys({"name", "active", "scale", "tag", "components", "children", "comment"}), where);
        auto node = engine_.makeDetached(name);
        Node* self = node.get();
        // The root has no scope passed in and becomes the scope itself; every node below it in the
        // same file shares that scope.
        Node* scopeRoot = scope ? scope : self;
        applyNodeBasics(*node, j, where);

        if (const Json* cs = j.if_contains("components")) {
            if (!cs->is_array()) throw TemplateError(where + ": \"components\" must be a list");
            for (const Json& cj : cs->get_array()) buildComponent(*self, cj, scopeRoot, where);
        }
        if (const Json* ch = j.if_contains("children")) {
            if (!ch->is_array()) throw TemplateError(where + ": \"children\" must be a list");
            for (const Json& childJson : ch->get_array()) {
                auto child = buildNode(childJson, scopeRoot, file);
                // The raw pointer stays right when the node is returned, because moving a
                // unique_ptr does not move the node it owns.
                child->parent_ = self;
                self->children_.push_back(std::move(child));
            }
        }
        return node;
    }

    // Creates the component and attaches it to its node at once, but only checks and queues its
    // properties. An unknown type or property name is therefore reported during the build, a value
    // of the wrong kind only when applyProperties() runs the setter.
    void buildComponent(Node& node, const Json& json, Node* scope, const std::string& where) {
        if (!json.is_object()) throw TemplateError(where + ": a component must be an object");
        const boost::json::object& cj = json.get_object();
        checkKeys(cj, {"type", "enabled", "properties", "comment"}, where);
        const Json* typeValue = cj.if_contains("type");
        if (!typeValue || !typeValue->is_string()) throw TemplateError(where + ": a component needs a \"type\"");
        const std::string typeName = toString(*typeValue);
        auto found = registry().find(typeName);
        if (found == registry().end()) throw TemplateError(where + ": unknown component type '" + typeName + "'");
        const ComponentType& type = *found->second;
        auto component = type.make();
        Component* c = component.get();
        // Set before any setter can run, so a setter may rely on the component having its node.
        c->node_ = &node;
        if (const Json* e = cj.if_contains("enabled")) {
            if (!e->is_bool()) throw TemplateError(where + ": \"enabled\" must be true or false");
            c->enabled_ = e->get_bool();
        }
        node.components_.push_back(std::move(component));
        if (const Json* ps = cj.if_contains("properties")) {
            if (!ps->is_object()) throw TemplateError(where + ": \"properties\" of " + typeName + " must be an object");
            // In file order: one property may limit the next (CharacterLimit before Text).
            for (const auto& member : ps->get_object()) {
                const std::string key(member.key());
                const Json& value = member.value();
                const PropertySetter* setter = nullptr;
                // The search does not stop at a match, so if a type lists a name twice, the later
                // setter is used.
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

bool TemplateValue::isNull() const { return json_->is_null(); }
bool TemplateValue::isBool() const { return json_->is_bool(); }
bool TemplateValue::isWholeNumber() const { return json_->is_int64() || json_->is_uint64(); }
bool TemplateValue::isNumber() const { return json_->is_number(); }
bool TemplateValue::isText() const { return json_->is_string(); }
bool TemplateValue::isList() const { return json_->is_array(); }
bool TemplateValue::isObject() const { return json_->is_object(); }

bool TemplateValue::boolean() const {
    if (!json_->is_bool()) throw TemplateError("expected true or false");
    return json_->get_bool();
}

// Goes by how the number was stored, not by its value: 3 is accepted, but 3.0 is stored as a
// double and throws.
std::int64_t TemplateValue::wholeNumber() const {
    if (json_->is_int64()) return json_->get_int64();
    // Above the int64 range: the caller's cast keeps the low bits, as a cast of the unsigned
    // value itself would.
    if (json_->is_uint64()) return static_cast<std::int64_t>(json_->get_uint64());
    throw TemplateError("expected a whole number");
}

double TemplateValue::number() const {
    if (!json_->is_number()) throw TemplateError("expected a number");
    return toFloat<double>(*json_);
}

std::string TemplateValue::text() const {
    if (!json_->is_string()) throw TemplateError("expected a text");
    return toString(*json_);
}

Vec2 TemplateValue::vec2() const {
    if (!isVec(*json_, 2)) throw TemplateError("expected [x, y]");
    const auto& a = json_->get_array();
    return {toFloat<float>(a[0]), toFloat<float>(a[1])};
}

Vec3 TemplateValue::vec3() const {
    if (!isVec(*json_, 3)) throw TemplateError("expected [x, y, z]");
    const auto& a = json_->get_array();
    return {toFloat<float>(a[0]), toFloat<float>(a[1]), toFloat<float>(a[2])};
}

// Must run after the whole tree is linked, since it searches from the template's root; that is why
// properties are applied last. Null gives a null pointer, "." gives the root itself, and a path
// that finds nothing throws instead of giving null.
Node* TemplateValue::node() const {
    if (json_->is_null()) return nullptr;
    const boost::json::object* object = json_->if_object();
    // The object must hold "ref" and nothing else; an extra key beside it makes the reference
    // invalid.
    const Json* ref = object && object->size() == 1 ? object->if_contains("ref") : nullptr;
    if (!ref || !ref->is_string())
        throw TemplateError("expected a reference {\"ref\": \"path/below/the/template/root\"} or null");
    const std::string path = toString(*ref);
    if (path == ".") return scope_;
    Node* n = scope_->find(path);
    if (!n) throw TemplateError("the reference '" + path + "' names no node of the template");
    return n;
}

std::vector<TemplateValue> TemplateValue::list() const {
    if (!json_->is_array()) throw TemplateError("expected a list");
    std::vector<TemplateValue> out;
    out.reserve(json_->get_array().size());
    // Items keep the scope of the list, so references inside them resolve from the same template
    // root.
    for (const Json& item : json_->get_array()) out.emplace_back(item, *scope_);
    return out;
}

// Gives the pairs in file order, each value with the scope of this object.
std::vector<std::pair<std::string, TemplateValue>> TemplateValue::members() const {
    if (!json_->is_object()) throw TemplateError("expected an object");
    std::vector<std::pair<std::string, TemplateValue>> out;
    out.reserve(json_->get_object().size());
    for (const auto& member : json_->get_object())
        out.emplace_back(std::string(member.key()), TemplateValue(member.value(), *scope_));
    return out;
}

// Gives a finished but still detached tree, or null with the reason in error. When a setter
// throws, the tree already built is destroyed on the way out. On success error is left as it was,
// so test the returned pointer and not the text.
std::unique_ptr<Node> buildTemplate(const std::string& resourcePath, std::string& error) {
    VI_ASSERT_MAIN_THREAD();
    // Lives until the properties are applied, because it owns the parsed files they are read from.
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
    VI_ASSERT_MAIN_THREAD();
    std::string error;
    auto built = buildTemplate(resourcePath, error);
    if (!built) {
        engineLog(LogType::Error, "Could not instantiate '" + resourcePath + "': " + error);
        return nullptr;
    }
    // The tree joins the engine only now, with all its properties set; a failed build adds nothing
    // to the parent.
    return &detail::TemplateBuilder::attach(std::move(built), parent);
}

}  // namespace platform
