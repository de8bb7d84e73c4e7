/*
 * Drives a spare camera panel from opening to a stored photo. Showing it scans the devices, after
 * asking for permission if needed, and opens the back camera; a take pauses the feed and makes a
 * still, and accepting it closes the panel before the photo is stored and handed on. The current
 * index decides which of the two feeds counts as the live one, so it is set before a feed is
 * opened. Long steps run as routines, and button and panel callbacks hold weak references because
 * the panel may be gone when they run.
 */
#include "alternatives/CameraViewVariant.h"

#include <cmath>
#include <utility>

#include "data/ConstVar.h"
#include "host/TextureTool.h"
#include "host/VeskTrigger.h"
#include "platform/DeviceServices.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"
#include "widgets/PhotoFiles.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Template fields may be unset, so a null node is simply passed over.
void setActive(Node* node, bool on) {
    if (node) node->setActive(on);
}

}  // namespace

void CameraViewVariant::awake() {
    SubPanel::awake();
    takeFields();
    const platform::Weak<CameraViewVariant> self(this);
    VeskTrigger::BindEvent(btn_CancelView, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->retake();
    });
    // The still outlives the closing, since Hide drops the feed and the preview but not
    // _tempImageTexture; storePhoto runs once the slide out has ended.
    VeskTrigger::BindEvent(btn_PhotoSave, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (!self) return;
        self->Hide(true, [self] {
            if (self) self->storePhoto();
        });
    });
    VeskTrigger::BindEvent(btn_Cancel, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->Hide(true, nullptr);
    });
    VeskTrigger::BindEvent(btn_Change, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->ChangeCamera();
    });
    VeskTrigger::BindEvent(btn_Photo, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->takePhoto();
    });
    // Sizing comes before the unanimated Hide, which puts the panel into its closed state: footers
    // reset and no picture.
    sizePreview();
    Hide(false, nullptr);
}

// ---- Opening and closing

void CameraViewVariant::Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto) {
    VI_ASSERT_MAIN_THREAD();
    _cameraApplyPhoto = std::move(cameraApplyPhoto);
    const platform::Weak<CameraViewVariant> self(this);
    ShowPanel(true, [self] {
        if (self) self->showPrepare();
    });
}

void CameraViewVariant::showPrepare() {
    setActive(previewParent(), true);
    startRoutine(InitAndOpenCamera());
}

void CameraViewVariant::Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded) {
    VI_ASSERT_MAIN_THREAD();
    const platform::Weak<CameraViewVariant> self(this);
    HidePanel(userAnimation, nullptr, [self, hideEnded] {
        CameraViewVariant* view = self.get();
        if (!view) return;
        // Only the current feed is stopped, as opening one camera stops the other. Before the
        // first scan current and back are both -1, which selects the empty back feed.
        if (auto feed = view->GetCurrent_CameraTexture()) {
            feed->stop();
            (view->current == view->back ? view->mWebcamTexBack : view->mWebcamTexFront).reset();
        }
        if (view->rawImg_CamTexture) view->rawImg_CamTexture->setTexture(nullptr);
        if (view->img_Preview && view->img_Preview->node().activeSelf()) setActive(&view->img_Preview->node(), false);
        setActive(view->PhotoFooter, true);
        setActive(view->PreviewFooter, false);
        view->hideCleanupTail();
        if (hideEnded) hideEnded();
    });
}

// ---- Devices and feeds

std::shared_ptr<platform::CameraFeed> CameraViewVariant::GetCurrent_CameraTexture() const {
    return current == back ? mWebcamTexBack : mWebcamTexFront;
}

std::shared_ptr<platform::CameraFeed> CameraViewVariant::openFeed(int index) {
    if (index < 0 || index >= static_cast<int>(devices_.size())) return nullptr;
    const platform::Vec2 size = requestedSize();
    return platform::camera().openFeed(devices_[static_cast<std::size_t>(index)].name,
                                       static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)),
                                       30);
}

platform::Routine CameraViewVariant::InitAndOpenCamera() {
    auto scan = startRoutine(ApplyCamera());
    co_await scan;
    OpenBackCam();
}

platform::Routine CameraViewVariant::ApplyCamera() {
    if (!platform::permissions().has(platform::kCameraPermission)) {
        // The flag is shared with the callback so that it stays valid for whichever of the two,
        // callback or routine, ends last. The answer itself is ignored, and the permission is read
        // again below.
        auto answered = std::make_shared<bool>(false);
        platform::permissions().request(platform::kCameraPermission, [answered](bool) { *answered = true; });
        auto done = [answered] { return *answered; };
        auto wait = platform::until(done);
        co_await wait;
    }
    // Unauthorised: nothing is scanned, and the opening that follows tells the user.
    if (!platform::permissions().has(platform::kCameraPermission)) co_return;
    devices_ = platform::camera().devices();
    const std::size_t n = devices_.size();
    if (n == 0) {
        toast(ConstVar::NoCameraTips);
    } else if (n == 1) {
        // A single camera is used as back whichever way it faces. If front is still -1,
        // OpenFrontCam falls back to this camera.
        back = 0;
    } else {
        // On a first scan the first camera that isn't front-facing becomes back and the last
        // front-facing one becomes front. Three devices facing back, back, front give back 0 and
        // front 2; two facing back give back 0 and, below, front 1.
        for (std::size_t i = 0; i < n; ++i) {
            if (devices_[i].isFrontFacing)
                front = static_cast<int>(i);
            else if (back == -1)
                back = static_cast<int>(i);
        }
        if (front == -1) front = back + 1;
    }
}

void CameraViewVariant::OpenBackCam() {
    beforeOpenBack();
    if (back == -1) {
        toast(ConstVar::NoCameraTips);
        return;
    }
    current = back;
    if (mWebcamTexFront && mWebcamTexFront->isPlaying()) mWebcamTexFront->stop();
    // Each opening makes a new feed; the one it replaces lets its device go at once.
    if (mWebcamTexBack) mWebcamTexBack->stop();
    // On failure the member becomes null, so a take finds no feed and stops.
    mWebcamTexBack = openFeed(current);
    if (!mWebcamTexBack) return;
    mWebcamTexBack->play();
    TextureTool::LoadRawImage(rawImg_CamTexture, mWebcamTexBack->texture(), 1.f, true);
    adjust();
}

void CameraViewVariant::OpenFrontCam() {
    if (front == -1) {
        OpenBackCam();
        return;
    }
    current = front;
    if (mWebcamTexBack && mWebcamTexBack->isPlaying()) mWebcamTexBack->stop();
    if (mWebcamTexFront) mWebcamTexFront->stop();
    mWebcamTexFront = openFeed(current);
    if (!mWebcamTexFront) return;
    mWebcamTexFront->play();
    TextureTool::LoadRawImage(rawImg_CamTexture, mWebcamTexFront->texture(), 1.f, true);
    adjust();
}

void CameraViewVariant::ChangeCamera() {
    if (back == -1) {
        toast(ConstVar::NoCameraTips);
        return;
    }
    if (current == back)
        OpenFrontCam();
    else
        OpenBackCam();
}

// The signs multiply: an upright front feed gives -1, an upside-down front feed 1, and an
// upside-down back feed -1.
float CameraViewVariant::mirrorSign(const platform::CameraFeed& feed) const {
    float s = feed.videoVerticallyMirrored() ? -1.f : 1.f;
    if (mWebcamTexFront && &feed == mWebcamTexFront.get() && current != back) s *= -1.f;
    return s;
}

platform::Routine CameraViewVariant::waitForPicture(std::shared_ptr<platform::CameraFeed> feed) {
    // A feed wider than 16 is taken to have its picture already. The feed is passed by value so
    // that it lives as long as the wait.
    if (!feed || feed->width() > 16) co_return;
    while (!feed->didUpdateThisFrame()) co_await platform::endOfFrame();
}

Node* CameraViewVariant::previewParent() const {
    return rawImg_CamTexture ? rawImg_CamTexture->node().parent() : nullptr;
}

// ---- Taking, retaking and storing

void CameraViewVariant::takePhoto() {
    if (back == -1) {
        toast(ConstVar::NoCameraTips);
        return;
    }
    startRoutine(GetTexture());
    if (img_Preview) setActive(&img_Preview->node(), true);
    setActive(PhotoFooter, false);
    setActive(PreviewFooter, true);
}

platform::Routine CameraViewVariant::GetTexture() {
    // This own reference keeps the feed alive if the panel is closed and drops it during the wait
    // for the end of the frame.
    std::shared_ptr<platform::CameraFeed> feed = GetCurrent_CameraTexture();
    if (!feed) co_return;
    // The picture as it is now, then the feed held still on it.
    feed->texture();
    feed->pause();
    co_await platform::endOfFrame();
    platform::consoleEcho(std::to_string(feed->width()) + "***" + std::to_string(feed->height()));
    afterCaptureLine(*feed);
    std::shared_ptr<platform::ui::Texture> still = makeStill(*feed);
    still->apply();
    if (img_Preview) {
        img_Preview->setSprite(TextureTool::LoadSpriteFromTexture(still));
        img_Preview->setPreserveAspect(true);
    }
    _tempImageTexture = std::move(still);
}

std::shared_ptr<platform::ui::Texture> CameraViewVariant::StraightCopy(const platform::ui::Texture& feed) {
    auto copy = std::make_shared<platform::ui::Texture>(feed.width(), feed.height());
    copy->load(feed.width(), feed.height(), feed.rgba());
    return copy;
}

void CameraViewVariant::retake() {
    if (img_Preview && img_Preview->node().activeSelf()) setActive(&img_Preview->node(), false);
    // Taking paused the feed, so it is started again and the picture turned anew.
    if (auto feed = GetCurrent_CameraTexture(); feed && !feed->isPlaying()) {
        feed->play();
        adjust();
    }
    setActive(PhotoFooter, true);
    setActive(PreviewFooter, false);
}

void CameraViewVariant::storePhoto() {
    if (!_tempImageTexture) return;
    // Moving the still out means that a second accept finds nothing and cannot store the photo
    // twice.
    const std::shared_ptr<platform::ui::Texture> photo = std::move(_tempImageTexture);
    _tempImageTexture = nullptr;
    const std::vector<std::uint8_t> bytes = PhotoFiles::EncodeJpeg(*photo);
    const std::string name = PhotoFiles::StorePhoto(bytes);
    // An empty name means the photo was not stored; the callback is then not called and only the
    // notice appears.
    if (name.empty()) {
        toast(ConstVar::PhotoNotSavedTips);
        return;
    }
    if (_cameraApplyPhoto) _cameraApplyPhoto(name, bytes);
}

void CameraViewVariant::toast(std::string_view text) { alert(std::string(text), true, 80); }
