// The tree: lookups by name and path, sibling order, re-parenting, activation and the callbacks
// it wakes, keeping roots across scenes, destruction.
#include "platform/Node.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Node::Node(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), rect_(std::make_unique<RectTransform>(*this)) {}

Vec2 Node::anchoredPosition() const { return rect_->anchoredPosition(); }
void Node::setAnchoredPosition(Vec2 position) { rect_->setAnchoredPosition(position); }

// Defaulted here rather than in the header, because destroying the unique_ptr members needs the
// full Component and RectTransform types.
Node::~Node() = default;

bool Node::componentAlive(const Component* c) { return c->alive() && !c->dying_; }

namespace {
// The layout clock: every change to what layout reads takes the next tick. Main thread only.
std::uint64_t g_layoutClock = 0;
}  // namespace

std::uint64_t Node::layoutClock() { return g_layoutClock; }

// One tick stamps the whole call. With the clock at 7, a Sized change sets sizeChanged to 8 on
// this node and changed to 8 on it and each ancestor, so a walk from the root can follow the fresh
// stamps down. Whole also counts as a size change.
void Node::markLayoutChanged(LayoutChange change) {
    const std::uint64_t now = ++g_layoutClock;
    if (change != LayoutChange::Placed) layout_.sizeChanged = now;
    if (change == LayoutChange::Whole) layout_.wholeChanged = now;
    for (Node* n = this; n; n = n->parent_) n->layout_.changed = now;
}

Node& Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

Node* Node::child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Takes one step per round: "A/B" looks up "A" among the children, cuts the path to "B", finds no
// further slash and returns that child. Only the first child of a given name is followed; there is
// no going back to try a namesake.
Node* Node::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* n = this;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        if (step.empty()) return nullptr;
        n = n->findChild(step);
        if (!n) return nullptr;
        if (slash == std::string_view::npos) return const_cast<Node*>(n);
        path.remove_prefix(slash + 1);
        // A trailing slash, as in "A/", leaves nothing after the cut and counts as malformed.
        if (path.empty()) return nullptr;
    }
}

std::string Node::path() const {
    std::string p = name_;
    for (const Node* n = parent_; n; n = n->parent_) p = n->name_ + "/" + p;
    return p;
}

bool Node::isDescendantOf(const Node& ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

// The list that owns this node. For a root the persistent_ flag picks it, so flag and list must
// change together.
std::vector<std::unique_ptr<Node>>& Node::siblings() {
    if (parent_) return parent_->children_;
    return engine_->rootList(persistent_);
}

int Node::siblingIndex() const {
    auto& list = const_cast<Node*>(this)->siblings();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The index is the final position, counted after the node is taken out. In A, B, C, D, moving B to
// 2 erases it first (A, C, D) and inserts it at 2: A, C, B, D. Values out of range are clamped to
// the ends.
void Node::setSiblingIndex(int index) {
    VI_ASSERT_MAIN_THREAD();
    auto& list = siblings();
    const int from = siblingIndex();
    if (from < 0) return;
    const int last = static_cast<int>(list.size()) - 1;
    const int to = std::clamp(index, 0, last);
    if (to == from) return;
    // Ownership is taken out before the erase; erasing the filled slot would delete the node.
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
    // The frame steps skip an inactive subtree, wherever it stands.
    if (activeInHierarchy()) engine_->stepListsChanged(this);
    markLayoutChanged();
}

void Node::setAsLastSibling() { setSiblingIndex(static_cast<int>(siblings().size()) - 1); }

void Node::setParent(Node* parent) {
    VI_ASSERT_MAIN_THREAD();
    if (parent == parent_) return;
    if (parent && (parent == this || parent->isDescendantOf(*this))) {
        engineLog(LogType::Error, "Cannot move '" + path() + "' under '" + parent->path() + "', which lies in its own subtree");
        return;
    }
    if (parent && parent->engine_ != engine_) return;
    // Read before the links change, to be compared with the state under the new parent.
    const bool wasActive = activeInHierarchy();
    auto& from = siblings();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    // The old parent is stamped separately, since the mark further down climbs through the new
    // parent only.
    if (parent_) parent_->markLayoutChanged();
    engine_->stepListsChanged(parent_);
    auto self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    // A kept root that gets a parent gives up its own flag; from then on persistent() answers for
    // the new root.
    persistent_ = false;
    markLayoutChanged(LayoutChange::Whole);
    if (parent) parent->children_.push_back(std::move(self));
    else engine_->rootList(false).push_back(std::move(self));
    engine_->stepListsChanged(this);
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) activationChanged(nowActive);
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::setActive(bool active) {
    VI_ASSERT_MAIN_THREAD();
    if (activeSelf_ == active || dying_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    engine_->stepListsChanged(this);
    markLayoutChanged(LayoutChange::Whole);
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so only the node's own flag changes. Its
    // components are woken later, when the ancestor's activation walks down to it.
    if (was != now) activationChanged(now);
}

void Node::activationChanged(bool nowActive) {
    // Copies: the callbacks may add components or children.
    std::vector<Component*> comps;
    for (const auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
        // Checked again for each component, because an earlier callback in this loop may have
        // destroyed it.
        if (!c->alive() || c->dying_) continue;
        if (nowActive) {
            c->activate();
        } else {
            c->refreshLive();
            c->stopAllRoutines();
        }
    }
    for (Node* ch : children()) {
        // A child switched off by its own flag was inactive before and stays so, hence its subtree
        // gets no callbacks.
        if (ch->activeSelf_ && ch->alive() && !ch->dying_) ch->activationChanged(nowActive);
    }
}

std::vector<Component*> Node::components() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (componentAlive(c.get())) out.push_back(c.get());
    return out;
}

// The owner is set and the component listed before activate() runs, so its callbacks can already
// reach the node and find the component there. On a dying node it is attached but not activated.
void Node::attachComponent(std::unique_ptr<Component> c) {
    VI_ASSERT_MAIN_THREAD();
    Component& ref = *c;
    ref.node_ = this;
    components_.push_back(std::move(c));
    engine_->stepListsChanged(this);
    if (!dying_) ref.activate();
}

bool Node::dying() const { return dying_; }

void Node::persistAcrossScenes() {
    VI_ASSERT_MAIN_THREAD();
    if (parent_) {
        engineLog(LogType::Warning, "Only a root can be kept across scene loads; '" + path() + "' is not one");
        return;
    }
    if (persistent_) return;
    auto& scene = engine_->rootList(false);
    auto it = std::find_if(scene.begin(), scene.end(), [this](const auto& p) { return p.get() == this; });
    if (it == scene.end()) return;
    auto self = std::move(*it);
    scene.erase(it);
    persistent_ = true;
    engine_->rootList(true).push_back(std::move(self));
    engine_->stepListsChanged(this);
}

// The flag is kept on roots only, so a node deep in the tree answers with its root's value.
bool Node::persistent() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->persistent_;
}

void Node::destroy() {
    VI_ASSERT_MAIN_THREAD();
    // The queued flag keeps a node from entering the engine's destroy queue twice.
    if (dying_ || destroyQueued_) return;
    destroyQueued_ = true;
    engine_->queueDestroy(*this);
}

void Node::destroyNow() {
    VI_ASSERT_MAIN_THREAD();
    // Only dying_ is tested, so a node already queued by destroy() can still be destroyed at once.
    if (dying_) return;
    engine_->destroyNodeNow(*this);
}

Node& createNode(std::string name, Node* parent) { return Engine::current().newNode(std::move(name), parent); }

}  // namespace platform
