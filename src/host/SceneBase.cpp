// The scene base: start-up, navigation hooks, the services for the screens' handlers.
#include "host/SceneBase.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/SchemaPatch.h"
#include "host/CellManager.h"
#include "host/SceneManagerTool.h"
#include "host/SubPanel.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "platform/Application.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/ui/Graphic.h"

namespace {

// Safe-area offsets beyond 60 pixels leave 30 of them to the title bar's own top padding.
float offsetForSafeArea(int y) { return static_cast<float>(y > 60 ? y - 30 : y); }

// The distance that puts a rectangle's top edge `below` units under its parent's top.
void placeTopEdge(platform::RectTransform& rect, float below) {
    // The top edge lies at parentHeight x anchorMax.y + offsetMax.y, and it should lie at
    // parentHeight - below; solving for the offset gives the line further down. With a parent 1000
    // high, an anchor of 0.5 and 120 below, the offset is 500 - 120 = 380, which puts the edge at
    // 500 + 380 = 880. Without a parent the height counts as 0 and the offset is simply -below.
    platform::Node* parent = rect.node().parent();
    const float parentHeight = parent ? parent->rectTransform().height() : 0.f;
    // Read first and changed only in y, so the right edge stays where the layout put it.
    platform::Vec2 offsetMax = rect.offsetMax();
    offsetMax.y = parentHeight * (1.f - rect.anchorMax().y) - below;
    rect.setOffsetMax(offsetMax);
}

}  // namespace

// Starts with an empty record, so that code touching SceneData before awake() finds an object and
// no null pointer.
SceneBase::SceneBase() : SceneData(std::make_shared<::SceneData>()) {}

// ---- Start-up

void SceneBase::awake() {
    // A canvas or scaler set by the layout wins; the scene's own node is only the fallback.
    if (!Root) Root = node().getComponent<platform::ui::Canvas>();
    if (!RootScaler) RootScaler = node().getComponent<platform::ui::CanvasScaler>();

    // The host is made by the first scene that wakes and finds none. Later scenes find the pointer
    // set and skip Init.
    if (!QorVar::unDestoryWrapper) {
        UnDestoryWrapper* created = UnDestoryWrapper::Instance();
        QorVar::unDestoryWrapper = created;
        if (created) FileTool::FileLog([created] { created->Init(); }, "unDestoryWrapper.Init", SceneName);
    }
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // Set before the screen's InitEnd can run, because alert() picks its canvas through
    // CurrentScene.
    if (host) host->CurrentScene = this;

    // Zero means "leave the scalers alone", so on other platforms they keep the value they already
    // have.
    float pixelsPerUnit = 0;
    switch (platform::runtimePlatform()) {
        case platform::RuntimePlatform::Android: pixelsPerUnit = 100; break;
        case platform::RuntimePlatform::IPhone: pixelsPerUnit = 50; break;
        case platform::RuntimePlatform::Other: break;
    }
    if (pixelsPerUnit > 0) {
        if (RootScaler) RootScaler->setReferencePixelsPerUnit(pixelsPerUnit);
        if (host && host->RootScaler) host->RootScaler->setReferencePixelsPerUnit(pixelsPerUnit);
    }

    CellManager::RefreshSceneManager();

    if (NavigationBar) {
        if (!SceneTitle.empty()) NavigationBar->SetTitle(SceneTitle);
        // The bar keeps this callback, so it holds the scene weakly. A false from beforExit() ends
        // the tap here with no navigation. An accepted tap goes back at once, without the 2-second
        // wait of the member BackPreScence().
        const platform::Weak<SceneBase> self(this);
        NavigationBar->Backed = [self] {
            SceneBase* scene = self.get();
            if (scene && scene->beforExit()) SceneManagerTool::BackPreScence();
        };
        // Must stay inside this branch: applySafeArea() uses NavigationBar without testing it.
        applySafeArea();
    }

    // Replaces the constructor's empty record before InitEnd runs, so the screen can read its
    // navigation data there.
    SceneData = SceneManagerTool::GetNavigateDatas(SceneName);

    if (!host) {
        // No host could be made (its template failed, or the app is quitting): nothing is
        // copied, and the screen still starts.
        FileTool::FileLog([this] { InitEnd(); }, "InitEnd", SceneName);
        initEndRan_ = true;
        return;
    }
    const platform::Weak<SceneBase> self(this);
    host->CopyLocalData([self] {
        // The copy may end frames later, after the scene was left: then there is nobody to start.
        if (SceneBase* scene = self.get()) {
            FileTool::FileLog([scene] { scene->InitEnd(); }, "InitEnd", scene->SceneName);
            // InitEnd may have left the scene; the object lives to the end of the frame.
            if (SceneBase* still = self.get()) still->initEndRan_ = true;
        }
    });
}

// Moves three things down in turn: the spacer grows to h, the title bar starts at h, and the main
// list starts under the bar. With a safe area of 100 and a bar 88 high, h is 100 - 30 = 70 and the
// list begins at 70 + 88 = 158. An area of 60 still gives 60, but 61 gives 31. Without a spacer
// nothing is moved.
void SceneBase::applySafeArea() {
    const int y = platform::screen().safeAreaTop();
    if (y <= 0 || !OffSetBar) return;
    const float h = offsetForSafeArea(y);
    OffSetBar->rectTransform().setSizeWithCurrentAnchors(1, h);

    platform::RectTransform& bar = NavigationBar->node().rectTransform();
    // Read before the inset is set, because that call takes a size as well; passing the old height
    // back moves the bar without resizing it.
    const float barHeight = bar.height();
    bar.setInsetAndSizeFromParentEdge(platform::RectTransform::Edge::Top, h, barHeight);
    if (MainScrollRect) placeTopEdge(MainScrollRect->node().rectTransform(), h + barHeight);
}

// ---- Navigation hooks

void SceneBase::BackPreScence() {
    VI_ASSERT_MAIN_THREAD();
    // Held weakly because the button may be destroyed during the wait. It stays empty when there
    // is no button, and the delayed step then skips it.
    platform::Weak<platform::ui::Graphic> image;
    if (NavigationBar && NavigationBar->BackButton)
        if (auto* graphic = NavigationBar->BackButton->getComponent<platform::ui::Graphic>()) {
            // A tap during the 2 seconds would otherwise reach the title bar's handler and start a
            // Back of its own.
            graphic->setRaycastTarget(false);
            image = graphic;
        }
    // Without a title bar there is no button to make deaf, and the Back still comes.
    UiTool::RunMethodDelay(
        QorVar::unDestoryWrapper,
        [image] {
            // The button is made to answer again before the navigation starts, so it does not
            // depend on what the navigation does.
            if (platform::ui::Graphic* graphic = image.get()) graphic->setRaycastTarget(true);
            SceneManagerTool::BackPreScence();
        },
        2.0);
}

void SceneBase::NavigationTo(const std::string& sceneName) {
    VI_ASSERT_MAIN_THREAD();
    SceneManagerTool::NavigateToScence(sceneName, SceneManagerTool::DefaultScenesDir,
                                       SceneManagerTool::DefaultSceneName);
}

// ---- Spinner and toasts

void SceneBase::ShowLoading() { UnDestoryWrapper::ShowLoading(); }

// The host counts the spinner's users, so each ShowLoading needs its own HideLoading; one too few
// keeps the spinner on.
void SceneBase::HideLoading() { UnDestoryWrapper::HideLoading(false); }

void SceneBase::RunAsyncWithLoading(CallBackFunction callback) {
    VI_ASSERT_MAIN_THREAD();
    // Taken before the work is deferred, so the spinner is already requested while the callback
    // still waits for its turn.
    ShowLoading();
    const platform::Weak<SceneBase> self(this);
    UiTool::RunMethodAsync(
        this,
        [self, callback = std::move(callback)] {
            if (callback) callback();
            // The callback may itself have left the scene, so the weak reference is asked again
            // after it and not before.
            if (SceneBase* scene = self.get()) scene->HideLoading();
        },
        true);
}

// Both named forms go through the virtual alert() and add no colour, so a screen that overrides
// alert() changes them too. Coloured text comes from successStr() and errorStr().
void SceneBase::alertError(const std::string& msg, bool autoTime, int showTime) { alert(msg, autoTime, showTime); }

void SceneBase::alertSuccess(const std::string& msg, bool autoTime, int showTime) { alert(msg, autoTime, showTime); }

void SceneBase::alert(const std::string& msg, bool autoTime, int showTime) {
    VI_ASSERT_MAIN_THREAD();
    // Tested on this scene even though the toast may land on another scene's canvas.
    if (!Root) return;
    // On the current scene's canvas, which is this scene's in practice.
    platform::ui::Canvas* canvas = Root;
    // The current scene differs from this one when a late callback calls alert() after another
    // scene has woken. If there is no current scene, or it has no canvas, the toast stays on this
    // scene's canvas.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        if (auto* current = dynamic_cast<SceneBase*>(host->CurrentScene.get()); current && current->Root)
            canvas = current->Root;
    VeskViewApi::MessageView(msg, &canvas->node(), autoTime, showTime);
}

// ---- Small helpers

std::string SceneBase::GetValue(const std::any& obj) {
    // std::any_cast matches the exact stored type and converts nothing, which is why int, long and
    // long long each need a line. A float, an unsigned or an optional<double> matches none of them
    // and ends as "".
    if (!obj.has_value()) return "";
    if (const auto* s = std::any_cast<std::string>(&obj)) return *s;
    if (const auto* s = std::any_cast<std::optional<std::string>>(&obj)) return s->value_or("");
    if (const auto* s = std::any_cast<const char*>(&obj)) return *s ? *s : "";
    if (const auto* b = std::any_cast<bool>(&obj)) return *b ? "True" : "False";
    if (const auto* i = std::any_cast<int>(&obj)) return std::to_string(*i);
    if (const auto* i = std::any_cast<std::optional<int>>(&obj)) return *i ? std::to_string(**i) : "";
    if (const auto* l = std::any_cast<long>(&obj)) return std::to_string(*l);
    if (const auto* l = std::any_cast<long long>(&obj)) return std::to_string(*l);
    if (const auto* l = std::any_cast<std::optional<int64_t>>(&obj)) return *l ? std::to_string(**l) : "";
    if (const auto* d = std::any_cast<double>(&obj)) {
        // 12.5 becomes "12.500000" and then "12.5". 100.0 becomes "100.000000", then "100.", then
        // "100"; the point stops the stripping, so the zeros of the whole part survive. With six
        // decimals at most, 0.0000001 reads as "0".
        std::string text = std::to_string(*d);
        // std::to_string pads to six decimals; the text form has no trailing zeros.
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }
    return "";
}

std::string SceneBase::successStr(const std::string& str) { return "<color='green'>" + str + "</color>"; }

std::string SceneBase::errorStr(const std::string& str) { return "<color='red'>" + str + "</color>"; }

// ---- Re-layout

void SceneBase::Relayout(MyScrollRect* targetScroll, platform::Node* parentTf, CallBackFunction layoutCallback) {
    VI_ASSERT_MAIN_THREAD();
    RelayoutList(this, targetScroll ? targetScroll : MainScrollRect, parentTf, std::move(layoutCallback));
}

void SceneBase::RelayoutList(platform::Component* owner, MyScrollRect* targetScroll, platform::Node* parentTf,
                             CallBackFunction layoutCallback) {
    VI_ASSERT_MAIN_THREAD();
    // With neither a list nor a parentTf, nothing is refitted, but both steps are still queued and
    // the callback still gets its turn.
    platform::Node* content = targetScroll ? targetScroll->content() : nullptr;
    if (!parentTf) parentTf = content;
    // The list and its rows may go before the deferred steps run (a scene change ends them,
    // a screen may destroy a row list); the steps then skip what is gone.
    const platform::Weak<MyScrollRect> scroll(targetScroll);
    const platform::Weak<platform::Node> parent(parentTf);
    const platform::Weak<platform::Node> contentRef(content);
    const platform::Weak<platform::Component> ownerRef(owner);
    UiTool::RunMethodAsync(
        owner,
        [scroll, parent, contentRef, ownerRef, layoutCallback] {
            if (platform::Node* p = parent.get()) {
                for (auto* fitter : p->getComponentsInChildren<platform::ui::ContentSizeFitter>()) {
                    if (!fitter->enabled()) continue;
                    // Width goes before height, since the height of wrapped text depends on the
                    // width it gets.
                    fitter->setLayoutHorizontal();
                    fitter->setLayoutVertical();
                    platform::ui::rebuildLayoutNow(fitter->node());
                }
                platform::Node* c = contentRef.get();
                // When only a part of the list was refitted, its new size must still reach the
                // content and then the list around it, so the rebuild goes from the inside out.
                if (c && p != c) {
                    platform::ui::rebuildLayoutNow(*c);
                    if (MyScrollRect* s = scroll.get()) platform::ui::rebuildLayoutNow(s->node());
                }
            }
            // Queued from inside the first step, so the list cannot refresh before the rebuilds
            // above are done.
            UiTool::RunMethodAsync(
                ownerRef.get(),
                [scroll, parent, layoutCallback] {
                    if (MyScrollRect* s = scroll.get()) s->Refresh(false, parent.get());
                    // Called even when the list has been destroyed meanwhile, so the callback must
                    // check whatever it uses.
                    if (layoutCallback) layoutCallback();
                },
                true);
        },
        true);
}

void SceneBase::_relayoutSub(platform::Node* tf) {
    VI_ASSERT_MAIN_THREAD();
    if (!tf) return;
    // Recursion comes before the rebuild, so inner groups have their sizes before the outer ones
    // measure them. A deeply nested group is rebuilt again at each level above it, so the cost
    // grows with the depth. A child without groups is skipped with its whole subtree, and tf
    // itself is not rebuilt.
    for (platform::Node* child : tf->children()) {
        const auto groups = child->getComponentsInChildren<platform::ui::LinearLayoutGroup>();
        if (groups.empty()) continue;
        _relayoutSub(child);
        for (auto* group : groups) platform::ui::rebuildLayoutNow(group->node());
    }
}

// ---- Schema patch

void SceneBase::FixedDataBase() {
    VI_ASSERT_MAIN_THREAD();
    FileTool::FileLog([] { SchemaPatch::patchDatabase(); }, "FixedDataBase", SceneName);
}

// ---- Registration

void SceneBase::RegisterComponents() {
    // Covers only the plain base type; a derived screen passes its own builder through
    // registerFields(). The three photo panels are not among the fields set there.
    registerFields(platform::registerComponent<SceneBase>("SceneBase"));
    SubPanel::RegisterComponents();
}
