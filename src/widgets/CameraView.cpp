/*
 * Runs a panel that shows a camera feed, freezes it for a shot and hands the picture to the
 * callback given to Show. Show leads through the permission and the device search to OpenBackCam;
 * takePhoto pauses the feed and leaves a turned copy in _tempImageTexture2D, which storePhoto
 * encodes after the panel has closed. The index in current selects which of the two feed slots is
 * in use, and opening one camera stops the other. Work that spans frames runs in routines, and
 * callbacks hold the view weakly because they may run after it is gone.
 */
#include "widgets/CameraView.h"

#include <cmath>
#include <utility>

#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "host/TextureTool.h"
#include "host/VeskTrigger.h"
#include "platform/DeviceServices.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"
#include "widgets/PhotoFiles.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// How often the device list is read again while it is empty, a frame apart.
constexpr int kDeviceReads = 11;

bool onAndroid() { return platform::runtimePlatform() == platform::RuntimePlatform::Android; }

void setActive(Node* node, bool on) {
    if (node) node->setActive(on);
}

}  // namespace

void CameraView::awake() {
    SubPanel::awake();
    const platform::Weak<CameraView> self(this);
    VeskTrigger::BindEvent(btn_Photo, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->takePhoto();
    });
    VeskTrigger::BindEvent(btn_CancelView, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->retake();
    });
    VeskTrigger::BindEvent(btn_PhotoSave, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (!self) return;
        // Storing waits until the panel has closed. Hide has released the feed by then, but the
        // shot is a texture of its own and outlives it.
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
    if (CameraParentRectTf) {
        // The holder is laid out turned by a quarter: its sides swap.
        platform::RectTransform& holder = CameraParentRectTf->rectTransform();
        // Both sides are read before the anchors change, since the size of a stretched rectangle
        // depends on its anchors. With both anchors at one point the size delta is the size
        // itself: a holder 400 by 700 becomes 700 by 400.
        const float w = holder.width();
        const float h = holder.height();
        holder.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        holder.setPivot({0.5f, 0.5f});
        holder.setSizeDelta({h, w});
    }
    // Starts closed through the same clean-up as every later closing, which also sets the footers
    // and the preview to their first state.
    Hide(false, nullptr);
}

// ---- Opening and closing

void CameraView::Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto, bool isBase64) {
    VI_ASSERT_MAIN_THREAD();
    // Both values are kept because storePhoto reads them only after the panel has closed again.
    _cameraApplyPhoto = std::move(cameraApplyPhoto);
    _isBase64 = isBase64;
    const platform::Weak<CameraView> self(this);
    ShowPanel(true, [self] {
        if (!self) return;
        setActive(self->CameraParentRectTf, true);
        self->startRoutine(self->InitAndOpenCamera());
    });
}

// The clean-up and hideEnded run from the callback of HidePanel; if the view is gone by then,
// neither happens.
void CameraView::Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded) {
    VI_ASSERT_MAIN_THREAD();
    const platform::Weak<CameraView> self(this);
    HidePanel(userAnimation, nullptr, [self, hideEnded] {
        CameraView* view = self.get();
        if (!view) return;
        // Stopped before the feed is released, as this routine holds the feed and may still be
        // waiting for its first picture.
        view->adjusting_.stop();
        if (auto feed = view->currentFeed()) {
            // Only the slot in use is emptied, so the next opening asks for a new feed there; a
            // feed in the other slot was stopped at the switch and can be played again.
            feed->stop();
            (view->current == view->back ? view->mWebcamTexBack : view->mWebcamTexFront).reset();
        }
        if (view->rawImg_CamTexture) view->rawImg_CamTexture->setTexture(nullptr);
        if (view->_isBase64) setActive(view->HelpLine, false);
        if (view->img_Preview) setActive(&view->img_Preview->node(), false);
        setActive(view->PhotoFooter, true);
        setActive(view->PreviewFooter, false);
        setActive(view->CameraParentRectTf, false);
        // AdjustmentRawimage takes the holder's quarter turn away on Android, so it is set again
        // for the next opening.
        if (onAndroid()) {
            if (view->CameraParentRectTf) view->CameraParentRectTf->rectTransform().setRotation(90);
            if (view->rawImg_CamTexture) view->rawImg_CamTexture->rectTransform().setRotation(0);
            if (view->img_Preview) view->img_Preview->rectTransform().setRotation(0);
        }
        if (hideEnded) hideEnded();
    });
}

// ---- Devices and feeds

const std::vector<platform::CameraDevice>& CameraView::_devices() {
    // An empty answer is not kept, so each call asks again until a device appears. After that the
    // list stays fixed, which keeps the indices in back and front valid.
    if (_devicesList.empty()) _devicesList = platform::camera().devices();
    return _devicesList;
}

std::shared_ptr<platform::CameraFeed> CameraView::currentFeed() const {
    return current == back ? mWebcamTexBack : mWebcamTexFront;
}

std::shared_ptr<platform::CameraFeed> CameraView::openFeed(int index, int fps) {
    const auto& list = _devices();
    // Covers the -1 of a camera not found as well as an index past the end; the caller gets null.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    // The feed is asked for at the preview's size, turned by a quarter.
    int w = 0;
    int h = 0;
    if (rawImg_CamTexture) {
        w = static_cast<int>(std::lround(rawImg_CamTexture->rectTransform().height()));
        h = static_cast<int>(std::lround(rawImg_CamTexture->rectTransform().width()));
    }
    return platform::camera().openFeed(list[static_cast<std::size_t>(index)].name, w, h, fps);
}

platform::Routine CameraView::InitAndOpenCamera() {
    if (!platform::permissions().has(platform::kCameraPermission)) {
        // The routine and the callback share the answer, so a late reply still has somewhere to
        // write if the routine has ended. It is -1 while open, 0 when refused and 1 when granted.
        auto answer = std::make_shared<int>(-1);
        platform::permissions().request(platform::kCameraPermission, [answer](bool granted) { *answer = granted; });
        auto answered = [answer] { return *answer >= 0; };
        auto wait = platform::until(answered);
        co_await wait;
        // Refused: the panel stays open without a picture.
        if (*answer != 1) co_return;
    }
    auto load = loadCamera();
    co_await std::move(load);
}

platform::Routine CameraView::loadCamera() {
    if (!platform::permissions().has(platform::kCameraPermission)) {
        OpenBackCam();
        co_return;
    }
    std::size_t count = _devices().size();
    // With the read above, the list is asked for at most 12 times. Each pass ends by waiting for
    // the end of the frame, even the one that finds a device.
    for (int reads = 0; count == 0 && reads < kDeviceReads; ++reads) {
        count = _devices().size();
        co_await platform::endOfFrame();
    }
    if (count == 0) {
        toast(ConstVar::NoCameraTips);
        co_return;
    }
    if (count == 1) {
        back = 0;
        // A lone device serves as the back camera whichever way it faces. OpenBackCam finds the
        // slot filled and keeps this feed at 15 frames a second instead of asking for 30.
        mWebcamTexBack = openFeed(0, 15);
    } else {
        // The last front-facing device wins, but the first of the others: the order back, front,
        // front gives back 0 and front 2.
        for (std::size_t i = 0; i < count; ++i) {
            if (_devicesList[i].isFrontFacing)
                front = static_cast<int>(i);
            else if (back == -1)
                back = static_cast<int>(i);
        }
        bool anyFront = false;
        for (const auto& d : _devicesList) anyFront = anyFront || d.isFrontFacing;
        // With no front-facing device the one after the back camera stands in, so that
        // ChangeCamera has a second picture to offer. There are at least two devices here, so back
        // 0 gives front 1.
        if (!anyFront) front = back + 1;
    }
    OpenBackCam();
}

void CameraView::OpenBackCam() {
    if (back == -1) {
        toast(ConstVar::NoBackCameraTips);
        return;
    }
    // Set before the feed is opened, so currentFeed answers for this slot from here on, with null
    // if opening fails.
    current = back;
    if (mWebcamTexFront && mWebcamTexFront->isPlaying()) mWebcamTexFront->stop();
    // A feed already in the slot is played again rather than opened anew.
    if (!mWebcamTexBack) mWebcamTexBack = openFeed(back, 30);
    if (!mWebcamTexBack) return;
    mWebcamTexBack->play();
    TextureTool::LoadRawImage(rawImg_CamTexture, mWebcamTexBack->texture(), 1.f, true);
    // A routine still waiting on the other feed would later turn and flip the shared image by that
    // feed's values.
    adjusting_.stop();
    adjusting_ = startRoutine(AdjustmentRawimage(mWebcamTexBack));
}

void CameraView::OpenFrontCam() {
    // Without a front camera the back one is opened, which reports it if there is none either.
    if (front == -1) {
        OpenBackCam();
        return;
    }
    current = front;
    if (mWebcamTexBack && mWebcamTexBack->isPlaying()) mWebcamTexBack->stop();
    if (!mWebcamTexFront) mWebcamTexFront = openFeed(front, 30);
    if (!mWebcamTexFront) return;
    mWebcamTexFront->play();
    TextureTool::LoadRawImage(rawImg_CamTexture, mWebcamTexFront->texture(), 1.f, true);
    adjusting_.stop();
    adjusting_ = startRoutine(AdjustmentRawimage(mWebcamTexFront));
}

void CameraView::ChangeCamera() {
    if (back == -1) {
        toast(ConstVar::NoCameraTips);
        return;
    }
    if (current == back)
        OpenFrontCam();
    else
        OpenBackCam();
}

platform::Routine CameraView::AdjustmentRawimage(std::shared_ptr<platform::CameraFeed> feed) {
    if (!feed) co_return;
    // A feed wider than 16 is adjusted at once. A narrower one is first watched frame by frame
    // until it reports an update, because its angle and mirroring are read below.
    if (feed->width() <= 16)
        while (!feed->didUpdateThisFrame()) co_await platform::endOfFrame();
    const bool isFront = feed == mWebcamTexFront && current != back;
    if (onAndroid()) {
        if (CameraParentRectTf) CameraParentRectTf->rectTransform().setRotation(0);
        // Two flips cancel out: a front feed that reports itself mirrored ends at scale 1, one
        // that does not at -1.
        float g = feed->videoVerticallyMirrored() ? -1.f : 1.f;
        if (isFront) g *= -1.f;
        if (rawImg_CamTexture) {
            rawImg_CamTexture->node().setLocalScale({1, g, 1});
            // The opposite turn makes up for the feed's own angle: 90 degrees reported gives -90
            // here.
            rawImg_CamTexture->rectTransform().setRotation(static_cast<float>(-feed->videoRotationAngle()));
        }
        if (img_Preview) img_Preview->node().setLocalScale({1, g, 1});
    } else if (isFront) {
        if (rawImg_CamTexture) rawImg_CamTexture->node().setLocalScale({1, 1, 1});
        if (img_Preview) img_Preview->node().setLocalScale({1, -1, 1});
    }
    if (_isBase64) setActive(HelpLine, true);
}

// ---- Taking, retaking and storing

void CameraView::takePhoto() {
    if (back == -1) {
        toast(ConstVar::NoCameraTips);
        return;
    }
    // The footers below change without waiting for the picture, which GetTexture delivers after
    // the end of the frame.
    startRoutine(GetTexture());
    if (img_Preview) setActive(&img_Preview->node(), true);
    setActive(PhotoFooter, false);
    setActive(PreviewFooter, true);
}

platform::Routine CameraView::GetTexture() {
    // Holding the feed here keeps it alive across the wait, even if the panel closes and empties
    // the slot.
    std::shared_ptr<platform::CameraFeed> feed = currentFeed();
    if (!feed) co_return;
    feed->pause();
    co_await platform::endOfFrame();
    if (onAndroid() && img_Preview)
        img_Preview->rectTransform().setRotation(static_cast<float>(-feed->videoRotationAngle()));
    const std::shared_ptr<platform::ui::Texture> pixels = feed->texture();
    // A copy is needed because the feed writes to its own texture again once it plays on.
    auto shot = std::make_shared<platform::ui::Texture>(pixels->width(), pixels->height());
    shot->load(pixels->width(), pixels->height(), pixels->rgba());
    shot->apply();
    if (img_Preview) {
        img_Preview->setSprite(TextureTool::LoadSpriteFromTexture(shot));
        img_Preview->setPreserveAspect(true);
    }
    // The preview is turned through its rectangle, which leaves the pixels as they were; the
    // picture to store needs its pixels turned.
    _tempImageTexture2D = TurnPicture(*shot, onAndroid(), current != back);
}

std::shared_ptr<platform::ui::Texture> CameraView::TurnPicture(const platform::ui::Texture& feed, bool android,
                                                               bool frontCamera) {
    // The sides swap, so x runs over H and y over W. In a picture 4 wide and 3 high, pixel (0, 0)
    // goes to (0, 3), a quarter turn. The front camera reverses one axis more, which mirrors the
    // result: the same pixel goes to (0, 0) on Android and to (2, 3) elsewhere.
    const int W = feed.width();
    const int H = feed.height();
    auto turned = std::make_shared<platform::ui::Texture>(H, W);
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            int x = j;
            int y = W - 1 - i;
            if (frontCamera) {
                if (android) {
                    y = i;
                } else {
                    x = H - 1 - j;
                }
            }
            turned->setPixel(x, y, feed.pixel(i, j));
        }
    turned->apply();
    return turned;
}

void CameraView::retake() {
    if (img_Preview) setActive(&img_Preview->node(), false);
    // Only a feed that stands still is started again, and the adjustment runs anew because the
    // angle may have changed since.
    if (auto feed = currentFeed(); feed && !feed->isPlaying()) {
        feed->play();
        adjusting_.stop();
        adjusting_ = startRoutine(AdjustmentRawimage(feed));
    }
    setActive(PhotoFooter, true);
    setActive(PreviewFooter, false);
}

void CameraView::storePhoto() {
    if (!_tempImageTexture2D) return;
    // Moved out of the member first, so each shot is handed over at most once.
    const std::shared_ptr<platform::ui::Texture> photo = std::move(_tempImageTexture2D);
    _tempImageTexture2D = nullptr;
    const std::vector<std::uint8_t> bytes = PhotoFiles::EncodeJpeg(*photo);
    // Works on a copy, so a callback that calls Show again can replace the member while this one
    // still runs.
    const VeskCallBack::CallBackByTwoObj callback = _cameraApplyPhoto;
    if (_isBase64) {
        // The callback gets this text as its first argument, or the stored name in the other case;
        // the JPEG bytes go with both.
        const std::string uri = PhotoFiles::SignatureDataUri(*photo);
        if (callback) callback(uri, bytes);
        return;
    }
    const std::string name = PhotoFiles::StorePhoto(bytes);
    // An empty name means that nothing was stored: the user gets a message and the callback is not
    // called.
    if (name.empty()) {
        toast(ConstVar::PhotoNotSavedTips);
        return;
    }
    if (callback) callback(name, bytes);
}

void CameraView::toast(std::string_view text) { alert(std::string(text), true, 80); }

// ---- Registration

void CameraView::RegisterComponents() {
    // The strings are keys separate from the C++ names, so renaming a member does not change them.
    // Pointers to inherited members belong to SubPanel, and those entries spell out the field's
    // type.
    platform::registerComponent<CameraView>("CameraView")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("rawImg_CamTexture", &CameraView::rawImg_CamTexture)
        .field("img_Preview", &CameraView::img_Preview)
        .field("PhotoFooter", &CameraView::PhotoFooter)
        .field("btn_Photo", &CameraView::btn_Photo)
        .field("btn_Cancel", &CameraView::btn_Cancel)
        .field("btn_Change", &CameraView::btn_Change)
        .field("PreviewFooter", &CameraView::PreviewFooter)
        .field("btn_PhotoSave", &CameraView::btn_PhotoSave)
        .field("btn_CancelView", &CameraView::btn_CancelView)
        .field("HelpLine", &CameraView::HelpLine)
        .field("CameraParentRectTf", &CameraView::CameraParentRectTf);
}
