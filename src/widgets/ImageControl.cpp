/*
 * Puts one image into the sliding panel of the base class, either from a file, downloaded first if
 * it is not on disk, or from base64 data. Show raises the loading count once the path is accepted,
 * and its branches lead to loadFile, showNothing or a direct HideLoading, which bring it down
 * again. The callbacks hold weak references because a download or load can finish after the viewer
 * is gone. When a picture is in place it gets its native size, then the zoom is reset and the
 * scroll area laid out again.
 */
#include "widgets/ImageControl.h"

#include <filesystem>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/NavigationBar.h"
#include "host/TextureTool.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "widgets/PhotoFiles.h"
#include "widgets/ScaleTouch.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void ImageControl::awake() {
    SubPanel::awake();
    const platform::Weak<ImageControl> self(this);
    // Both closing handlers test a weak reference, so a call after the viewer is gone does
    // nothing.
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            if (self) self->Hide();
        };
    VeskTrigger::BindEvent(PhotosContainer, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->Hide();
    });
    // Out of view until the first opening.
    TogglePanel(false, false);
}

void ImageControl::ResetScale() {
    if (ScaleTouch) ScaleTouch->Reset_Scale();
}

void ImageControl::Hide() { HidePanel(true); }

void ImageControl::Show(const std::string& path) {
    VI_ASSERT_MAIN_THREAD();
    // Cleared first so that the previous photo is not seen while the next one loads.
    if (PhotoImage) PhotoImage->setSprite(nullptr);
    // An empty path only clears the photo and the zoom; the panel is neither opened nor closed.
    if (path.empty()) {
        ResetScale();
        return;
    }
    const std::optional<std::string> local = PhotoFiles::AttachmentPath(path);
    if (!local) {
        FileTool::FileLog("photo viewer: not a photo of the attachments folder: " + path, VarnuEnum::LogLevel::Warn);
        ResetScale();
        return;
    }
    UnDestoryWrapper::ShowLoading();
    std::error_code ec;
    // With the error code overload, a file system error counts as a missing file instead of
    // throwing.
    if (std::filesystem::is_regular_file(*local, ec)) {
        loadFile(*local);
    } else if (AppTool::LocalNetConnectionStatus()) {
        const std::string name = std::filesystem::path(*local).filename().string();
        const platform::Weak<ImageControl> self(this);
        const std::string file = *local;
        HttpUtil::downAttachmentDataAsync(
            QorApi::downloadAttachDataUrl + name, FileTool::getAttachmentsPath(),
            [self, file](const std::string& downloaded) {
                // Runs whether or not the viewer still exists, as the download's result does not
                // depend on it.
                QorVar::RefreshFailedAttachments(downloaded, true, false);
                if (ImageControl* viewer = self.get())
                    viewer->loadFile(file);
                else
                    UnDestoryWrapper::HideLoading(false);
            },
            [self](const std::string&) {
                if (ImageControl* viewer = self.get())
                    viewer->showNothing();
                else
                    UnDestoryWrapper::HideLoading(false);
            });
    } else {
        showNothing();
    }
    ShowPanel(true);
}

void ImageControl::loadFile(const std::string& path) {
    const platform::Weak<ImageControl> self(this);
    // On the host, so that the loading count comes down even when the viewer has gone.
    UiTool::LoadSpriteImageAsync(PhotoImage, "file://" + path, nullptr, [self] {
        if (ImageControl* viewer = self.get()) {
            // Without a sprite, as after a failed load, the native size is skipped but the zoom
            // and layout are still reset.
            if (viewer->PhotoImage && viewer->PhotoImage->sprite()) viewer->PhotoImage->setNativeSize();
            viewer->ResetScale();
            viewer->Relayout(viewer->MainScrollRect);
        }
        UnDestoryWrapper::HideLoading(false);
    });
}

void ImageControl::showNothing() {
    ResetScale();
    Relayout(MainScrollRect);
    UnDestoryWrapper::HideLoading(false);
}

void ImageControl::ShowBase64(const std::string& data) {
    VI_ASSERT_MAIN_THREAD();
    if (PhotoImage) PhotoImage->setSprite(nullptr);
    const std::string_view prefix = "data:image/png;base64";
    // Data shorter than the prefix also fails the comparison and is refused like an empty string.
    if (data.empty() || data.compare(0, prefix.size(), prefix) != 0) {
        ResetScale();
        return;
    }
    // No loading count is raised on this path, so the callback below lowers none.
    TextureTool::LoadBase64Image(PhotoImage, data);
    const platform::Weak<ImageControl> self(this);
    ShowPanel(true, nullptr, [self] {
        ImageControl* viewer = self.get();
        if (!viewer) return;
        if (viewer->PhotoImage && viewer->PhotoImage->sprite()) viewer->PhotoImage->setNativeSize();
        viewer->ResetScale();
        viewer->Relayout(viewer->MainScrollRect);
    });
}

// The type NavigationBar needs its leading :: because the inherited member of that name hides it.
void ImageControl::RegisterComponents() {
    platform::registerComponent<ImageControl>("ImageControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("PhotosContainer", &ImageControl::PhotosContainer)
        .field("PhotoImage", &ImageControl::PhotoImage)
        .field("ScaleTouch", &ImageControl::ScaleTouch);
}
