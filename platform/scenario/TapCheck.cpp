// The check that every element taking taps on the current screen can be tapped where it shows.
#include "platform/scenario/TapCheck.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"

namespace platform::scenario {

namespace {

bool takesTaps(Node& n) {
    // A widget whose own picture is kept from the hit test is worked by code, not by taps (a
    // list opened from a button beside it).
    if (auto* g = n.getComponent<ui::Graphic>(); g && !g->raycastTarget()) return false;
    if (auto* s = n.getComponent<ui::Selectable>(); s && s->isInteractable()) return true;
    // A trigger for drags only (a list forwarding them to its scroll view) takes no taps.
    auto* t = n.getComponent<ui::EventTrigger>();
    return t && t->activeAndEnabled() && t->has(ui::EventKind::Click);
}

// What shows of the element: its rectangle within the screen and the masks above it.
ui::Rect shownPart(Node& n, const ui::Rect& screenRect) {
    ui::Rect r = n.rectTransform().screenRect().intersect(screenRect);
    for (Node* up = n.parent(); up; up = up->parent())
        if (auto* m = up->getComponent<ui::Mask>(); m && m->activeAndEnabled())
            r = r.intersect(up->rectTransform().screenRect());
    return r;
}

// A node over the whole screen: a dialog's background, a panel, a list's blocker.
bool coversScreen(Node& n, const ui::Rect& screen) {
    const ui::Rect r = n.rectTransform().screenRect();
    constexpr float slack = 1;
    return r.x <= screen.x + slack && r.y <= screen.y + slack && r.xMax() >= screen.xMax() - slack &&
           r.yMax() >= screen.yMax() - slack;
}

// Whether the hit belongs to a layer in front of the target: on the way from the hit up to
// what the two share, some node covers the whole screen.
bool inLayerInFront(Node& hit, Node& target, const ui::Rect& screen) {
    for (Node* n = &hit; n; n = n->parent()) {
        if (&target == n || target.isDescendantOf(*n)) return false;
        if (coversScreen(*n, screen)) return true;
    }
    return true;  // another root: another canvas drawn in front
}

void collectTargets(Node& n, std::vector<Node*>& out) {
    if (!n.alive() || !n.activeSelf()) return;
    if (ui::isVisible(n) && takesTaps(n)) out.push_back(&n);
    for (std::size_t i = 0; i < n.childCount(); ++i) collectTargets(*n.child(i), out);
}

}  // namespace

std::vector<std::string> blockedTapTargets() {
    VI_ASSERT_MAIN_THREAD();
    ui::UiSystem& ui = ui::UiSystem::current();
    const float width = static_cast<float>(screen().width());
    const float height = static_cast<float>(screen().height());
    const ui::Rect whole{0, 0, width, height};
    // The overlay's rectangles are top down; the screen's are bottom up.
    std::vector<std::pair<ui::Rect, std::string>> overlays;
    for (const ui::OverlayCommand& c : ui.overlay().commands())
        overlays.push_back({{c.rect.x, height - c.rect.y - c.rect.height, c.rect.width, c.rect.height}, c.shownText()});

    std::vector<Node*> targets;
    for (Node* root : Engine::current().roots()) collectTargets(*root, targets);
    std::vector<std::string> faults;
    for (Node* target : targets) {
        // A blocker over the whole screen takes taps to keep them from what is behind it.
        if (coversScreen(*target, whole)) continue;
        const ui::Rect shown = shownPart(*target, whole);
        if (shown.width < 1 || shown.height < 1) continue;
        // Points over what shows, inset from its edges.
        std::vector<Vec2> points;
        for (float fy : {0.15f, 0.5f, 0.85f})
            for (float fx : {0.1f, 0.5f, 0.9f}) points.push_back({shown.x + shown.width * fx, shown.y + shown.height * fy});
        Node* coveredBy = nullptr;
        Vec2 coveredAt{};
        bool reachable = false;
        for (const Vec2& p : points) {
            Node* hit = ui.raycast(p);
            if (hit && (hit == target || hit->isDescendantOf(*target))) {
                reachable = true;
                continue;
            }
            if (!hit || inLayerInFront(*hit, *target, whole)) continue;
            reachable = true;
            if (!coveredBy) coveredBy = hit, coveredAt = p;
        }
        if (!reachable) continue;  // behind a dialog or panel in front
        for (const auto& [rect, text] : overlays) {
            const ui::Rect under = rect.intersect(shown);
            if (under.width >= 1 && under.height >= 1) {
                faults.push_back("'" + target->path() + "' lies under the overlay's \"" + text + "\"");
                break;
            }
        }
        if (coveredBy)
            faults.push_back("'" + target->path() + "' lies under '" + coveredBy->path() + "' at (" +
                             std::to_string(std::lround(coveredAt.x)) + ", " + std::to_string(std::lround(coveredAt.y)) + ")");
    }
    return faults;
}

}  // namespace platform::scenario
