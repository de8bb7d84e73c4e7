/*
 * Carries a picked picture from the gallery to the caller's callback. Show keeps the callback and
 * the mode, opens the panel, waits out a running hide animation and opens the picker; the answer
 * goes to picked, which loads the picture, keeps it pending and previews it. The save button hides
 * the panel first, and then storePicture encodes the picture and reports it, while cancel just
 * hides. Handlers that come back to the panel later hold a weak handle and do nothing once it is
 * gone.
 */
#include "widgets/LocalImageView.h"

#include <optional>
#include <utility>
#include <vector>

#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/StringUtil.h"
#include "host/ImageTool.h"
#include "host/Picture.h"
#include "host/TextureTool.h"
#include "host/VeskTrigger.h"
#include "platform/EngineLog.h"
#include "platform/FileBrowser.h"
#include "platform/GalleryPicker.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "widgets/PhotoFiles.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// The select button of the file browser.
constexpr std::string_view kFileBrowseSelectText = "Select";

void setActive(Node* node, bool on) {
    if (node) node->setActive(on);
}

}  // namespace

void LocalImageView::awake() {
    SubPanel::awake();
    const platform::Weak<LocalImageView> self(this);
    VeskTrigger::BindEvent(btn_PhotoSave, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (!self) return;
        // Storing waits for the end of the hide, so its alert or a view opened by the callback
        // comes after this panel has closed.
        self->Hide(true, [self] {
            if (self) self->storePicture();
        });
    });
    VeskTrigger::BindEvent(btn_CancelView, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->Hide(true, nullptr);
    });
    VeskTrigger::BindEvent(btn_Change, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->TakePhoto();
    });
    Hide(false, nullptr);
}

void LocalImageView::Show(VeskCallBack::CallBackByTwoObj cameraApplyPhoto, bool isBase64) {
    VI_ASSERT_MAIN_THREAD();
    _cameraApplyPhoto = std::move(cameraApplyPhoto);
    _isBase64 = isBase64;
    // A picture picked in an earlier opening and never accepted is not this opening's.
    _tempImageTexture2D = nullptr;
    const platform::Weak<LocalImageView> self(this);
    ShowPanel(
        true,
        [self] {
            LocalImageView* view = self.get();
            // An active preview is left as it is; an inactive one loses its old sprite before it
            // is activated, so no earlier picture shows.
            if (!view || !view->img_Preview || view->img_Preview->node().activeSelf()) return;
            view->img_Preview->setSprite(nullptr);
            view->img_Preview->node().setActive(true);
            if (view->_isBase64) setActive(view->HelpLine, false);
        },
        [self] {
            if (self) self->startRoutine(self->InitAndOpenCamera());
        });
}

void LocalImageView::Hide(bool userAnimation, VeskCallBack::CallBackFunction hideEnded) {
    VI_ASSERT_MAIN_THREAD();
    const platform::Weak<LocalImageView> self(this);
    HidePanel(userAnimation, nullptr, [self, hideEnded] {
        LocalImageView* view = self.get();
        if (!view) return;
        if (view->img_Preview && view->img_Preview->node().activeSelf()) {
            view->img_Preview->node().setActive(false);
            view->img_Preview->setSprite(nullptr);
            if (view->_isBase64) setActive(view->HelpLine, false);
        }
        // The accept's store runs in hideEnded and takes the picture itself; a close leaves
        // nothing pending for a later opening.
        if (hideEnded)
            hideEnded();
        view->_tempImageTexture2D = nullptr;
    });
}

// Waits a frame at a time while the hide animation is active and isComplete is not set; with no
// such animation the picker opens at once.
platform::Routine LocalImageView::InitAndOpenCamera() {
    while (_hideTweener.active() && !isComplete) co_await platform::endOfFrame();
    TakePhoto();
}

void LocalImageView::TakePhoto() {
    const platform::Weak<LocalImageView> self(this);
    platform::galleryPicker().pickImage(std::string(ConstVar::GalleryPickTitle),
                                        std::string(ConstVar::GalleryPickMediaType),
                                        [self](const std::string& paths) {
                                            if (self) self->picked(paths);
                                        });
}

platform::Routine LocalImageView::ShowLoadDialogCoroutine() {
    // No value means not answered yet, an empty string means answered without a file. It is shared
    // with the callback, so the answer still has a place to go if this routine has ended first.
    auto answer = std::make_shared<std::optional<std::string>>();
    platform::fileBrowser().browseFile(std::string(ConstVar::GalleryPickTitle), std::string(kFileBrowseSelectText),
                                         [answer](const std::string& paths) { *answer = paths; });
    const auto answered = [answer] { return answer->has_value(); };
    co_await platform::until(answered);
    if (answer->value().empty()) co_return;
    for (const std::string& path : StringUtil::Split(answer->value(), ','))
        platform::engineLog(platform::LogType::Log, path);
}

void LocalImageView::InitReadTexture(const platform::ui::Rect& rect) {
    // Checked as floats before the casts, since converting a float beyond the range of int is
    // undefined; NaN fails the comparisons and is refused too. A rectangle of 640.9 x 480.2 gives
    // 640 x 480.
    const bool sized = rect.width >= 1 && rect.height >= 1 && rect.width < 1e9f && rect.height < 1e9f;
    const int width = sized ? static_cast<int>(rect.width) : 0, height = sized ? static_cast<int>(rect.height) : 0;
    if (!sized || !PictureCodec::WithinBudget(width, height, 3)) {
        FileTool::FileLog("gallery: no scratch picture of " + std::to_string(rect.width) + " x " +
                              std::to_string(rect.height),
                          VarnuEnum::LogLevel::Warn);
        return;
    }
    // A resize keeps no pixels, so both cases make the picture anew.
    _readTexture = std::make_unique<Picture>(width, height, Picture::Format::RGB24);
}

void LocalImageView::ReleaseTemporary() { _readTexture.reset(); }

// The paths are separated by commas. One that loads replaces the pending picture and the preview,
// so of two good paths the second stays; the first that fails ends the loop and keeps what was
// loaded before it. An empty answer leaves an earlier pick pending.
void LocalImageView::picked(const std::string& paths) {
    if (paths.empty()) return;
    for (const std::string& path : StringUtil::Split(paths, ',')) {
        std::vector<std::uint8_t> bytes;
        auto picture = std::make_shared<platform::ui::Texture>(1, 1);
        if (!ImageTool::detail::readFile(path, bytes) || !PictureCodec::LoadImage(*picture, bytes)) {
            FileTool::FileLog("gallery: cannot load the picture " + path, VarnuEnum::LogLevel::Warn);
            return;
        }
        picture->apply();
        _tempImageTexture2D = picture;
        if (img_Preview) {
            img_Preview->setSprite(TextureTool::LoadSpriteFromTexture(picture));
            img_Preview->setPreserveAspect(true);
        }
        if (_isBase64) setActive(HelpLine, true);
    }
}

void LocalImageView::storePicture() {
    if (!_tempImageTexture2D) return;
    // Taken out before the callback runs, so a picture is reported once and a callback that
    // reopens the panel meets no pending one.
    const std::shared_ptr<platform::ui::Texture> picture = std::move(_tempImageTexture2D);
    _tempImageTexture2D = nullptr;
    const std::vector<std::uint8_t> bytes = PhotoFiles::EncodePng(*picture);
    // A copy, because the callback may call Show and replace the stored function while it runs.
    const VeskCallBack::CallBackByTwoObj callback = _cameraApplyPhoto;
    // This mode hands over a data URI and stores no photo file; the other hands over the stored
    // photo's name.
    if (_isBase64) {
        const std::string uri = PhotoFiles::SignatureDataUri(*picture);
        if (callback) callback(uri, bytes);
        return;
    }
    const std::string name = PhotoFiles::StorePhoto(bytes);
    // An empty name means that storing failed: the user gets an alert and the callback does not
    // run.
    if (name.empty()) {
        alert(std::string(ConstVar::PhotoNotSavedTips), true, 80);
        return;
    }
    if (callback) callback(name, bytes);
}

void LocalImageView::RegisterComponents() {
    platform::registerComponent<LocalImageView>("LocalImageView")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("img_Preview", &LocalImageView::img_Preview)
        .field("PreviewFooter", &LocalImageView::PreviewFooter)
        .field("btn_PhotoSave", &LocalImageView::btn_PhotoSave)
        .field("btn_CancelView", &LocalImageView::btn_CancelView)
        .field("btn_Change", &LocalImageView::btn_Change)
        .field("HelpLine", &LocalImageView::HelpLine);
}
