#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace platform {

class Component;
class Engine;
class RectTransform;
namespace detail {
class TemplateBuilder;
}

struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vec3&) const = default;
};

// An element of the tree: a name, a parent, ordered children and components. Every node belongs
// either to the active scene or, once persistAcrossScenes() was called on its root, to the set
// that survives scene loads. Main thread only.
class Node final : public Object {
public:
    ~Node() override;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // --- tree
    Node* parent() const { return parent_; }
    Node& root();
    std::size_t childCount() const { return children_.size(); }
    Node* child(std::size_t index) const;
    // A copy, so a loop may re-parent or destroy children as it goes.
    std::vector<Node*> children() const;
    // The first direct child of that name.
    Node* findChild(std::string_view name) const;
    // A descendant by its path of child names below this node ("A/B/C"); nullptr when any
    // step is missing or the path is malformed (empty, leading or doubled "/").
    Node* find(std::string_view path) const;
    // This node's path from its root ("Canvas/List/Row1"); for messages and tests.
    std::string path() const;
    bool isDescendantOf(const Node& ancestor) const;

    // Order among the siblings; the last sibling is drawn on top.
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // Moves the node (with its subtree) under another parent, as its last child; nullptr makes
    // it a root of the active scene. Local scale and position are kept. A move under the node
    // itself or one of its descendants is refused (logged).
    void setParent(Node* parent);

    // --- visibility
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // Scale 0 on an axis hides a node while it stays active and laid out; that is distinct
    // from an inactive node, whose components do not run.
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 scale) { scale_ = scale; }
    // Position of the node's anchor point relative to its parent's; part of the node's rectangle
    // (platform/ui/RectTransform.h), which every node has.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);
    RectTransform& rectTransform() const { return *rect_; }

    // A free label that screens may write and read (rows mark their kind in it).
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    // --- components
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attachComponent(std::move(c));
        return ref;
    }
    std::vector<Component*> components() const;
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && componentAlive(c.get())) return t;
        return nullptr;
    }
    // On this node or the nearest ancestor that has one.
    template <class T>
    T* getComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->getComponent<T>()) return t;
        return nullptr;
    }
    // On this node and all below it, in tree order; nodes not active in the hierarchy are left
    // out unless includeInactive.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }

    // --- layout bookkeeping
    // Something layout reads changed on this node: the layout phase goes through it and the
    // path above it again (Placed: its rectangle's position or pivot, its children, a
    // component's layout values), also below it where the new size reaches (Sized: its
    // rectangle's size), or through its whole subtree (Whole: it was activated or moved, or
    // its canvas's scale changed).
    enum class LayoutChange { Placed, Sized, Whole };
    void markLayoutChanged(LayoutChange change = LayoutChange::Placed);
    // Stamps on one clock: the last change at or below the node, the last change of its own
    // size, the last change that asks for its whole subtree, and the clock when a layout pass
    // last went through it; `epoch` is kept on roots for the layout phase (platform/ui).
    struct LayoutStamps {
        std::uint64_t changed = 0;
        std::uint64_t sizeChanged = 0;
        std::uint64_t wholeChanged = 0;
        std::uint64_t laidOut = 0;
        std::uint64_t epoch = 0;
    };
    LayoutStamps& layoutStamps() const { return layout_; }
    static std::uint64_t layoutClock();

    // The live components without a copy of the list; `fn` must not add or remove any.
    template <class Fn>
    void forEachComponent(Fn&& fn) const {
        for (const auto& c : components_)
            if (componentAlive(c.get())) fn(c.get());
    }

    // --- life
    // Survives scene loads from now on. Only a root can be kept; on another node it is logged
    // and ignored.
    void persistAcrossScenes();
    bool persistent() const;
    // Destroys the node and its subtree at the end of the frame.
    void destroy();
    // Destroys it now: it leaves the tree and its components get their last callbacks at once.
    // The memory is freed at the end of the frame.
    void destroyNow();
    bool destroyQueued() const { return destroyQueued_; }

private:
    friend class Engine;
    friend class Component;
    friend class detail::TemplateBuilder;
    Node(Engine& engine, std::string name);

    static bool componentAlive(const Component* c);
    void attachComponent(std::unique_ptr<Component> c);
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && componentAlive(c.get())) out.push_back(t);
        for (const auto& ch : children_) ch->collect<T>(out, includeInactive);
    }
    std::vector<std::unique_ptr<Node>>& siblings();
    void activationChanged(bool nowActive);
    bool dying() const;

    Engine* engine_;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool persistent_ = false;  // on roots only
    bool destroyQueued_ = false;
    bool dying_ = false;
    // For the engine's step lists: something changed in this subtree since the last walk, and
    // that walk found no live component with a frame step in it.
    bool stepDirty_ = true;
    bool stepless_ = false;
    Vec3 scale_{1, 1, 1};
    std::unique_ptr<RectTransform> rect_;
    std::string tag_;
    mutable LayoutStamps layout_;
};

// A new empty node under parent (as its last child), or a root of the active scene.
Node& createNode(std::string name, Node* parent = nullptr);

}  // namespace platform
