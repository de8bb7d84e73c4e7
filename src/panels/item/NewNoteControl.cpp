/*
 * Collects the text and photos of one note and appends it to the report editor's pending notes.
 * Show resets the panel for each note; photos come in through addPhoto, from the opener, the
 * gallery or the camera, and each change of noteImageList is drawn by a new buildCells pass.
 * cellsGeneration_ lets a newer pass retire an older one that is still waiting for a frame. OnSave
 * reads the item's ids from _showParams only when the note is stored, so these must stay unchanged
 * while the panel is open.
 */
#include "panels/item/NewNoteControl.h"

#include <cstdint>
#include <optional>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/inspection_notesEx.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/HttpUtil.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/Layout.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/CameraView.h"
#include "widgets/LocalImageView.h"
#include "widgets/PhotoCell.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

using ShowParam::intParam;
std::optional<std::string> textParam(const std::any& value) { return ShowParam::optionalTextParam(value); }

// True for empty text and for text made only of the listed whitespace: "" and " \n" are blank, " a
// " is not.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

void NewNoteControl::awake() {
    SubPanel::awake();
    const platform::Weak<NewNoteControl> self(this);
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            if (NewNoteControl* panel = self.get()) panel->HidePanel(true);
        };
    // The action is a plain function pointer, so only lambdas without captures fit; they get the
    // panel as an argument, after the weak reference has been resolved.
    const auto bind = [self](Node* button, void (*action)(NewNoteControl&)) {
        if (!button) return;
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, action](Node*, EventData&) {
            if (NewNoteControl* panel = self.get()) action(*panel);
        });
    };
    if (SaveNoteBtn)
        VeskTrigger::BindAction(SaveNoteBtn, StoreActions, [self](Node*, EventData&) {
            NewNoteControl* panel = self.get();
            if (!panel) return;
            panel->alert(kSaveNotesToast, true, 80);
            panel->OnSave();
        });
    bind(CancelNoteBtn, [](NewNoteControl& p) { p.HidePanel(true); });
    bind(ImageBtn, [](NewNoteControl& p) {
        SceneEditInspectionReport* scene = p.EditReportScene();
        if (!scene || !scene->LocalImageView) {
            FileTool::FileLog("new note: no gallery panel in the current scene", VarnuEnum::LogLevel::Warn);
            return;
        }
        // The photo may be picked long after the click, so the callback holds its own weak
        // reference to the panel and ignores a result that is not a std::string.
        const platform::Weak<NewNoteControl> weak(&p);
        scene->LocalImageView->Show(
            [weak](std::any name, std::any) {
                const auto* text = std::any_cast<std::string>(&name);
                if (NewNoteControl* panel = weak.get(); panel && text) panel->addPhoto(*text);
            },
            false);
    });
    bind(PhotoBtn, [](NewNoteControl& p) {
        SceneEditInspectionReport* scene = p.EditReportScene();
        if (!scene || !scene->CameraView) {
            FileTool::FileLog("new note: no camera panel in the current scene", VarnuEnum::LogLevel::Warn);
            return;
        }
        const platform::Weak<NewNoteControl> weak(&p);
        scene->CameraView->Show(
            [weak](std::any name, std::any) {
                const auto* text = std::any_cast<std::string>(&name);
                if (NewNoteControl* panel = weak.get(); panel && text) panel->addPhoto(*text);
            },
            false);
    });
    if (NoteNameInput) {
        // The handler only raises a flag; update does the layout on each frame until the end of
        // editing clears it.
        NoteNameInput->onValueChanged().connect([self](const std::string&) {
            if (NewNoteControl* panel = self.get()) panel->_refreshTextHeight = true;
        });
        NoteNameInput->onEndEdit().connect([self](const std::string&) {
            NewNoteControl* panel = self.get();
            if (!panel) return;
            // The flag is cleared after a delay of 0.1, followed by one last layout, so the final
            // text still gets its height.
            UiTool::RunMethodDelay(
                panel,
                [self] {
                    if (NewNoteControl* p = self.get()) {
                        p->_refreshTextHeight = false;
                        p->Relayout();
                    }
                },
                0.1);
        });
    }
}

void NewNoteControl::update() {
    if (_refreshTextHeight) Relayout();
}

std::any NewNoteControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

// The panel is shown before the photos are handled, because rebuildCells does nothing while the
// node is inactive. The list is cleared before addPhoto, which would otherwise append to the
// photos of the previous note.
void NewNoteControl::Show(EditorPanels::ShowParams showParams, const std::string& photo,
                          VeskCallBack::CallBackFunction afterSave) {
    VI_ASSERT_MAIN_THREAD();
    _saveEnd = std::move(afterSave);
    _showParams = std::move(showParams);
    ShowPanel(true);
    noteImageList.clear();
    if (NoteNameInput) NoteNameInput->setTextWithoutNotify("");
    _refreshTextHeight = false;
    // Exactly one rebuild is started either way, since addPhoto starts its own. The one without a
    // photo is needed to hide the cells of the previous note.
    if (!photo.empty()) addPhoto(photo);
    else rebuildCells();
}

void NewNoteControl::Hide() { HidePanel(true); }

// Only bare names are kept because buildCells puts the attachments folder in front of them. The
// same name added twice is listed twice. A rejected name leaves the list as it was, but the cells
// are still rebuilt.
void NewNoteControl::addPhoto(const std::string& shortName) {
    if (HttpUtil::IsBareFileName(shortName))
        noteImageList.push_back(shortName);
    else
        FileTool::FileLog("new note: photo left out, not a bare file name: \"" + shortName + "\"",
                          VarnuEnum::LogLevel::Warn);
    rebuildCells();
}

void NewNoteControl::rebuildCells() {
    // An inactive panel starts no routine. The photo stays in noteImageList and is drawn by the
    // next rebuild.
    if (!node().activeInHierarchy()) return;
    startRoutine(buildCells());
}

platform::Routine NewNoteControl::buildCells() {
    // Raising the number first makes an older pass stop at its next check. The spinner shown below
    // is taken down by both ways out: at once for a retired pass, after a delay for a finished
    // one.
    const int generation = ++cellsGeneration_;
    UnDestoryWrapper::ShowLoading();
    Node* container = PhotosContainer;
    if (container)
        for (Node* child : container->children())
            if (child->name().find(kCellName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    // A copy, so that the loop's index stays valid when Show clears the list or addPhoto extends
    // it during a wait.
    const std::vector<std::string> names = noteImageList;
    const std::string folder = FileTool::getAttachmentsPath();
    for (size_t i = 0; i < names.size() && container; ++i) {
        if (generation != cellsGeneration_) break;
        const std::string name = kCellName + std::to_string(i);
        // Cells are reused by name: with two photos, PhotoCell0 and PhotoCell1 are shown again and
        // a PhotoCell2 from an earlier note stays hidden.
        Node* cell = container->findChild(name);
        if (!cell) {
            cell = platform::instantiate(kCellPath, container);
            if (!cell) continue;
            cell->setName(name);
            cell->setLocalScale({1, 1, 1});
        }
        cell->setAsLastSibling();
        cell->setActive(true);
        co_await platform::endOfFrame();
        if (generation != cellsGeneration_) break;
        // The name is joined straight to the folder, so the folder text has to bring its own
        // separator at the end.
        if (auto* photo = cell->getComponent<PhotoCell>()) photo->BindData(std::to_string(i), folder + names[i], nullptr);
    }
    // A retired pass skips this wait. A current one can be retired during it, which is why the
    // number is compared again right after.
    if (generation == cellsGeneration_) co_await platform::endOfFrame();
    if (generation != cellsGeneration_) {
        // A newer rebuild took over; it raised the spinner again.
        UnDestoryWrapper::HideLoading(false);
        co_return;
    }
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) platform::ui::rebuildLayoutNow(*content);
    // On the host, so the spinner comes down even when the scene goes meanwhile.
    const platform::Weak<NewNoteControl> self(this);
    UiTool::RunMethodDelay(
        QorVar::unDestoryWrapper,
        [self] {
            NewNoteControl* panel = self.get();
            if (panel && panel->MainScrollRect) panel->MainScrollRect->Refresh();
            UnDestoryWrapper::HideLoading(false);
        },
        0.5);
}

// With blank text or without a report editor it returns early: nothing is stored, the panel stays
// open and the opener is not called.
void NewNoteControl::OnSave() {
    VI_ASSERT_MAIN_THREAD();
    const std::string text = NoteNameInput ? NoteNameInput->text() : "";
    if (blank(text)) {
        alertError(kEmptyNoteToast, true, 80);
        return;
    }
    SceneEditInspectionReport* scene = EditReportScene();
    if (!scene) {
        FileTool::FileLog("new note: no report editor to keep the note", VarnuEnum::LogLevel::Warn);
        return;
    }
    inspection_notesEx note;
    // The id is the number of pending notes plus one, as text: with two notes pending the new one
    // gets "3".
    note.id = std::to_string(scene->_tempInsepectionNotes.size() + 1);
    note.inspobjectid = textParam(getUrlParam("inspobjectid"));
    note.itemtype = intParam(getUrlParam("itemtype"));
    note.templateid = intParam(getUrlParam("templateid"));
    note.itemid = intParam(getUrlParam("itemid"));
    // The note's unit comes from "notevehicleid", not from "vehicleid". NotesControl matches
    // pending notes by this field and the item id, so another value would keep the note out of its
    // list.
    note.vehicleid = intParam(getUrlParam("notevehicleid"));
    // Stored as typed; blank only decides whether it is accepted and trims nothing.
    note.notes = text;
    note.notetype = kInspectionNote;
    note.create_by = note.edit_by = scene->Account();
    note.create_dt = note.edit_dt = DateTime::now();
    std::string photos;
    // Joins the names with commas in the order they were added: a.jpg and b.jpg become
    // "a.jpg,b.jpg". Without photos the field is set to empty text.
    for (const std::string& name : noteImageList) photos += (photos.empty() ? "" : ",") + name;
    while (!photos.empty() && photos.back() == ',') photos.pop_back();
    note.photos = photos;
    scene->_tempInsepectionNotes.push_back(std::move(note));
    HidePanel(true);
    // Called last, so the opener finds the note already among the pending ones. The copy keeps the
    // function alive even if the callback opens the panel again and thereby replaces _saveEnd.
    if (const auto callback = _saveEnd) callback();
}

void NewNoteControl::RegisterComponents() {
    platform::registerComponent<NewNoteControl>("NewNoteControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("NoteNameInput", &NewNoteControl::NoteNameInput)
        .field("SaveNoteBtn", &NewNoteControl::SaveNoteBtn)
        .field("CancelNoteBtn", &NewNoteControl::CancelNoteBtn)
        .field("PhotoBtn", &NewNoteControl::PhotoBtn)
        .field("ImageBtn", &NewNoteControl::ImageBtn)
        .field("PhotosContainer", &NewNoteControl::PhotosContainer);
}
