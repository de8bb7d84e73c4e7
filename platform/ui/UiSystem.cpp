// The canvas UI of one engine: its frame hooks, the drawing order over every canvas, and the hit
// test that walks it.
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/MainThread.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMetrics.h"

namespace platform::ui {

// Every frame runs through the hooks connected here: injected input is played, stale trees are
// laid out, and the overlay is reset before drawing and closed after its pass. Drawing order and
// hit testing share one path: rootCanvases gives the live root canvases sorted, drawList flattens
// their trees, and raycast and raycastAll read that list from its end. The list is built anew on
// each call, so a hit test sees the tree as it stands at that moment. What lasts between frames is
// the layout epoch and the weak list of scroll views.
UiSystem::UiSystem(Engine& engine)
    : engine_(engine),
      input_(std::make_unique<Input>(*this)),
      events_(std::make_unique<EventSystem>(*this)),
      overlay_(std::make_unique<Overlay>(*this)) {
    // The lambdas capture this, so the connections are held in hooks_, which is declared after
    // input_ and overlay_ and is therefore destroyed before them.
    hooks_.emplace_back(engine.phaseHook(FramePhase::Input).connect([this] { input_->runInputPhase(); }));
    hooks_.emplace_back(engine.phaseHook(FramePhase::Layout).connect([this] { layoutPhase(); }));
    hooks_.emplace_back(engine.phaseHook(FramePhase::Draw).connect([this] { overlay_->beginFrame(); }));
    hooks_.emplace_back(engine.phaseHook(FramePhase::ImmediatePass).connect([this] { overlay_->endPass(); }));
    // A tap injected before "run until idle" must still be played.
    engine.addBusyCheck([this] { return input_->pending(); });
}

// Defined here because the unique_ptr members need the complete types, which the header only
// forward-declares.
UiSystem::~UiSystem() = default;

void UiSystem::layoutPhase() {
    const std::uint64_t metric = textMeasurerGeneration();
    // The stored size starts at -1 by -1, so the first pass opens epoch 1. A later change from
    // 800x600 to 1024x600 makes it 2, and roots stamped 1 are laid out whole once.
    if (screen().width() != screenWidth_ || screen().height() != screenHeight_ || metric != metric_) {
        screenWidth_ = screen().width();
        screenHeight_ = screen().height();
        metric_ = metric;
        ++epoch_;
    }
    for (Node* root : engine_.roots()) {
        if (!root->alive() || !root->activeSelf()) continue;
        // Compared before the stamp is written; the other way round it would be false every time.
        // Inactive roots are skipped unstamped, so they catch up once they are active again.
        const bool everything = root->layoutStamps().epoch != epoch_;
        root->layoutStamps().epoch = epoch_;
        layoutChangedParts(*root, everything);
    }
    const double dt = engine_.time().delta();
    std::erase_if(scrollViews_, [](const Weak<ScrollView>& w) { return !w.get(); });
    // Walks a copy, so a view added or removed while another settles cannot invalidate the loop;
    // the weak references turn null for views destroyed meanwhile.
    const auto views = scrollViews_;
    for (const auto& w : views)
        if (ScrollView* v = w.get(); v && v->activeAndEnabled()) v->settle(dt);
}

void UiSystem::addScrollView(ScrollView& view) {
    // A second registration is ignored, so a view settles once a frame.
    for (const auto& w : scrollViews_)
        if (w.get() == &view) return;
    scrollViews_.emplace_back(&view);
}

void UiSystem::removeScrollView(ScrollView& view) {
    std::erase_if(scrollViews_, [&](const Weak<ScrollView>& w) { return !w.get() || w.get() == &view; });
}

std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<Canvas*> out;
    for (Node* root : engine_.roots()) {
        if (!root->alive()) continue;
        // Nested canvases are left out because collect reaches them through their root; listing
        // them too would draw their graphics twice.
        for (Canvas* c : root->getComponentsInChildren<Canvas>())
            if (c->activeAndEnabled() && c->isRootCanvas()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

namespace {

// Order and clip are passed by value, so what a node changes holds for its own subtree and not for
// its siblings. A node's graphics go in before its children's, which puts them underneath.
void collect(Node& n, int order, bool clipped, Rect clip, std::vector<DrawItem>& out) {
    if (!n.alive() || !n.activeSelf()) return;
    if (auto* c = n.getComponent<Canvas>(); c && c->activeAndEnabled() && c->overrideSorting() && !c->isRootCanvas())
        order = c->sortingOrder();
    for (Component* comp : n.components()) {
        // The node's own graphics are added before its mask is applied, so a mask clips what is
        // below it but not itself.
        auto* g = dynamic_cast<Graphic*>(comp);
        if (g && g->activeAndEnabled()) out.push_back({g, order, clipped, clip});
    }
    if (auto* m = n.getComponent<Mask>(); m && m->activeAndEnabled()) {
        const Rect r = n.rectTransform().screenRect();
        // Nested masks narrow each other: a clip spanning x 0 to 100 and a mask spanning 50 to 200
        // leave 50 to 100.
        clip = clipped ? clip.intersect(r) : r;
        clipped = true;
    }
    for (std::size_t i = 0; i < n.childCount(); ++i) collect(*n.child(i), order, clipped, clip, out);
}

}  // namespace

std::vector<DrawItem> UiSystem::drawList() const {
    VI_ASSERT_MAIN_THREAD();
    std::vector<DrawItem> out;
    for (Canvas* c : rootCanvases()) collect(c->node(), c->sortingOrder(), false, {}, out);
    // Lets an overriding nested canvas leave its parent's place: with roots at 0 and 5, one at 10
    // inside the first ends up after the second. The sort must be stable to keep tree order among
    // equals.
    std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) { return a.sortingOrder < b.sortingOrder; });
    return out;
}

std::vector<Node*> UiSystem::raycastAll(Vec2 p) const {
    std::vector<Node*> out;
    const auto items = drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget() || (it->clipped && !it->clip.contains(p)) || !g->hitTest(p)) continue;
        Node* n = &g->node();
        // A node with several graphics under the point is listed once, at the place of its topmost
        // one.
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

// Applies the same conditions as raycastAll but stops at the first hit. Change both together, or
// this node may no longer be the first of that list.
Node* UiSystem::raycast(Vec2 p) const {
    const auto items = drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (g->raycastTarget() && (!it->clipped || it->clip.contains(p)) && g->hitTest(p)) return &g->node();
    }
    return nullptr;
}

Input& input() {
    VI_ASSERT_MAIN_THREAD();
    return UiSystem::current().input();
}
EventSystem& eventSystem() {
    VI_ASSERT_MAIN_THREAD();
    return UiSystem::current().events();
}
Overlay& overlay() {
    VI_ASSERT_MAIN_THREAD();
    return UiSystem::current().overlay();
}

}  // namespace platform::ui
