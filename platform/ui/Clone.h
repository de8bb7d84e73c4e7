#pragma once
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Node.h"

namespace platform::ui {

// Old-to-new pointers of one copy of a subtree. References that point outside the copied
// subtree stay as they were.
class CloneMap {
public:
    void add(const Object* from, Object* to) { map_[from] = to; }
    template <class T>
    T* map(T* p) const {
        if (!p) return nullptr;
        auto it = map_.find(static_cast<const Object*>(p));
        return it == map_.end() ? p : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

// A component that can be copied with its element. The copy gets the settings, not the
// listeners code connected at run time.
class Cloneable {
public:
    virtual ~Cloneable() = default;
    // Adds a copy of this component to `target` (which is inactive while the copy is built, so
    // nothing wakes before every reference is mapped).
    virtual Component& cloneOnto(Node& target) const = 0;
    // Points the copy's references at the copies of what they pointed at.
    virtual void remapClone(const CloneMap&) {}
};

// Copies an element with its subtree under `parent` (as its last child): names, activity,
// scale, tag, rectangle and every cloneable component; other components are left out. The
// copy wakes once it is complete. `map`, when given, receives the old-to-new pointers.
Node& cloneSubtree(const Node& source, Node* parent, CloneMap* map = nullptr);

}  // namespace platform::ui
