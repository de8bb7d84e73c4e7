/*
 * Runs the user settings from picking a signature to storing it, along with the panel's other
 * buttons. A picture from the gallery, the camera or the pad becomes the single entry of
 * signImageList, and a routine rebuilds the cell that shows it. The user row changes only in
 * OnSave, which writes it to the local database, starts the upload and reports success once the
 * row's upload mark is gone. Show has to come first, since it supplies the row and the end
 * callback. Callbacks that need the panel later hold it weakly and do nothing once it is gone.
 */
#include "scenes/settings/UserSettingControl.h"

#include <utility>

#include "data/AppTool.h"
#include "data/Base64.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "host/ActionRun.h"
#include "host/DialogViews.h"
#include "host/ImageTool.h"
#include "host/Picture.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/render/Renderer.h"
#include "scenes/settings/DrawingPad.h"
#include "scenes/login/SceneIndex.h"
#include "scenes/settings/SignaturePad.h"
#include "scenes/settings/UserRowSave.h"
#include "widgets/CameraView.h"
#include "widgets/LocalImageView.h"
#include "widgets/SignPhotoCell.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

constexpr int kSignatureWidth = 570;
constexpr int kSignatureHeight = 120;
constexpr const char* kCellName = "IndexPhotoCell";
constexpr const char* kCellPath = "Game2D/Controls/Index/IndexPhotoCell";
constexpr const char* kSaveSuccess = "Save success";
constexpr const char* kSaveFailed = "Save failed";
constexpr const char* kDescriptionTitle = "Please write a description";
constexpr const char* kDescriptionEmpty = "Upload diagnostic data description can not be null";
constexpr const char* kClearQuestion =
    "All local data on the phone will be removed and all data will be re-downloaded from the web server.  Are you "
    "sure that you want to continue?";
constexpr const char* kClearSuccess = "Clear local data success";

UnDestoryWrapper* host() { return QorVar::unDestoryWrapper; }

SceneBase* currentSceneBase() {
    UnDestoryWrapper* h = host();
    return h ? dynamic_cast<SceneBase*>(h->CurrentScene.get()) : nullptr;
}

// Callback results may carry a std::string or a const char*. A null pointer, an empty any or
// another type gives "", so callers treat an unexpected result like a missing text.
std::string textOf(const std::any& value) {
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* text = std::any_cast<const char*>(&value)) return *text ? *text : "";
    return "";
}

// The main menu's share of the panel: log-out, password change and its synchronisation.
SceneIndex* menu() {
    // The cast gives null when another screen is current, so the log-out and password buttons then
    // do nothing, while menuSync falls back to the host.
    UnDestoryWrapper* h = host();
    return h ? dynamic_cast<SceneIndex*>(h->CurrentScene.get()) : nullptr;
}
void menuLogOut() {
    if (SceneIndex* scene = menu()) scene->LogOut();
}
void menuChangePassword() {
    if (SceneIndex* scene = menu()) scene->ChangePassword();
}
// The menu's full synchronisation with its result toasts (the host's on another screen); done
// gets its result code.
void menuSync(std::function<void(const std::string&)> done) {
    if (SceneIndex* scene = menu()) {
        scene->Sync(true, [done](const std::string& code) { done(code); });
        return;
    }
    UnDestoryWrapper* h = host();
    if (!h) {
        // Without a host nothing can be synchronised, yet done must still be called so that the
        // waiting caller can finish. clearLocalData counts "3" as a failure.
        done("3");
        return;
    }
    h->Sync(true, nullptr, [done](std::any result) { done(textOf(result)); });
}

}  // namespace

void UserSettingControl::awake() {
    SubPanel::awake();
    const platform::Weak<UserSettingControl> self(this);
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            if (self) self->HidePanel(true);
        };
    auto bind = [](Node* button, std::function<void()> action) {
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [action](Node*, EventData&) { action(); });
    };
    bind(LogoutBtn, [] { menuLogOut(); });
    bind(PasswordBtn, [] { menuChangePassword(); });
    bind(TroubleBtn, [] {
        if (UnDestoryWrapper* h = host()) h->TroubleShoot();
    });
    bind(DrawBtn, [self] {
        if (self && self->SignaturePad) self->SignaturePad->Show(true, "");
    });
    bind(GenerateBtn, [self] {
        if (!self || !self->SignaturePad) return;
        if (!self->_user) {
            self->alert(std::string(ConstVar::NoUserRowTip), false, 80);
            return;
        }
        // A null name counts as empty but the blank between the two stays, so first name "A"
        // without a last name is shown as "A ".
        self->SignaturePad->Show(false, self->_user->ffirst_name.value_or("") + " " + self->_user->flast_name.value_or(""));
    });
    bind(SigPadClearBtn, [self] {
        if (self && self->DrawingPad) self->DrawingPad->clearDrawing();
    });
    // Cancelling takes no picture of the pad, so signImageList keeps the signature it had before
    // the pad was opened.
    bind(SigPadCancelBtn, [self] {
        if (self && self->SignaturePad) self->SignaturePad->Hide();
    });
    bind(SigPadOKBtn, [self] {
        if (self) self->startRoutine(self->onCloseDrawingPad());
    });
    bind(ImageBtn, [self] {
        SceneBase* scene = currentSceneBase();
        if (!self || !scene || !scene->LocalImageView) return;
        scene->LocalImageView->Show(
            [self](std::any text, std::any) {
                if (self) self->applyPicture(text);
            },
            true);
    });
    bind(PhotoBtn, [self] {
        SceneBase* scene = currentSceneBase();
        if (!self || !scene || !scene->CameraView) return;
        scene->CameraView->Show(
            [self](std::any text, std::any) {
                if (self) self->applyPicture(text);
            },
            true);
    });
    VeskTrigger::BindAction(SaveNoteBtn, StoreActions, [self](Node*, EventData&) {
        if (self) self->OnSave();
    });
    // Leaves without writing the row or calling _saveEnd. A picture chosen but not saved is
    // dropped when the next Show replaces signImageList.
    bind(CancelNoteBtn, [self] {
        if (self) self->HidePanel(true);
    });
    bind(ReportProblemBtn, [self] {
        if (self) self->reportProblem();
    });
    bind(ClearLocalDataBtn, [self] {
        if (self) self->clearLocalData();
    });
}

void UserSettingControl::Show(std::map<std::string, std::any> showParams, const std::string& imagedata,
                              VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _showParams = std::move(showParams);
    // getUrlParam reads _showParams, so the parameters have to be stored before this line. A
    // missing or unsuitable "user" leaves _user null, which OnSave and the Generate button answer
    // with a toast.
    _user = UserRowSave::userFromParam(getUrlParam("user"));
    _saveEnd = std::move(saveEnd);
    // Must come before refreshSignatureCell, which starts nothing while the panel is inactive.
    ShowPanel(true);
    signImageList = {imagedata};
    refreshSignatureCell();
}

void UserSettingControl::Hide() { HidePanel(true); }

std::any UserSettingControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

void UserSettingControl::refreshSignatureCell() {
    // The routine runs on the panel, which is active from ShowPanel on.
    if (node().activeInHierarchy()) startRoutine(rebuildSignatureCell());
}

// Hides the old cells, then takes one cell per entry, found by its name, such as
// "IndexPhotoCell0", or created when there is none yet. Cells are therefore reused from one
// rebuild to the next, and those without an entry stay hidden.
platform::Routine UserSettingControl::rebuildSignatureCell() {
    ShowLoading();
    if (PhotosContainer)
        for (Node* child : PhotosContainer->children())
            if (child->name().find(kCellName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    // The loop waits for frames between entries, and a new picture may replace signImageList
    // meanwhile. Walking a copy keeps the entries valid across those waits.
    const std::vector<std::string> entries = signImageList;
    for (std::size_t i = 0; i < entries.size() && PhotosContainer; ++i) {
        const std::string name = kCellName + std::to_string(i);
        Node* cell = PhotosContainer->findChild(name);
        if (!cell) {
            cell = platform::instantiate(kCellPath, PhotosContainer);
            // Skipping the entry instead of returning lets the routine reach HideLoading, without
            // which the loading display from the start would not be taken back here.
            if (!cell) continue;
            cell->setName(name);
            cell->setLocalScale({1, 1, 1});
        }
        // Moving each cell to the end in turn puts the cells in entry order, whichever of them
        // existed before.
        cell->setAsLastSibling();
        cell->setActive(true);
        co_await platform::nextFrame();
        if (auto* photo = cell->getComponent<SignPhotoCell>()) photo->BindData(std::to_string(i), entries[i], nullptr);
    }
    co_await platform::nextFrame();
    Relayout();
    HideLoading();
}

// Replaces the picture instead of adding one, which keeps the list at a single entry. A result
// that is not text becomes "" and so clears the signature shown.
void UserSettingControl::applyPicture(const std::any& text) {
    signImageList = {textOf(text)};
    refreshSignatureCell();
}

// Scales the picture, encodes it as PNG and wraps that in a data URI. A failure to scale or encode
// gives "", which captureDrawingPad takes as a reason to keep the former signature.
std::string UserSettingControl::signatureOf(const platform::ui::Texture& screen) {
    // A copy first, so the read-back stays as it was read.
    platform::ui::Texture copy(screen.width(), screen.height());
    copy.load(screen.width(), screen.height(), screen.rgba());
    const auto scaled = ImageTool::ScaleTexture(copy, kSignatureWidth, kSignatureHeight);
    if (!scaled) return "";
    const std::vector<std::uint8_t> png = PictureCodec::EncodePng(PictureCodec::FromTexture(*scaled));
    if (png.empty()) return "";
    return std::string(ConstVar::PngDataUriPrefix) +
           Base64::Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

platform::Routine UserSettingControl::captureDrawingPad() {
    // The signature is read from the screen, so the frame has to be drawn first. Whatever is
    // visible inside the pad's rectangle is taken, including a generated name lying over the
    // surface.
    co_await platform::endOfFrame();
    if (!DrawingPad) co_return;
    const platform::ui::Rect rect = DrawingPad::screenLocation(DrawingPad->node());
    const auto screen = platform::render::Renderer::captureScreen(rect);
    if (!screen || screen->width() <= 0 || screen->height() <= 0) {
        FileTool::FileLog("the signature pad could not be read from the screen", VarnuEnum::LogLevel::Error);
        co_return;
    }
    const std::string signature = signatureOf(*screen);
    // On failure the list stays as it was, so a capture that did not work does not wipe the
    // signature already shown.
    if (!signature.empty()) signImageList = {signature};
}

platform::Routine UserSettingControl::onCloseDrawingPad() {
    platform::Routine capture = captureDrawingPad();
    // The capture has to finish before the overlay is hidden. Hidden first, a generated name would
    // be gone from the screen and missing from the signature.
    co_await std::move(capture);
    if (SignaturePad) SignaturePad->Hide();
    refreshSignatureCell();
}

void UserSettingControl::OnSave() {
    VI_ASSERT_MAIN_THREAD();
    if (!_user) {
        alert(std::string(ConstVar::NoUserRowTip), false, 80);
        return;
    }
    const std::string shown = signImageList.empty() ? std::string() : signImageList.front();
    // An unchanged signature needs no write and no upload: the panel closes and the caller's
    // callback runs as after a real save. A null column counts as "", so opening without a
    // signature and saving at once ends here too.
    if (signImageList.empty() || shown == _user->fdigitalsignature.value_or("")) {
        HidePanel(true);
        if (_saveEnd) _saveEnd();
        return;
    }
    // Taken before the first change, because updateColumns puts this copy back when the database
    // refuses the write. The row is shared with the giver, who would otherwise see a signature
    // that was not stored.
    const t_user before = *_user;
    const DateTime now = DateTime::now();
    _user->fdigitalsignature = shown;
    // Marks the row as waiting for upload. It is written together with the signature, and
    // rowUploaded later looks for this same value.
    _user->local_status = 2;
    // Cuts the time to whole seconds: at 10:20:30.456 the 456 milliseconds are subtracted, which
    // leaves 10:20:30.000.
    _user->edit_dt = now.addMilliseconds(-now.millisecond());
    if (!UserRowSave::updateColumns(*_user, before, "fdigitalsignature,local_status,edit_dt",
                                    "fdigitalsignature save")) {
        // The row has its old values again and the panel stays open with the new picture, so
        // pressing Save once more repeats the whole attempt.
        alert(kSaveFailed, true);
        return;
    }
    UnDestoryWrapper* h = host();
    if (!h) {
        alert(kSaveFailed, true);
        return;
    }
    const platform::Weak<UserSettingControl> self(this);
    auto answered = [self](std::any result) {
        UserSettingControl* panel = self.get();
        if (!panel) return;
        const auto* code = std::any_cast<int>(&result);
        // Success takes both an int result of 0 and a row without its upload mark; a result of
        // another type counts as failure. After a failure the panel stays open and _saveEnd is not
        // called, while the local row keeps the new signature.
        if (!code || *code != 0 || !UserRowSave::rowUploaded(panel->_user ? panel->_user->faccount : std::nullopt)) {
            panel->alert(kSaveFailed, true);
            return;
        }
        panel->alert(kSaveSuccess, true);
        panel->HidePanel(true);
        if (panel->_saveEnd) panel->_saveEnd();
    };
    // The save's run goes on until the upload has answered.
    const auto carried = ActionRun::carry(answered);
    h->startRoutine(QorApi::goUploadTables("t_user", carried));
}

void UserSettingControl::reportProblem() {
    if (!AppTool::LocalNetConnectionStatus()) {
        alert(std::string(ConstVar::NeedNetWorkStr), false, 80);
        return;
    }
    SceneBase* scene = currentSceneBase();
    if (!scene) return;
    Node* parent = &scene->node();
    const platform::Weak<UserSettingControl> self(this);
    const platform::Weak<Node> where(parent);
    // Receives the text entered in the editor and decides whether it is sent. An empty one is
    // refused: the editor is found by its view name under the scene, PreventSave is called on it,
    // and a toast gives the reason. Both the panel and the scene node are held weakly, since the
    // answer comes after this method has returned.
    auto check = [self, where](std::any, std::any text) {
        UserSettingControl* panel = self.get();
        if (!panel) return;
        const std::string description = textOf(text);
        if (description.empty()) {
            Node* editor = where ? where->findChild(std::string(ConstVar::ViewNameTextEdit)) : nullptr;
            if (auto* view = editor ? editor->getComponent<ITextEditView>() : nullptr) view->PreventSave();
            panel->alert(kDescriptionEmpty, false, 80);
            return;
        }
        panel->sendProblem(description);
    };
    // The save callback does nothing because check does the sending itself. Sending from both
    // would also let a refused text through.
    VeskViewApi::EditText(kDescriptionTitle, "", [](const std::string&) {}, parent, 200, nullptr, "Send", "Cancel",
                          check, false);
}

void UserSettingControl::sendProblem(const std::string& text) {
    UnDestoryWrapper* h = host();
    if (!h) return;
    UnDestoryWrapper::ProblemReportEnding ending;
    ending.archiveFailedToast = std::string(ConstVar::UploadDiagnosticFailedTip);
    ending.resetAfterUpload = false;
    ending.databaseWithoutLog = true;
    h->sendProblem(text, ending);
}

void UserSettingControl::clearLocalData() {
    // Checked before the question is asked, because the data removed from the phone has to be
    // downloaded again.
    if (!AppTool::LocalNetConnectionStatus()) {
        alert(std::string(ConstVar::NeedNetWorkStr), false, 80);
        return;
    }
    UnDestoryWrapper* h = host();
    if (!h) return;
    auto yes = [] {
        // The host is looked up again because the question is answered later, when the pointer
        // from the outer method may no longer hold.
        UnDestoryWrapper* wrapper = host();
        if (!wrapper) return;
        // Handed to the host's reset as the step that fetches the data again. resetEnded is called
        // before the toast and whatever the result code, so a failed synchronisation also tells
        // the reset that its step is over.
        auto resync = [](VeskCallBack::CallBackFunction resetEnded) {
            menuSync([resetEnded](const std::string& result) {
                if (resetEnded) resetEnded();
                UnDestoryWrapper* w = host();
                if (!w) return;
                // Only a synchronisation that ended well leaves the phone with the server's data.
                if (result == "0" || result == "5") w->alert(kClearSuccess, false, 80);
                else w->alert(std::string(ConstVar::ClearLocalDataResyncFailedTip), false, 80);
            });
        };
        auto noDatabase = [] {
            if (UnDestoryWrapper* w = host()) w->alert(std::string(ConstVar::SystemFileMissingTip), false, 80);
        };
        wrapper->resetLocalDataThen(resync, noDatabase);
    };
    VeskViewApi::MessageBox(kClearQuestion, yes, h->GameUiMain, [] {}, "Yes", "No", "", true, 0);
}

void UserSettingControl::RegisterComponents() {
    // The first four fields belong to the SubPanel base and are listed here too, so that this
    // panel's template can fill them.
    platform::registerComponent<UserSettingControl>("UserSettingControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("SaveNoteBtn", &UserSettingControl::SaveNoteBtn)
        .field("CancelNoteBtn", &UserSettingControl::CancelNoteBtn)
        .field("PhotoBtn", &UserSettingControl::PhotoBtn)
        .field("ImageBtn", &UserSettingControl::ImageBtn)
        .field("DrawBtn", &UserSettingControl::DrawBtn)
        .field("GenerateBtn", &UserSettingControl::GenerateBtn)
        .field("SignaturePad", &UserSettingControl::SignaturePad)
        .field("SigPadOKBtn", &UserSettingControl::SigPadOKBtn)
        .field("SigPadCancelBtn", &UserSettingControl::SigPadCancelBtn)
        .field("SigPadClearBtn", &UserSettingControl::SigPadClearBtn)
        .field("DrawingPad", &UserSettingControl::DrawingPad)
        .field("ReportProblemBtn", &UserSettingControl::ReportProblemBtn)
        .field("ClearLocalDataBtn", &UserSettingControl::ClearLocalDataBtn)
        .field("PasswordBtn", &UserSettingControl::PasswordBtn)
        .field("LogoutBtn", &UserSettingControl::LogoutBtn)
        .field("TroubleBtn", &UserSettingControl::TroubleBtn)
        .field("PhotosContainer", &UserSettingControl::PhotosContainer);
}
