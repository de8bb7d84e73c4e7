#pragma once
#include <string>

#include "host/ActionRun.h"
#include "host/NavigationBar.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "host/MyScrollRect.h"

class SceneBase;
// The report editor's scene (loaded as "SceneEditReport"); its panels reach it through
// SubPanel::EditReportScene.
class SceneEditInspectionReport;

// The base of every panel that slides in over a scene from the side. A panel lives in the
// scene's layout one panel width off screen and slides in and out by its own width in half a
// second. Its state is kept so that a slide can never take it off screen: a show of a shown or
// showing panel, or a hide of a hidden or hiding one, does nothing. It also moves its title bar
// below the status area, re-lays out its list, and hands toasts and the spinner to the scene
// and the host. Main thread only, except ShowLoading / HideLoading, which only move the host's
// locked loading counter.
class SubPanel : public platform::Component {
public:
    enum class MoveDir { Left = 0, Right = 1 };
    enum class State { Hidden, Showing, Shown, Hiding };

    // ---- Template fields
    // The rectangle that slides; the panel's own node when not set.
    platform::Node* PanelRect = nullptr;
    MyScrollRect* MainScrollRect = nullptr;
    ::NavigationBar* NavigationBar = nullptr;
    platform::Node* OffSetBar = nullptr;
    // Left slides the panel in to the right (it rests on the left), Right the other way.
    MoveDir _moveToDir = MoveDir::Left;

    // Direction sign of the last toggle: 1 for Left, -1 for Right, 0 before the first.
    int temp = 0;
    // The last slide has completed; false while one runs and before the first has completed.
    bool isComplete = false;
    platform::Tween _hideTweener;
    VeskCallBack::CallBackFunction _showPrepare;
    VeskCallBack::CallBackFunction _showEnd;
    VeskCallBack::CallBackFunction _hidePrepare;
    VeskCallBack::CallBackFunction _hideEnded;

    State state() const { return state_; }
    // The one guard of the panel's buttons that store (VeskTrigger::BindAction). A hide that a
    // storing action starts keeps its run until the panel is out of sight.
    ActionGuard StoreActions;

    virtual void ShowLoading();
    virtual void HideLoading();
    virtual void alertError(const std::string& msg, bool autoTime = false, int showTime = 80);
    virtual void alertSuccess(const std::string& msg, bool autoTime = false, int showTime = 80);
    // The current scene's toast; nothing without a current scene.
    virtual void alert(const std::string& msg, bool autoTime = false, int showTime = 80);

    // Stores the callbacks (also when the show itself is dropped) and slides the panel in; an
    // inactive panel is activated first and slides once its size is known, after this frame.
    void ShowPanel(bool userAnimation = true, VeskCallBack::CallBackFunction showPrepare = nullptr,
                   VeskCallBack::CallBackFunction showEnd = nullptr);
    void HidePanel(bool userAnimation = true, VeskCallBack::CallBackFunction hidePrepare = nullptr,
                   VeskCallBack::CallBackFunction hideEnded = nullptr);
    // Without animation the panel jumps to its place (shown at anchored x 0, hidden one width
    // away) and stays active, with no callbacks; the camera and gallery panels hide this way
    // at start-up.
    void TogglePanel(bool isShow, bool userAnimation = true);

    void BringToFront();
    void SendToBack();

    void Relayout(MyScrollRect* targetScroll = nullptr, platform::Node* parentTf = nullptr,
                  VeskCallBack::CallBackFunction layoutCallback = nullptr);

    // The current scene as the report editor; null when there is none or it is another scene.
    // A template so that the editor's panels, which know the editor's class, instantiate it.
    template <class Editor = SceneEditInspectionReport>
    Editor* EditReportScene() const {
        return dynamic_cast<Editor*>(currentScene());
    }

    // Inactive, or moved away from its laid-out place.
    bool isHide() const;
    // Rebuilds every vertical and horizontal layout group under tf's children at once.
    void _relayoutSub(platform::Node* tf);

    static void RegisterComponents();

protected:
    // The start-up step: the safe-area offset. A panel that overrides it calls this first.
    void awake() override;
    void onDestroy() override;

private:
    platform::Node& slidingNode() const { return PanelRect ? *PanelRect : node(); }
    static platform::Component* currentScene();
    void applySafeArea();
    State state_ = State::Hidden;
    ActionRun hidingRun_;
};
