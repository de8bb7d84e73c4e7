#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// UI work put off to later on the main thread, pictures loaded into images, and small show,
// hide, size and text-fitting helpers.
//
// Deferred work is always a routine of an owner component (the host, a scene, a panel or a
// dialog): it dies with its owner, so work a scene defers is lost when the scene goes, and work
// that must survive a scene change is deferred on the host. An owner that cannot run routines
// (inactive, destroyed, null) refuses it: the console says so and the action never runs.
// Main thread only.
namespace UiTool {

using Action = std::function<void()>;

// End of this frame (after it is drawn), then the next fixed tick, then the action; with
// addLastWait one more end of frame before the routine finishes. Never runs in the calling
// frame, so the sizes of freshly filled lists and dialogs are known when the action runs.
void RunMethodAsync(platform::Component* owner, Action action, bool addLastWait = true);
// The action after `delay` seconds of game time.
void RunMethodDelay(platform::Component* owner, Action action, double delay = 0.5);
// The end of the frame `count` times (not at all for count <= 0), the action, then with
// addLastWait one more end of frame.
void RunMethodAsyncFrame(platform::Component* owner, Action action, int count, bool addLastWait = true);
// The end of the frame, the action, then with addLastWait one more end of frame.
void RunMethodAsync0(platform::Component* owner, Action action, bool addLastWait = true);
// The action at once, inside this call, then one frame's wait.
void RunMethodAsync1(platform::Component* owner, Action action);
// One frame's wait, then the action.
void RunMethodAsync2(platform::Component* owner, Action action);

// Loads the picture at url (percent-escapes undone; "file://" and a path, or a server address)
// into the image, on owner or, without one, on the host. After the frame in which it shows, an
// image narrower than the picture gets the preferred height that keeps the picture's aspect
// (its own height otherwise) when it has a layout element, and keeps the aspect from then on.
// A failed request leaves the image as it was. `loaded` runs in both cases.
void LoadSpriteImageAsync(platform::ui::Image* image, const std::string& url, platform::Component* owner = nullptr,
                          VeskCallBack::CallBackFunction loaded = nullptr);
// The same for a raw-image view, which shows the texture at full alpha.
void LoadRawImageAsync(platform::ui::RawImage* rawImage, const std::string& url, platform::Component* owner = nullptr);

// Fits the label's font size to its rectangle: shrinks it one point at a time until the text
// fits in height and width; with largerEnable a text that fits is also grown while it still
// fits. Never below 1 point nor, growing, above 300.
void AutoFontSize(platform::ui::Text* uiText, bool largerEnable = false);

// Active in the hierarchy, and no axis of its local scale is 0.
bool IsVisiable(const platform::Node* node);
// Scale (1, 1, 1); nothing for null.
void Show(platform::Node* go);
void Show(platform::RectTransform* tf);
// Collapses by scale, keeping the node active and laid out: (0, 1, 1) when isHorizontal, else
// (1, 0, 1). The two forms differ in their default: the node form collapses the height, the
// rectangle form the width.
void Hide(platform::Node* go, bool isHorizontal = false);
void Hide(platform::RectTransform* tf, bool isHorizontal = true);
// Activates / deactivates every node of the list that is not null.
void Show(const std::vector<platform::Node*>& games);
void Hide(const std::vector<platform::Node*>& games);

// The rectangle's size (keeping its anchors); the node forms do nothing for null.
void SetSize(platform::RectTransform* rect, float w, float h);
void SetSize(platform::Node* go, float w, float h);
void SetSizeH(platform::RectTransform* rect, float h);
void SetSizeH(platform::Node* go, float h);
void SetSizeW(platform::RectTransform* rect, float w);
void SetSizeW(platform::Node* go, float w);
// Whether the screen point lies inside the element's rectangle.
bool IsOn(platform::Vec2 position, const platform::RectTransform* target);
bool IsOn(platform::Vec2 position, const platform::Node* target);
bool RectContainsScreenPoint(const platform::Node* go, platform::Vec2 point);
// The pointer: the first touch on a touch device while one is down, else the mouse.
platform::Vec2 GetPosition();

}  // namespace UiTool
