/*
 * Puts actions off to a later point of the frame loop, loads pictures over the network into views,
 * and holds small helpers for showing, sizing, hit-testing and measuring. Each RunMethod call
 * wraps its action with carried, builds one of the coroutines below and hands it to start, which
 * runs it on the owner component. The picture loaders take the same way, but hold their view
 * through a weak handle, since it may go while the request runs. Hiding comes in two kinds, by
 * scale and by the active flag, and each is undone only by its own Show.
 */
#include "host/UiTool.h"
#include "host/UiTool+Scene.h"

#include <string>
#include <utility>

#include "host/ActionRun.h"
#include "host/HostHooks.h"
#include "host/Picture.h"
#include "host/TextureTool.h"
#include "platform/EngineLog.h"
#include "platform/LineCaps.h"
#include "platform/MainThread.h"
#include "platform/SceneObjects.h"
#include "platform/Routine.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf.h"
#include "platform/ui/UiSystem.h"
#include "net/WwwTool.h"

namespace UiTool {
namespace {

using platform::Routine;

// The deferred action keeps the run of the storing action that deferred it (host/ActionRun.h).
Action carried(Action action) { return action ? Action(ActionRun::carry(std::move(action))) : action; }

// The routines take their inputs by value: they outlive the call that starts them.
Routine afterFrameAndTick(Action action, bool addLastWait) {
    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    if (action) action();
    if (addLastWait) co_await platform::endOfFrame();
}

Routine afterDelay(Action action, double delay) {
    co_await platform::seconds(delay);
    if (action) action();
}

Routine afterFrames(Action action, int count, bool addLastWait) {
    // A count of 0 or less skips the loop, so the action then runs without any wait before it.
    for (int i = 0; i < count; ++i) co_await platform::endOfFrame();
    if (action) action();
    if (addLastWait) co_await platform::endOfFrame();
}

Routine atOnceThenFrame(Action action) {
    if (action) action();
    co_await platform::nextFrame();
}

Routine afterNextFrame(Action action) {
    co_await platform::nextFrame();
    if (action) action();
}

// "%20" and the like back to their characters, as the request wants a plain address.
std::string unescapeUrl(const std::string& url) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Two more characters must follow the percent sign. "%2F" gives 2 * 16 + 15 = 47, which is
        // '/'; a cut-off "%2" at the end, or "%zz", is copied through unchanged.
        if (url[i] == '%' && i + 2 < url.size()) {
            const int hi = hex(url[i + 1]), lo = hex(url[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop's own step then passes the percent sign.
                i += 2;
                continue;
            }
        }
        out += url[i];
    }
    return out;
}

// The texture request of the picture loaders: the app's GET (time-out, certificate check)
// keeping only a reply that is a picture. Null when it failed.
std::shared_ptr<platform::ui::Texture> textureOf(const WebRequest& request) {
    // The failure check comes first, so the body of a failed reply is never offered to the picture
    // decoder.
    if (WwwTool::Failed(request)) return nullptr;
    auto texture = std::make_shared<platform::ui::Texture>(1, 1);
    const std::vector<std::uint8_t> bytes(request.data().begin(), request.data().end());
    if (!PictureCodec::LoadImage(*texture, bytes)) return nullptr;
    return texture;
}

// The address as the transport takes it: an unescaped blank (a photo path with one in it) or
// any other byte that may not stand in an address is escaped again, as the engine's address
// type would, so "file:///a b.png" still reaches its file.
std::string addressOf(const std::string& url) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so that the bytes of UTF-8 characters compare above 0x7F and the shift
    // below gives an index from 0 to 15. A blank, 0x20, becomes "%20"; the two bytes of "é" become
    // "%C3%A9".
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::shared_ptr<WebRequest> sendTextureRequest(const std::string& url) {
    // Undoing the escapes first brings both spellings to one form: "a b.png" and "a%20b.png" are
    // both sent as "a%20b.png".
    auto request = WwwTool::Get(addressOf(unescapeUrl(url)));
    request->downloadTexture = true;
    request->SendWebRequest();
    return request;
}

// The sprite is set first, a frame is let pass, and only then is the view's width read for the
// layout. The weak handle is asked again after every wait, because a pointer fetched before a wait
// may no longer be valid after it.
Routine loadSprite(platform::Weak<platform::ui::Image> image, std::string url, VeskCallBack::CallBackFunction loaded) {
    auto request = sendTextureRequest(url);
    // A named wait, not a temporary: g++ 12 destroys a temporary awaitable twice when the wait
    // is over at once (the request may be done already), and with it the capture.
    auto done = platform::until([request] { return request->isDone(); });
    co_await done;
    auto texture = textureOf(*request);
    if (!texture) {
        // A failed load reports through the same callback, which gets no argument and so cannot
        // tell failure from success by itself.
        if (loaded) loaded();
        request.reset();
        co_await platform::endOfFrame();
        co_return;
    }
    auto sprite = TextureTool::LoadSpriteFromTexture(texture);
    if (auto* img = image.get()) img->setSprite(sprite);
    co_await platform::endOfFrame();
    // The image may have gone with its screen while the request ran.
    if (auto* img = image.get()) {
        const float w = img->node().rectTransform().width();
        const float sw = sprite->rect.width, sh = sprite->rect.height;
        // Only a view narrower than the picture is given a new height: with a view 200 wide and a
        // picture of 400 x 300, it is 200 * 300 / 400 = 150. Otherwise the current height is fixed
        // as the preferred one.
        if (auto* layout = img->node().getComponent<platform::ui::LayoutElement>())
            layout->setPreferredHeight(w < sw ? w * sh / sw : img->node().rectTransform().height());
        img->setPreserveAspect(true);
    }
    // Outside the check above, so it runs even when the image has gone; the callback must not take
    // for granted that the view still exists.
    if (loaded) loaded();
    request.reset();
    co_await platform::endOfFrame();
}

Routine loadRaw(platform::Weak<platform::ui::RawImage> rawImage, std::string url) {
    auto request = sendTextureRequest(url);
    auto done = platform::until([request] { return request->isDone(); });
    co_await done;
    // The handle may give null by now, which LoadRawImage ignores. The last argument makes it set
    // alpha 1 whatever the view's colour was.
    if (auto texture = textureOf(*request)) TextureTool::LoadRawImage(rawImage.get(), texture, 1.0f, true);
    request.reset();
    co_await platform::endOfFrame();
}

// A refused start has already been written to the console by the engine; a missing owner is
// written here. Either way the action is dropped, as for an owner that went away.
void start(platform::Component* owner, Routine routine, const char* what) {
    if (!owner) {
        platform::consoleEcho(std::string("UiTool.") + what + ": no owner to run the routine on");
        return;
    }
    owner->startRoutine(std::move(routine));
}

}  // namespace

void RunMethodAsync(platform::Component* owner, Action action, bool addLastWait) {
    VI_ASSERT_MAIN_THREAD();
    // The action is wrapped here, during the call, and not inside the routine: by the time the
    // routine resumes, the run that deferred the action is no longer the current one.
    start(owner, afterFrameAndTick(carried(std::move(action)), addLastWait), "RunMethodAsync");
}

void RunMethodDelay(platform::Component* owner, Action action, double delay) {
    VI_ASSERT_MAIN_THREAD();
    start(owner, afterDelay(carried(std::move(action)), delay), "RunMethodDelay");
}

void RunMethodAsyncFrame(platform::Component* owner, Action action, int count, bool addLastWait) {
    VI_ASSERT_MAIN_THREAD();
    start(owner, afterFrames(carried(std::move(action)), count, addLastWait), "RunMethodAsyncFrame");
}

void RunMethodAsync0(platform::Component* owner, Action action, bool addLastWait) {
    VI_ASSERT_MAIN_THREAD();
    // The same routine as RunMethodAsyncFrame with a count of 1; unlike RunMethodAsync it does not
    // wait for a fixed tick.
    start(owner, afterFrames(carried(std::move(action)), 1, addLastWait), "RunMethodAsync0");
}

void RunMethodAsync1(platform::Component* owner, Action action) {
    VI_ASSERT_MAIN_THREAD();
    start(owner, atOnceThenFrame(carried(std::move(action))), "RunMethodAsync1");
}

void RunMethodAsync2(platform::Component* owner, Action action) {
    VI_ASSERT_MAIN_THREAD();
    start(owner, afterNextFrame(carried(std::move(action))), "RunMethodAsync2");
}

void LoadSpriteImageAsync(platform::ui::Image* image, const std::string& url, platform::Component* owner,
                          VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    // The host stands in for a missing owner, which lets the load outlast the calling scene. If
    // there is no host either, start drops the routine and `loaded` is never called.
    platform::Component* runner = owner ? owner : HostHooks::Host();
    start(runner, loadSprite(platform::Weak<platform::ui::Image>(image), url, std::move(loaded)), "LoadSpriteImageAsync");
}

void LoadRawImageAsync(platform::ui::RawImage* rawImage, const std::string& url, platform::Component* owner) {
    VI_ASSERT_MAIN_THREAD();
    platform::Component* runner = owner ? owner : HostHooks::Host();
    start(runner, loadRaw(platform::Weak<platform::ui::RawImage>(rawImage), url), "LoadRawImageAsync");
}

void AutoFontSize(platform::ui::Text* uiText, bool largerEnable) {
    VI_ASSERT_MAIN_THREAD();
    if (!uiText) return;
    constexpr int kSmallest = 1;
    constexpr int kLargest = 300;
    // Measures afresh at each call, since the preferred width and height change with every font
    // size tried.
    const auto fits = [uiText] {
        const auto size = uiText->node().rectTransform().size();
        return uiText->preferredWidth() <= size.x && uiText->preferredHeight() <= size.y;
    };
    if (fits()) {
        if (!largerEnable) return;
        // Grows until one step too far and then takes that step back: if 21 fits and 22 does not,
        // the label ends at 21. A label already at 300 or more is left as it is.
        while (uiText->fontSize() < kLargest) {
            uiText->setFontSize(uiText->fontSize() + 1);
            if (!fits()) {
                uiText->setFontSize(uiText->fontSize() - 1);
                break;
            }
        }
        return;
    }
    const auto size = uiText->node().rectTransform().size();
    // Stops at the first size that fits both ways. If none does, the label stays at size 1 and the
    // text still overflows.
    while (uiText->fontSize() > kSmallest) {
        uiText->setFontSize(uiText->fontSize() - 1);
        const bool heightFits = uiText->fontSize() <= 0 || uiText->preferredHeight() <= size.y;
        if (heightFits && uiText->preferredWidth() <= size.x) break;
    }
}

// Counts a node collapsed by Hide as not visible although it is still active. Only the node's own
// scale is looked at, so one under a collapsed parent still counts as visible.
bool IsVisiable(const platform::Node* node) {
    if (!node || !node->activeInHierarchy()) return false;
    const auto s = node->localScale();
    return s.x != 0 && s.y != 0 && s.z != 0;
}

void Show(platform::Node* go) {
    VI_ASSERT_MAIN_THREAD();
    // Sets the scale outright instead of restoring an earlier one, so a node with a scale of its
    // own loses it after Hide and Show. A node that is inactive stays inactive.
    if (go) go->setLocalScale({1, 1, 1});
}

void Hide(platform::Node* go, bool isHorizontal) {
    VI_ASSERT_MAIN_THREAD();
    if (!go) return;
    go->setLocalScale(isHorizontal ? platform::Vec3{0, 1, 1} : platform::Vec3{1, 0, 1});
}

void Show(platform::RectTransform* tf) {
    if (tf) Show(&tf->node());
}

void Hide(platform::RectTransform* tf, bool isHorizontal) {
    if (tf) Hide(&tf->node(), isHorizontal);
}

// Works on the active flag, not the scale: a node collapsed by the single-node Hide stays
// collapsed after this, and one switched off by the list Hide is not brought back by the
// single-node Show.
void Show(const std::vector<platform::Node*>& games) {
    for (auto* g : games)
        if (g) g->setActive(true);
}

void Hide(const std::vector<platform::Node*>& games) {
    for (auto* g : games)
        if (g) g->setActive(false);
}

void SetSize(platform::RectTransform* rect, float w, float h) {
    VI_ASSERT_MAIN_THREAD();
    if (rect) rect->setSize({w, h});
}
void SetSize(platform::Node* go, float w, float h) {
    if (go) SetSize(&go->rectTransform(), w, h);
}
void SetSizeH(platform::RectTransform* rect, float h) {
    VI_ASSERT_MAIN_THREAD();
    // The first argument is the axis: 1 is vertical here, and SetSizeW passes 0 for horizontal.
    if (rect) rect->setSizeWithCurrentAnchors(1, h);
}
void SetSizeH(platform::Node* go, float h) {
    if (go) SetSizeH(&go->rectTransform(), h);
}
void SetSizeW(platform::RectTransform* rect, float w) {
    VI_ASSERT_MAIN_THREAD();
    if (rect) rect->setSizeWithCurrentAnchors(0, w);
}
void SetSizeW(platform::Node* go, float w) {
    if (go) SetSizeW(&go->rectTransform(), w);
}

bool IsOn(platform::Vec2 position, const platform::RectTransform* target) {
    return target && target->containsScreenPoint(position);
}
bool IsOn(platform::Vec2 position, const platform::Node* target) {
    // A null target is never hit. The rectangle form makes the same check, so both can be called
    // without one beforehand.
    return target && IsOn(position, &target->rectTransform());
}
bool RectContainsScreenPoint(const platform::Node* go, platform::Vec2 point) { return IsOn(point, go); }

platform::Vec2 GetPosition() {
    const auto& in = platform::ui::input();
    // The touch count is checked before touch 0 is read, since there is no such touch while no
    // finger is down.
    if (in.touchSupported() && in.touchCount() > 0) return in.touch(0).position;
    return in.mousePosition();
}

// Adds up every character of the text, those after a line break included, so for text of several
// lines it is the sum of the lines and not the widest one. Characters are decoded from UTF-8
// first, so one of several bytes is measured once.
float GetTextWidth(const platform::Node* go) {
    const auto* mesh = go ? go->getComponent<platform::TextMesh>() : nullptr;
    if (!mesh) return 0;
    const platform::ui::TextMeasurer& measurer = platform::ui::textMeasurer();
    float width = 0;
    for (const char32_t c : platform::ui::decodeUtf8(mesh->text))
        width += measurer.advance(c, static_cast<float>(mesh->fontSize), mesh->fontStyle, mesh->font);
    return width;
}

std::optional<platform::Ray> GetRay(platform::Vec2 mousePosition, const platform::SceneCamera* camera) {
    if (!camera) {
        const platform::Node* main = platform::lines::mainCamera();
        camera = main ? main->getComponent<platform::SceneCamera>() : nullptr;
    }
    // Checked again because the scene may have no main camera, or its node may lack the camera
    // component.
    if (!camera) return std::nullopt;
    return camera->screenPointToRay(mousePosition);
}

}  // namespace UiTool
