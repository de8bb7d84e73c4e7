/*
 * Lists the notes of one checklist item on two tabs, the current notes and the history, and opens
 * the panel for a new one. Show reads the parameters, empties both lists and selects the current
 * tab; changeType loads a tab whose list is empty, and _reloadList binds its rows over several
 * frames. An empty list thus means "not loaded", and clearing the lists is how the panel asks for
 * fresh data. After a note is saved, afterNoteSaved does this and updates the item's row and
 * detail panel in the editor.
 */
#include "panels/item/NotesControl.h"

#include "data/QorVar.h"
#include "host/MyScrollRect.h"
#include "host/SceneOpening.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "panels/item/NoteItem.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyToggleGroup.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

std::mutex NotesControl::LockLoadNote;

namespace {

using ShowParam::textParam;

}  // namespace

void NotesControl::awake() {
    SubPanel::awake();
    const platform::Weak<NotesControl> self(this);
    if (NavigationBar) NavigationBar->Backed = [self] {
        if (NotesControl* panel = self.get()) panel->Hide();
    };
    if (NewNoteBtn)
        VeskTrigger::BindEvent(NewNoteBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (NotesControl* panel = self.get()) panel->AddNote("");
        });
    if (NoteTypeGroup)
        NoteTypeGroup->BindEvents(
            [self](const std::string&, const std::string& name) {
                // Only the current tab is recognised by name; any other toggle of the group shows
                // the history.
                if (NotesControl* panel = self.get()) panel->changeType(name != kCurrentTabName);
            },
            nullptr);
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->setAnchoredPosition({content->anchoredPosition().x, 0});
}

SceneEditInspectionReport* NotesControl::editor() const { return EditReportScene(); }

std::any NotesControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

// The parameters are stored first because the reads below go through getUrlParam, and the ids must
// be set before selectCurrentTab, whose load uses them.
void NotesControl::Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _saveEnd = std::move(saveEnd);
    _showParams = std::move(showParams);
    ShowPanel(true);

    m_inspobjectid = textParam(getUrlParam("inspobjectid"));
    m_inspectionid = textParam(getUrlParam("inspectionid"));
    m_templateid = SceneOpening::NavigationInt(getUrlParam("templateid"));
    m_vehicleidNote = SceneOpening::NavigationInt(getUrlParam("notevehicleid"));
    m_vehicleid = SceneOpening::NavigationInt(getUrlParam("vehicleid"));
    m_itemtype = SceneOpening::NavigationInt(getUrlParam("itemtype"));
    m_itemid = SceneOpening::NavigationInt(getUrlParam("itemid"));
    m_noitem = SceneOpening::NavigationInt(getUrlParam("noitem"));
    m_isreadonly = SceneOpening::NavigationInt(getUrlParam("isreadonly"));
    const std::any data = getUrlParam("data");
    const auto* item = std::any_cast<std::shared_ptr<InspectionItemData>>(&data);
    // Without a usable "data" parameter an empty object takes its place, so later code can read
    // _data without a null test here; only its obj still has to be tested.
    _data = item && *item ? *item : std::make_shared<InspectionItemData>();

    if (NavigationBar) NavigationBar->SetTitle(_data->obj ? _data->obj->name.value_or("") : "");
    // Cleared so that changeType loads again and does not show the notes of the item opened
    // before.
    _currentNoteList.clear();
    _historyNoteList.clear();
    // Only the value 1 hides the button; any other value leaves it visible.
    if (NewNoteBtn) NewNoteBtn->setActive(m_isreadonly != 1);
    selectCurrentTab();
}

// Emptying the lists also stops a _reloadList in progress, which compares its index with the list
// size after each wait.
void NotesControl::Hide() {
    VI_ASSERT_MAIN_THREAD();
    HidePanel(true);
    _currentNoteList.clear();
    _historyNoteList.clear();
    _showParams.clear();
    _saveEnd = nullptr;
}

// Ends in changeType(false) in each case: directly without a toggle or when it is already on,
// otherwise through the group's event. Calling changeType after setIsOn as well would load the tab
// twice.
void NotesControl::selectCurrentTab() {
    if (!CurrentToggle) {
        changeType(false);
        return;
    }
    // Switching the toggle on makes the group report it, which shows the tab.
    if (CurrentToggle->isOn())
        changeType(false);
    else
        CurrentToggle->setIsOn(true);
}

void NotesControl::changeType(bool isAll) {
    VI_ASSERT_MAIN_THREAD();
    if (CurrentNotesContainer) CurrentNotesContainer->setActive(!isAll);
    if (AllNotesContainer) AllNotesContainer->setActive(isAll);
    const std::vector<inspection_notesEx>& list = isAll ? _historyNoteList : _currentNoteList;
    // A filled list is taken as loaded: its rows are still in the container, so only the layout is
    // renewed. A tab that has no notes is queried again each time it is selected.
    if (list.empty()) {
        if (isAll)
            inithistorydata();
        else
            inittempnotesdata();
        return;
    }
    const platform::Weak<NotesControl> self(this);
    UiTool::RunMethodAsync(this, [self] {
        if (NotesControl* panel = self.get()) panel->Relayout();
    });
}

// Gathers three sources in a fixed order, which is also the order of the rows: the editor's
// pending notes, the notes from the API, then those from the local query. Pending notes are copied
// because the editor still owns them; the others are moved out of temporary results.
void NotesControl::inittempnotesdata() {
    _currentNoteList.clear();
    if (SceneEditInspectionReport* e = editor())
        for (const inspection_notesEx& note : e->_tempInsepectionNotes)
            if (note.vehicleid == m_vehicleidNote && note.itemid == m_itemid) _currentNoteList.push_back(note);
    if (QorApi* a = UnDestoryWrapper::Api())
        for (inspection_notesEx& note : a->initInspectionNotes(m_inspobjectid, m_templateid, m_vehicleidNote, m_itemid))
            _currentNoteList.push_back(std::move(note));
    for (inspection_notesEx& note : QorSqliteTool::getRequestandReportNotesById(m_vehicleidNote, m_itemid, m_inspobjectid))
        _currentNoteList.push_back(std::move(note));
    // Each tab has its own number, index 0 for the current notes and 1 for the history, so
    // reloading one does not retire a pass of the other.
    startRoutine(_reloadList(false, ++generation_[0]));
}

void NotesControl::inithistorydata() {
    _historyNoteList.clear();
    if (QorApi* a = UnDestoryWrapper::Api()) _historyNoteList = a->initInspectionNotesHistory(m_vehicleidNote, m_itemid);
    startRoutine(_reloadList(true, ++generation_[1]));
}

platform::Routine NotesControl::_reloadList(bool isAll, int generation) {
    {
        std::lock_guard lock(LockLoadNote);
        loadedNoteCount = 0;
    }
    Node* container = isAll ? AllNotesContainer : CurrentNotesContainer;
    // A reference to the member, not a copy, so a clear during a wait is visible in the size tests
    // below.
    const std::vector<inspection_notesEx>& list = isAll ? _historyNoteList : _currentNoteList;
    if (!container) co_return;
    // Hides the rows of the previous list. With four old notes and two new ones, rows 2 and 3 are
    // not switched on again.
    for (Node* child : container->children())
        if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    const platform::Weak<NotesControl> self(this);
    // The count of this pass: the shared callback compares against it.
    const size_t rows = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        if (generation != generation_[isAll ? 1 : 0]) co_return;
        const std::string name = kRowName + std::to_string(i);
        Node* row = container->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowPath, container);
            if (!row) continue;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Puts reused and new rows alike into the order of the list.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::endOfFrame();
        // Hidden or reloaded meanwhile: the list this pass was building is gone.
        if (generation != generation_[isAll ? 1 : 0] || i >= list.size()) co_return;
        // BindData calls back at once for a note without photos, so this call must not be made
        // while holding LockLoadNote, which noteLoaded takes.
        if (auto* item = row->getComponent<NoteItem>())
            item->BindData(list[i], [self, isAll, generation, rows] {
                if (NotesControl* panel = self.get()) panel->noteLoaded(isAll, generation, rows);
            });
    }
    co_await platform::endOfFrame();
    // The first layout, made once the rows are bound; noteLoaded makes another when the photos are
    // in.
    Relayout();
}

void NotesControl::noteLoaded(bool isAll, int generation, size_t rows) {
    bool all = false;
    {
        std::lock_guard lock(LockLoadNote);
        // A late report from a retired pass is dropped, so it cannot complete the count of the
        // pass that followed.
        if (generation != generation_[isAll ? 1 : 0]) return;
        ++loadedNoteCount;
        // With three rows, the third report triggers the layout. It is done outside the lock, on
        // the container of the tab the pass belongs to.
        all = loadedNoteCount == static_cast<int>(rows);
    }
    if (all) Relayout(nullptr, isAll ? AllNotesContainer : CurrentNotesContainer);
}

void NotesControl::AddNote(const std::string& photo) {
    VI_ASSERT_MAIN_THREAD();
    SceneEditInspectionReport* e = editor();
    // Does nothing without a report editor, its new note panel or the item's data.
    if (!e || !e->NewNoteControl || !_data) return;
    // The type is worked out from the item's present defect sub-codes together with its own type,
    // so it is read at the time of adding and not taken from m_itemtype.
    const std::optional<int> itemtype =
        QorSqliteTool::getTypeforItem(_data->defectmm.getDsubcodemm(), _data->obj ? _data->obj->itemtype : std::nullopt);
    // "notevehicleid" is the unit stored in the note, and "vehicleid" is passed beside it as a
    // separate value. The keys must match those that NewNoteControl reads.
    ShowParams params{
        {"inspobjectid", _data->inspobjectid.value_or("")},
        {"inspectionid", m_inspectionid},
        {"templateid", m_templateid},
        {"notevehicleid", _data->vehicleid},
        {"vehicleid", m_vehicleid},
        {"itemtype", itemtype},
        {"itemid", _data->itemid},
    };
    const platform::Weak<NotesControl> self(this);
    e->NewNoteControl->Show(std::move(params), photo, [self] {
        if (NotesControl* panel = self.get()) panel->afterNoteSaved();
    });
}

void NotesControl::afterNoteSaved() {
    VI_ASSERT_MAIN_THREAD();
    // The new note is in the editor's pending list but not in these copies. Clearing both makes
    // each tab load again, and the panel returns to the current one.
    _currentNoteList.clear();
    _historyNoteList.clear();
    selectCurrentTab();
    const int count = NotesCount();
    SceneEditInspectionReport* e = editor();
    if (!e || !_data) return;
    InspectionItem* row = e->getInspectionItem(_data->truckTrailerInd, _data->itemid);
    if (row && row->_data) {
        // The row's colour value is 1 when the item has at least one note and 0 otherwise;
        // RefreshUI has to follow to show it.
        row->_data->color = count > 0 ? 1 : 0;
        row->RefreshUI();
    }
    // An open detail panel gets the new count and makes its own check. Only when it is closed and
    // the row's defect toggle exists but is off does the message appear here.
    if (e->ItemDetailControl && !e->ItemDetailControl->isHide()) {
        e->ItemDetailControl->RefreshNoteBtnTitle(count);
        e->ItemDetailControl->CheckHasDefectedBeforeNotes();
    } else if (row && row->DToggleSelect && !row->DToggleSelect->isOn()) {
        alert(kNoDefectText, false, 80);
    }
}

// Adds the pending notes to those of the API: one pending and two from the API give 3. Notes from
// the local query, which the current tab also lists, are not counted, so the tab can show more
// rows than this number.
int NotesControl::NotesCount() const {
    int count = 0;
    const std::optional<int> itemid = _data ? _data->itemid : std::nullopt;
    if (SceneEditInspectionReport* e = editor())
        for (const inspection_notesEx& note : e->_tempInsepectionNotes)
            if (note.vehicleid == m_vehicleidNote && note.itemid == itemid) ++count;
    if (QorApi* a = UnDestoryWrapper::Api())
        count += static_cast<int>(
            a->initInspectionNotes(_data ? _data->inspobjectid.value_or("") : "", m_templateid, m_vehicleidNote, itemid)
                .size());
    return count;
}

void NotesControl::RegisterComponents() {
    platform::registerComponent<NotesControl>("NotesControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("NewNoteBtn", &NotesControl::NewNoteBtn)
        .field("NoteTypeGroup", &NotesControl::NoteTypeGroup)
        .field("CurrentToggle", &NotesControl::CurrentToggle)
        .field("AllToggle", &NotesControl::AllToggle)
        .field("ShowHistoryToggle", &NotesControl::ShowHistoryToggle)
        .field("CurrentNotesContainer", &NotesControl::CurrentNotesContainer)
        .field("AllNotesContainer", &NotesControl::AllNotesContainer);
}
