/*
 * Slides a panel in and out, and fits its bar and list below the status area when it wakes. Show
 * and hide store their callbacks and both go through TogglePanel, which checks the state, starts a
 * relative tween and leaves the rest to the tween's start and end callbacks. The state changes
 * when a slide is started and again when it ends, so a second request in between finds it already
 * moving. Code that runs later holds the panel through a weak pointer, because the panel can be
 * destroyed first.
 */
#include "host/SubPanel.h"

#include <cmath>
#include <utility>

#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Application.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"

namespace {

constexpr double kSlideSeconds = 0.5;

}  // namespace

void SubPanel::awake() { applySafeArea(); }

void SubPanel::onDestroy() {
    // A slide cut short must not run its end callbacks on a panel that is gone.
    _hideTweener.kill();
}

void SubPanel::applySafeArea() {
    const int y = platform::screen().safeAreaTop();
    if (y <= 0 || !OffSetBar) return;
    // A safe area of 44 gives a height of 44, while 88 gives 58; the reduction starts only above
    // 60.
    const float h = static_cast<float>(y > 60 ? y - 30 : y);
    OffSetBar->rectTransform().setSizeWithCurrentAnchors(1, h);
    if (NavigationBar) {
        platform::RectTransform& bar = NavigationBar->node().rectTransform();
        // Read before the bar is moved, so that it keeps its height and only its distance from the
        // top changes.
        const float barHeight = bar.height();
        bar.setInsetAndSizeFromParentEdge(platform::RectTransform::Edge::Top, h, barHeight);
        if (MainScrollRect) {
            platform::RectTransform& list = MainScrollRect->node().rectTransform();
            platform::Vec2 top = list.offsetMax();
            // Where the bar's bottom edge now is, in the list's own anchoring.
            platform::Node* parent = list.node().parent();
            const float parentHeight = parent ? parent->rectTransform().height() : 0.f;
            // offsetMax is measured from the upper anchor. With a parent 1000 high, h 44 and a bar
            // of 88, a list anchored at the top (1) gets -132, and one whose upper anchor is at
            // 0.5 gets 500 - 132 = 368; both put its top edge 132 below the parent's.
            top.y = parentHeight * (1.f - list.anchorMax().y) - (h + barHeight);
            list.setOffsetMax(top);
        }
    } else if (MainScrollRect) {
        platform::RectTransform& list = MainScrollRect->node().rectTransform();
        platform::Vec2 top = list.offsetMax();
        platform::Node* parent = list.node().parent();
        const float parentHeight = parent ? parent->rectTransform().height() : 0.f;
        // Without a bar the list starts directly below the offset strip, so only h is taken off.
        top.y = parentHeight * (1.f - list.anchorMax().y) - h;
        list.setOffsetMax(top);
    }
}

// ---- Spinner and toasts

void SubPanel::ShowLoading() { UnDestoryWrapper::ShowLoading(); }

void SubPanel::HideLoading() { UnDestoryWrapper::HideLoading(false); }

// Errors and successes are shown alike: both go through the virtual alert, so a panel that
// overrides alert changes these two as well.
void SubPanel::alertError(const std::string& msg, bool autoTime, int showTime) { alert(msg, autoTime, showTime); }

void SubPanel::alertSuccess(const std::string& msg, bool autoTime, int showTime) { alert(msg, autoTime, showTime); }

void SubPanel::alert(const std::string& msg, bool autoTime, int showTime) {
    VI_ASSERT_MAIN_THREAD();
    if (auto* scene = dynamic_cast<SceneBase*>(currentScene())) scene->alert(msg, autoTime, showTime);
}

platform::Component* SubPanel::currentScene() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    return host ? host->CurrentScene.get() : nullptr;
}

// ---- Slides

void SubPanel::ShowPanel(bool userAnimation, VeskCallBack::CallBackFunction showPrepare,
                         VeskCallBack::CallBackFunction showEnd) {
    VI_ASSERT_MAIN_THREAD();
    _showPrepare = std::move(showPrepare);
    _showEnd = std::move(showEnd);
    // This asks for the panel's own flag, not its parents': a panel that was switched off itself
    // takes the delayed path below.
    if (node().activeSelf()) {
        TogglePanel(true, userAnimation);
        return;
    }
    node().setActive(true);
    const platform::Weak<SubPanel> self(this);
    // After the frame in which it became active, so that its width is known.
    UiTool::RunMethodAsync(this, [self, userAnimation] {
        if (SubPanel* panel = self.get()) panel->TogglePanel(true, userAnimation);
    });
}

void SubPanel::HidePanel(bool userAnimation, VeskCallBack::CallBackFunction hidePrepare,
                         VeskCallBack::CallBackFunction hideEnded) {
    VI_ASSERT_MAIN_THREAD();
    _hidePrepare = std::move(hidePrepare);
    _hideEnded = std::move(hideEnded);
    TogglePanel(false, userAnimation);
}

void SubPanel::TogglePanel(bool isShow, bool userAnimation) {
    VI_ASSERT_MAIN_THREAD();
    temp = _moveToDir == MoveDir::Left ? 1 : -1;
    platform::Node& target = slidingNode();
    const float width = target.rectTransform().width();
    // A Left panel 750 wide rests hidden at -750: showing adds 750 and ends at 0, hiding subtracts
    // it again. For a Right panel the signs are reversed, from 750 to 0 and back.
    const float d = width * static_cast<float>(isShow ? temp : -temp);

    if (!userAnimation) {
        // An absolute place, so it is right whatever state the panel was in; a slide still
        // running would move it on from there, so it ends here.
        if (_hideTweener.active()) _hideTweener.kill();
        platform::Vec2 position = target.anchoredPosition();
        position.x = d;
        target.setAnchoredPosition(position);
        state_ = isShow ? State::Shown : State::Hidden;
        return;
    }

    // Slides are relative moves: a show of a panel that is not hidden, or a hide of one that is
    // not shown, would push it a second width away.
    if (isShow ? state_ != State::Hidden : state_ != State::Shown) return;
    // The end callback sets isComplete and the state before it calls _showEnd, so a hide requested
    // from there passes both checks even if the finished tween still counts as active.
    if (_hideTweener.active() && !isComplete) return;
    _hideTweener = platform::Tween();

    const float from = target.anchoredPosition().x;
    state_ = isShow ? State::Showing : State::Hiding;
    // Taken now because the slide ends in a later frame, when the action that asked for the hide
    // is no longer the current one. A show carries no run.
    hidingRun_ = isShow ? ActionRun() : ActionRun::current();
    const platform::Weak<SubPanel> self(this);
    _hideTweener = platform::tweenAnchoredX(target, from + d, kSlideSeconds);
    // The stored callbacks are looked up when they are due, not captured here, so those of the
    // latest ShowPanel or HidePanel call are the ones that run.
    _hideTweener
        .onStart([self, isShow] {
            SubPanel* panel = self.get();
            if (!panel) return;
            panel->isComplete = false;
            if (isShow) {
                panel->BringToFront();
                if (panel->_showPrepare) panel->_showPrepare();
            } else if (panel->_hidePrepare) {
                panel->_hidePrepare();
            }
        })
        .onComplete([self, isShow] {
            SubPanel* panel = self.get();
            if (!panel) return;
            panel->isComplete = true;
            if (isShow) {
                panel->state_ = State::Shown;
                if (panel->_showEnd) panel->_showEnd();
            } else {
                panel->state_ = State::Hidden;
                // Moving the run into a local empties the member but keeps the run until this
                // callback returns, after the panel has been deactivated. The scope makes it the
                // current run while _hideEnded executes.
                const ActionRun run = std::exchange(panel->hidingRun_, {});
                const ActionRun::Scope scope(run);
                // Runs while the panel is still active, so the callback can use the node before it
                // is switched off.
                if (panel->_hideEnded) panel->_hideEnded();
                panel->SendToBack();
                panel->node().setActive(false);
            }
        });
}

void SubPanel::BringToFront() { node().setAsLastSibling(); }

void SubPanel::SendToBack() { node().setAsFirstSibling(); }

// ---- Lists

void SubPanel::Relayout(MyScrollRect* targetScroll, platform::Node* parentTf,
                        VeskCallBack::CallBackFunction layoutCallback) {
    VI_ASSERT_MAIN_THREAD();
    // A null scroll view means the panel's own MainScrollRect.
    SceneBase::RelayoutList(this, targetScroll ? targetScroll : MainScrollRect, parentTf, std::move(layoutCallback));
}

bool SubPanel::isHide() const {
    // An inactive parent hides the panel too, whatever the panel's own flag says.
    if (!node().activeInHierarchy()) return true;
    const platform::Vec2 offset = slidingNode().rectTransform().offsetMin();
    // The squared distance is compared, so 1e-10 stands for an offset of 0.00001, which leaves
    // room for rounding after a slide. A panel still sliding in counts as hidden until it is
    // practically at its place.
    return offset.x * offset.x + offset.y * offset.y >= 1e-10f;
}

void SubPanel::_relayoutSub(platform::Node* tf) {
    VI_ASSERT_MAIN_THREAD();
    if (!tf) return;
    // The search starts at the children, so a layout group on tf itself is not rebuilt by this
    // loop.
    for (platform::Node* child : tf->children())
        for (auto* group : child->getComponentsInChildren<platform::ui::LinearLayoutGroup>())
            platform::ui::rebuildLayoutNow(group->node());
}

// ---- Registration

void SubPanel::RegisterComponents() {
    // Templates refer to these fields by the quoted names, so renaming a member must leave its
    // string alone. The direction is a property because its text has to be turned into the enum.
    platform::registerComponent<SubPanel>("SubPanel")
        .field("PanelRect", &SubPanel::PanelRect)
        .field("MainScrollRect", &SubPanel::MainScrollRect)
        .field("NavigationBar", &SubPanel::NavigationBar)
        .field("OffSetBar", &SubPanel::OffSetBar)
        .property("_moveToDir", [](SubPanel& panel, const platform::TemplateValue& v) {
            panel._moveToDir =
                platform::ui::readEnum<MoveDir>(v, {{"Left", MoveDir::Left}, {"Right", MoveDir::Right}});
        });
}
