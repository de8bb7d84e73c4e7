/*
 * Fills a row's image by trying sources in turn: the path must first resolve to the attachments
 * folder, then a thumbnail on disk is used, and last a download when the device is online.
 * BindData either runs `loaded` itself or hands it on to the loader or the download callbacks. The
 * path as given is stored, and a tap passes it to the photo viewer.
 */
#include "widgets/PhotoCell.h"

#include <filesystem>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "widgets/ImageControl.h"
#include "widgets/PhotoFiles.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

::ImageControl* sceneViewer() {
    // Looked up at each tap, since the current scene can change after the cell wakes. Without a
    // host, or with a scene that is not a SceneBase, the result is null and the tap does nothing.
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    auto* scene = host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
    return scene ? scene->ImageControl : nullptr;
}

}  // namespace

void PhotoCell::awake() {
    // The click handler holds the cell weakly, so a click that arrives after its destruction is
    // ignored.
    const platform::Weak<PhotoCell> self(this);
    if (PhotoImage)
        VeskTrigger::BindEvent(&PhotoImage->node(), ActionEventType::OnClick, [self](Node*, EventData&) {
            if (!self) return;
            if (::ImageControl* viewer = sceneViewer()) viewer->Show(self->_path);
        });
}

void PhotoCell::BindData(const std::string& idTitle, const std::string& path, VeskCallBack::CallBackFunction loaded) {
    VI_ASSERT_MAIN_THREAD();
    (void)idTitle;
    if (IdText) IdText->setText("");
    _path = path;
    if (path.empty()) {
        if (loaded) loaded();
        return;
    }
    const std::optional<std::string> local = PhotoFiles::AttachmentPath(path);
    if (!local) {
        FileTool::FileLog("photo cell: not a photo of the attachments folder: " + path, VarnuEnum::LogLevel::Warn);
        if (loaded) loaded();
        return;
    }
    const std::string thumbnail = PhotoFiles::ThumbnailPath(*local);
    std::error_code ec;
    // The error_code overload makes a file system error count as a missing thumbnail instead of
    // throwing into the row's binding.
    if (std::filesystem::is_regular_file(thumbnail, ec)) {
        loadThumbnail(thumbnail, std::move(loaded));
        return;
    }
    if (!AppTool::LocalNetConnectionStatus()) {
        if (loaded) loaded();
        return;
    }
    const std::string name = std::filesystem::path(*local).filename().string();
    const platform::Weak<PhotoCell> self(this);
    HttpUtil::downAttachmentDataAsync(
        QorApi::downloadAttachDataUrl + name, FileTool::getAttachmentsPath(),
        [self, thumbnail, loaded](const std::string& downloaded) {
            // Comes before the test of the cell, so it also runs when the row was destroyed during
            // the download.
            QorVar::RefreshFailedAttachments(downloaded, true, false);
            if (PhotoCell* cell = self.get())
                cell->loadThumbnail(thumbnail, loaded);
            else if (loaded)
                loaded();
        },
        [loaded](const std::string&) {
            if (loaded) loaded();
        });
}

void PhotoCell::loadThumbnail(const std::string& thumbnail, VeskCallBack::CallBackFunction loaded) {
    // On the host, so that `loaded` runs even when the row is parked meanwhile.
    UiTool::LoadSpriteImageAsync(PhotoImage, "file://" + thumbnail, nullptr, std::move(loaded));
}

void PhotoCell::RegisterComponents() {
    platform::registerComponent<PhotoCell>("PhotoCell")
        .field("IdText", &PhotoCell::IdText)
        .field("PhotoImage", &PhotoCell::PhotoImage);
}
