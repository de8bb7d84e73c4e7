// Copying a subtree with its components, then pointing the copy's references at the copied
// nodes instead of the originals.
#include "platform/ui/Clone.h"

#include "platform/ui/RectTransform.h"

namespace platform::ui {
namespace {

// Fills `to` from `from`, depth first, recording each node and copied component in `map`. The name
// and activity are set by the caller, which creates the node.
void copyInto(const Node& from, Node& to, CloneMap& map, std::vector<Component*>& made) {
    map.add(&from, &to);
    to.setLocalScale(from.localScale());
    to.setTag(from.tag());
    const RectTransform& a = from.rectTransform();
    RectTransform& b = to.rectTransform();
    b.setAnchors(a.anchorMin(), a.anchorMax());
    b.setPivot(a.pivot());
    b.setSizeDelta(a.sizeDelta());
    b.setAnchoredPosition(a.anchoredPosition());
    b.setRotation(a.rotation());
    for (Component* c : from.components()) {
        const auto* cloneable = dynamic_cast<const Cloneable*>(c);
        if (!cloneable) continue;
        Component& copy = cloneable->cloneOnto(to);
        // The enabled flag is copied here for every component, so cloneOnto() need not do it.
        copy.setEnabled(c->enabled());
        map.add(c, &copy);
        made.push_back(&copy);
    }
    for (std::size_t i = 0; i < from.childCount(); ++i) {
        const Node& child = *from.child(i);
        Node& copy = createNode(child.name(), &to);
        copy.setActive(child.activeSelf());
        copyInto(child, copy, map, made);
    }
}

}  // namespace

Node& cloneSubtree(const Node& source, Node* parent, CloneMap* out) {
    Node& root = createNode(source.name(), parent);
    // Held inactive until the end, so that no component wakes with references still pointing into
    // the source.
    root.setActive(false);
    CloneMap local;
    CloneMap& map = out ? *out : local;
    std::vector<Component*> made;
    copyInto(source, root, map, made);
    // A separate pass, because a component may refer to a node or component that is copied after
    // it; only now is the map complete.
    for (Component* c : made) dynamic_cast<Cloneable*>(c)->remapClone(map);
    root.setActive(source.activeSelf());
    return root;
}

}  // namespace platform::ui
