/*
 * Edits the sub-code defects and repairs of one inspection item. Opening loads the sub-codes with
 * their defect and repair entries, and each tab builds its rows the first time it is shown. From
 * then on a row's parent list is its state: buttons move rows between the selectable and the
 * defect list, and saving reads the parents back. The save writes two texts into the report
 * editor's row, defects first and repairs second, because the second step reads and corrects what
 * the first left. Sub-codes of a tab that was not built are saved from the loaded entries.
 */
#include "alternatives/ItemDetailControl1.h"

#include <algorithm>
#include <set>
#include <utility>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/ReqObjStatus.h"
#include "data/SubcodeMMGroupEx.h"
#include "host/SceneBase.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "panels/item/ItemDetailControl.h"
#include "panels/item/SubCodeDataItem.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyToggleGroup.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;
using Live = ItemDetailControl;

namespace {

using ShowParam::intParam;
using ShowParam::textParam;

// Gives the first match, so of two entries with one id the later is never used. A missing id or no
// match gives null, and null entries are skipped.
SubcodeMMGroup::Entry firstWithId(const std::vector<SubcodeMMGroup::Entry>& entries, std::optional<int> id) {
    if (!id) return nullptr;
    for (const auto& entry : entries)
        if (entry && entry->id == *id) return entry;
    return nullptr;
}

// Only a MAJOR entry counts: maintenance counts as minor.
int typeCount(int type) { return type == ItemType::MAINTENANCE ? 0 : type; }

// An empty date and the literal word "undefined" both count as no date, so "undefined" is never
// passed on to a saved text.
std::string dateOrNow(const std::string& date, const std::string& now) {
    return date.empty() || date == "undefined" ? now : date;
}

void dropLast(std::string& text, char c) {
    if (!text.empty() && text.back() == c) text.pop_back();
}

void setActive(Node* node, bool on) {
    if (node) node->setActive(on);
}

}  // namespace

SceneEditInspectionReport* ItemDetailControl1::editor(const char* what) const {
    SceneEditInspectionReport* scene = EditReportScene();
    if (!scene)
        FileTool::FileLog(std::string("second item panel: no report editor for ") + what, VarnuEnum::LogLevel::Warn);
    return scene;
}

Node* ItemDetailControl1::boxParent() const {
    SceneEditInspectionReport* scene = EditReportScene();
    if (!scene) return nullptr;
    return scene->Root ? &scene->Root->node() : &scene->node();
}

// The test for a parent comes first because both list fields can be unset: a row without a parent
// would otherwise match a null list.
bool ItemDetailControl1::inDefectList(const SubCodeDataItem* row) const {
    if (!row) return false;
    const Node* parent = row->node().parent();
    return parent && (parent == MinorDefectListTable || parent == MajorDefectListTable);
}

bool ItemDetailControl1::inSelList(const SubCodeDataItem* row) const {
    if (!row) return false;
    const Node* parent = row->node().parent();
    return parent && (parent == MinorSelListTable || parent == MajorSelListTable);
}

// ---- Set-up ----------------------------------------------------------------------------------

void ItemDetailControl1::awake() {
    SubPanel::awake();
    const platform::Weak<ItemDetailControl1> self(this);
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            if (self) self->SaveSelect();
        };
    const auto bind = [self](Node* node, void (ItemDetailControl1::*handler)()) {
        VeskTrigger::BindEvent(node, ActionEventType::OnClick, [self, handler](Node*, EventData&) {
            if (ItemDetailControl1* panel = self.get()) (panel->*handler)();
        });
    };
    VeskTrigger::BindEvent(PrevBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (ItemDetailControl1* panel = self.get(); panel && panel->_prevCallback) panel->_prevCallback(panel->_data);
    });
    VeskTrigger::BindEvent(NextBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (ItemDetailControl1* panel = self.get(); panel && panel->_nextCallback) panel->_nextCallback(panel->_data);
    });
    bind(SaveBtn, &ItemDetailControl1::SaveSelect);
    if (ItemText) bind(&ItemText->node(), &ItemDetailControl1::showItemName);
    VeskTrigger::BindEvent(ViewNotesBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (ItemDetailControl1* panel = self.get()) panel->viewNotes(panel->_data);
    });
    VeskTrigger::BindEvent(AddNotesBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (ItemDetailControl1* panel = self.get()) panel->AddNote("");
    });
    bind(PhotoBtn, &ItemDetailControl1::openCamera);
    bind(ViewHelpNotesBtn, &ItemDetailControl1::openHelp);
    bind(MinorAddDefectBtn, &ItemDetailControl1::AddSelectMinorToDefectList);
    bind(MinorRemoveDefectBtn, &ItemDetailControl1::RemoveSelectMinorFromDefectList);
    bind(MinorRepaireDefectBtn, &ItemDetailControl1::RepaireSelectMinorInDefectList);
    bind(MajorAddDefectBtn, &ItemDetailControl1::AddSelectMajorToDefectList);
    bind(MajorRemoveDefectBtn, &ItemDetailControl1::RemoveSelectMajorFromDefectList);
    bind(MajorRepaireDefectBtn, &ItemDetailControl1::RepaireSelectMajorInDefectList);
    // Only the name of the toggle counts: the minor toggle's name shows the minor tab, and every
    // other name the major one.
    if (ItemTypeGroup)
        ItemTypeGroup->BindEvents(
            [self](std::string toggleName, std::string) {
                if (self) self->typeChange(toggleName == Live::kMinorToggleName, true);
            },
            nullptr);
    UiTool::Hide(PrevBtn);
    UiTool::Hide(NextBtn);
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->rectTransform().setAnchoredPosition({0, 0});
}

// ---- Opening and loading -------------------------------------------------------------------

std::any ItemDetailControl1::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

void ItemDetailControl1::Show(EditorPanels::ShowParams showParams, bool isFromCheckD,
                              VeskCallBack::CallBackByOneObj saveEnd, VeskCallBack::CallBackByOneObj prevCallback,
                              VeskCallBack::CallBackByOneObj nextCallback) {
    VI_ASSERT_MAIN_THREAD();
    _showParams = showParams;
    _isFromCheckD = isFromCheckD;
    _saveEnd = std::move(saveEnd);
    _prevCallback = std::move(prevCallback);
    _nextCallback = std::move(nextCallback);
    ShowPanel(true, [] {}, nullptr);
    ReloadData(std::move(showParams));
}

// Cuts by UTF-16 units, not by bytes, so a letter of several UTF-8 bytes isn't split. The dots
// come on top of the limit: with a limit of 10, a name of 12 plain letters would give 10 letters
// and "...", and a name of exactly 10 would stay whole.
std::string ItemDetailControl1::ShortName(const std::string& name) {
    const std::u16string units = platform::ui::utf8ToUtf16(name);
    if (units.size() <= kNameUnits) return name;
    std::size_t cut = kNameUnits;
    // A character outside the BMP is two units; a cut between them would leave half of it.
    if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
    return platform::ui::utf16ToUtf8(std::u16string_view(units).substr(0, cut)) + "...";
}

void ItemDetailControl1::ReloadData(EditorPanels::ShowParams showParams) {
    VI_ASSERT_MAIN_THREAD();
    _showParams = std::move(showParams);
    m_templateid = intParam(getUrlParam("templateid"));
    m_inspectionid = textParam(getUrlParam("inspectionid"));
    m_vehicleid = intParam(getUrlParam("vehicleid"));
    m_vehicleidNote = intParam(getUrlParam("notevehicleid"));
    m_noitem = intParam(getUrlParam("noitem"));
    m_isreadonly = intParam(getUrlParam("isreadonly"));
    m_vehiclename = textParam(getUrlParam("vehiclename"));
    const std::any data = getUrlParam("data");
    // The pointer form of any_cast gives null for an absent or differently typed value instead of
    // throwing, and the panel then stops below with a log line.
    const auto* item = std::any_cast<std::shared_ptr<InspectionItemData>>(&data);
    _data = item ? *item : nullptr;
    if (!_data) {
        FileTool::FileLog("second item panel: opened without an item", VarnuEnum::LogLevel::Warn);
        return;
    }
    // The methods below use obj without a test, so it must exist from here on.
    if (!_data->obj) _data->obj = std::make_shared<inspectionobjectEx2>();
    // An item without a type opens on the minor tab, as every type but MAJOR does.
    const bool minorFirst = _data->obj->itemtype != ItemType::MAJOR;

    if (NavigationBar) NavigationBar->SetTitle(Live::kTitlePrefix + m_vehiclename);
    UiTool::Hide(PrevBtn);
    UiTool::Hide(NextBtn);
    setActive(AddNotesBtnMask, m_isreadonly == 1);
    setActive(PhotoBtnMask, m_isreadonly == 1);
    if (ItemText) ItemText->setText(ShortName(_data->obj->name.value_or("")));
    RefreshNoteBtnTitle(NotesCount());

    const platform::Weak<ItemDetailControl1> self(this);
    // loadData calls this back before it returns. Both tabs are marked for building, then the
    // item's own tab is shown. A tab that is off is switched on, and the group's event bound in
    // awake leads to typeChange; a tab that is already on has no change to report, so typeChange
    // is called directly.
    loadData([self, minorFirst] {
        ItemDetailControl1* panel = self.get();
        if (!panel) return;
        panel->_shouldLayoutMinor = true;
        panel->_shouldLayoutMajor = true;
        platform::ui::Toggle* tab = minorFirst ? panel->MinorToggle : panel->MajorToggle;
        if (!tab || tab->isOn() || !panel->ItemTypeGroup)
            panel->typeChange(minorFirst, true);
        else
            tab->setIsOn(true);
    });
}

void ItemDetailControl1::loadData(VeskCallBack::CallBackFunction callBack) {
    // A running build adds to the row list between frames, so both builds must end before the
    // lists are cleared; otherwise rows of the former item could mix with the new ones.
    for (auto& build : building_) build.stop();
    QorApi* a = UnDestoryWrapper::Api();
    // Without the API the list is empty, and the item is treated like one that has no sub-codes.
    _subCodesList = a ? a->getItemSubcodesList(_data->itemid, _data->vehicleid) : std::vector<checklist_item_subcodesEx>{};
    _selectsubCodesItemList.clear();
    _dsubCodesMMList.clear();
    _rsubCodesMMList.clear();

    if (!_subCodesList.empty()) {
        const std::string defects = _data->defectmm.getDsubcodemm();
        const std::string repairs = _data->repairmm.getRsubcodemm();
        // The entries are copied into objects of the panel's own. In the branch without sub-codes
        // the lists instead hold the very entries of the item's groups.
        const auto copies = [](const std::vector<SubcodeMM>& entries, std::vector<SubcodeMMGroup::Entry>& into) {
            for (const SubcodeMM& entry : entries) {
                auto copy = std::make_shared<SubcodeMMEx>();
                copy->copyFrom(entry);
                into.push_back(std::move(copy));
            }
        };
        if (a) {
            copies(a->getItemSelSubcodes(m_inspectionid, defects, std::string(), ItemUseType::DEFECT, _data->itemid,
                                         _data->obj->templateid),
                   _dsubCodesMMList);
            copies(a->getItemSelSubcodes(m_inspectionid, defects, repairs, ItemUseType::REPAIR, _data->itemid,
                                         _data->obj->templateid),
                   _rsubCodesMMList);
        }
    } else {
        // An item without sub-codes stands in as its own single sub-code with id 0, so that rows,
        // buttons and save work the same way for it.
        checklist_item_subcodesEx pseudo;
        pseudo.subcodeid = 0;
        pseudo.subcode = _data->obj->name.value_or("");
        pseudo.name = _data->obj->name.value_or("");
        pseudo.itemid = _data->itemid;
        pseudo.itemtype = _data->obj->itemtype;
        _subCodesList.push_back(pseudo);
        if (_data->defectmm.getDsubcodemm().empty()) {
            const std::string now = DateTime::now().format("yyyyMMddHHmmss");
            const std::string type = _data->obj->itemtype ? std::to_string(*_data->obj->itemtype) : "";
            SceneEditInspectionReport* scene = EditReportScene();
            const std::string account = (scene ? scene->Account() : SceneBase::StoredAccount()).value_or("");
            // With itemtype 1 the defect text is "0|0|1|" plus the time, and the repair text
            // "0|0|1|" plus the account, "|" and the time; a missing type leaves its place empty,
            // as in "0|0||". Both go into the shared item as soon as it is opened, not at the
            // save.
            _data->defectmm = SubcodeMMGroupEx("0|0|" + type + "|" + now, ItemUseType::DEFECT);
            _data->repairmm = SubcodeMMGroupEx("0|0|" + type + "|" + account + "|" + now, ItemUseType::REPAIR);
        }
        if (_data->defectmm.subcodeArray)
            for (const auto& entry : *_data->defectmm.subcodeArray) _dsubCodesMMList.push_back(entry);
        if (_data->repairmm.subcodeArray)
            for (const auto& entry : *_data->repairmm.subcodeArray) _rsubCodesMMList.push_back(entry);
    }

    bool hasMajor = false, hasOther = false;
    // Unchecked entries count here too, since isChk isn't looked at. A major and a minor entry
    // together hide the mask; entries of one kind alone, or none, show it.
    for (const auto& entry : _dsubCodesMMList)
        if (entry) (entry->mmType == ItemType::MAJOR ? hasMajor : hasOther) = true;
    setActive(TypeToggleMask, !(hasMajor && hasOther));
    if (callBack) callBack();
}

// The containers switch at once, but rows are built only while the tab's flag is set, so returning
// to a built tab keeps what the user moved there. The relayout argument matters only for a tab
// that is already built.
void ItemDetailControl1::typeChange(bool isMinor, bool relayout) {
    setActive(MinorContainer, isMinor);
    setActive(MajorContainer, !isMinor);
    const platform::Weak<ItemDetailControl1> self(this);
    if (isMinor ? _shouldLayoutMinor : _shouldLayoutMajor) {
        UiTool::RunMethodAsync(this, [self, isMinor] {
            ItemDetailControl1* panel = self.get();
            if (!panel) return;
            // Slot 0 belongs to the minor tab and slot 1 to the major one. Stopping the slot first
            // keeps two builds from adding rows to the same tab.
            auto& build = panel->building_[isMinor ? 0 : 1];
            build.stop();
            build = panel->startRoutine(panel->_reloadItemList(isMinor, nullptr));
        });
    } else if (relayout) {
        UiTool::RunMethodAsync(this, [self] {
            if (ItemDetailControl1* panel = self.get())
                UiTool::RunMethodDelay(panel, [self] {
                    if (self) self->Relayout(self->MainScrollRect);
                }, 0.5);
        });
    }
}

// Builds one tab's rows over several frames, waiting a frame for each row it places. The tab's
// flag is cleared only after the first frame, so a build that is stopped before that leaves the
// tab still due.
platform::Routine ItemDetailControl1::_reloadItemList(bool isMinor, VeskCallBack::CallBackFunction callBack) {
    co_await platform::endOfFrame();
    (isMinor ? _shouldLayoutMinor : _shouldLayoutMajor) = false;
    Node* container = isMinor ? MinorContainer : MajorContainer;
    Node* selList = isMinor ? MinorSelListTable : MajorSelListTable;
    Node* defectList = isMinor ? MinorDefectListTable : MajorDefectListTable;
    // Old rows are only hidden, not destroyed, so that the loop below can find them by name and
    // use them again.
    for (Node* list : {selList, defectList})
        if (list)
            for (Node* child : list->children())
                if (child->name().find(Live::kRowName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();

    const platform::Weak<ItemDetailControl1> self(this);
    // A tap on a row only marks it for the buttons.
    const VeskCallBack::CallBackByTwoObj selectCallback = [](std::any, std::any) {};
    const VeskCallBack::CallBackByTwoObj repairCallback = [self](std::any, std::any row) {
        ItemDetailControl1* panel = self.get();
        auto* const* item = std::any_cast<SubCodeDataItem*>(&row);
        if (panel && item) panel->askUndoRepair(*item);
    };
    // The loop pauses between rows, so it walks a copy that a change to _subCodesList can't
    // disturb.
    const std::vector<checklist_item_subcodesEx> subcodes = _subCodesList;
    for (std::size_t i = 0; i < subcodes.size(); ++i) {
        const checklist_item_subcodesEx& s = subcodes[i];
        SubcodeMMGroup::Entry d = firstWithId(_dsubCodesMMList, s.subcodeid);
        if (!d) {
            // A listed sub-code without a loaded entry is an unchecked one of its catalogue type.
            d = std::make_shared<SubcodeMM>(s.subcodeid.value_or(0), s.subcode.value_or(""), s.name.value_or(""),
                                            s.itemtype.value_or(ItemType::MINOR), false, false, ItemUseType::DEFECT,
                                            "", "");
        }
        // A loaded entry's own type decides the tab, ahead of the catalogue's. Equal values mean
        // the wrong tab: major on the minor tab, or not major on the major tab.
        const bool major = d->mmType == ItemType::MAJOR;
        if (major == isMinor) continue;
        const SubcodeMMGroup::Entry r = firstWithId(_rsubCodesMMList, s.subcodeid);
        // A repair entry counts only with a status above 0; the row then shows that entry in place
        // of the defect, and sits in the defect list even if the defect is unchecked.
        const bool repaired = r && r->status > 0;
        const SubcodeMM& shown = repaired ? *r : *d;
        Node* list = repaired || d->isChk ? defectList : selList;
        if (!list) continue;

        // The name carries the index in the sub-code list, so the third sub-code gets the row name
        // plus 2. A row is looked for only in its target list.
        const std::string name = Live::kRowName + std::to_string(i);
        Node* rowNode = list->findChild(name);
        if (!rowNode) {
            rowNode = platform::instantiate(Live::kRowPath, list);
            if (!rowNode) {
                FileTool::FileLog("second item panel: the sub-code row cannot be made", VarnuEnum::LogLevel::Error);
                continue;
            }
            rowNode->setName(name);
            rowNode->setLocalScale({1, 1, 1});
        }
        // A row that is used again keeps its old place among its siblings; moving each to the end
        // in turn gives the order of the sub-codes.
        rowNode->setAsLastSibling();
        rowNode->setActive(true);
        co_await platform::endOfFrame();
        auto* row = rowNode->getComponent<SubCodeDataItem>();
        if (!row) continue;
        row->BindData(s, _isFromCheckD, repaired, shown, selectCallback, repairCallback);
        _selectsubCodesItemList.push_back(row);
    }
    co_await platform::endOfFrame();
    UiTool::RunMethodAsync(this, [self, container, callBack] {
        if (ItemDetailControl1* panel = self.get()) panel->Relayout(panel->MainScrollRect, container, callBack);
    });
}

// Closes without saving: moves and repairs not yet saved aren't written to the item. The builds
// stop first so that none adds a row to a cleared list.
void ItemDetailControl1::Hide() {
    VI_ASSERT_MAIN_THREAD();
    for (auto& build : building_) build.stop();
    HidePanel(true);
    _selectsubCodesItemList.clear();
    _subCodesList.clear();
    _dsubCodesMMList.clear();
    _rsubCodesMMList.clear();
    _saveEnd = nullptr;
}

// ---- Notes, photo, help, item name ---------------------------------------------------------------

int ItemDetailControl1::NotesCount() {
    // Adds the notes still pending in the editor to those the API returns, matched by item and
    // m_vehicleidNote: 1 pending and 2 from the API give 3. Without an editor or an API, its part
    // counts as 0.
    if (!_data) return 0;
    int count = 0;
    if (SceneEditInspectionReport* scene = editor("the pending notes"))
        for (const inspection_notesEx& note : scene->_tempInsepectionNotes)
            if (note.vehicleid == m_vehicleidNote && note.itemid == _data->itemid) ++count;
    if (QorApi* a = UnDestoryWrapper::Api())
        count += static_cast<int>(
            a->initInspectionNotes(_data->inspobjectid.value_or(""), m_templateid, m_vehicleidNote, _data->itemid).size());
    return count;
}

void ItemDetailControl1::RefreshNoteBtnTitle(int count) {
    if (!ViewNotesBtn) return;
    if (Node* label = ViewNotesBtn->findChild("Text"))
        if (auto* text = label->getComponent<platform::ui::Text>())
            text->setText(Live::withValue(Live::kNotesButtonText, std::to_string(count)));
}

// An empty shortName starts a plain note; openCamera passes on the name it gets back from the
// camera.
void ItemDetailControl1::AddNote(const std::string& shortName) {
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("a new note");
    if (!scene || !scene->NewNoteControl) return;
    EditorPanels::ShowParams params = Live::NoteParams(*_data, m_inspectionid, m_templateid, _data->vehicleid, m_vehicleid);
    const platform::Weak<ItemDetailControl1> self(this);
    // When the note panel calls back, the count is taken afresh for the button, and the item's row
    // in the editor gets colour 1 if there are notes and 0 if not.
    scene->NewNoteControl->Show(std::move(params), shortName, [self] {
        ItemDetailControl1* panel = self.get();
        if (!panel || !panel->_data) return;
        const int count = panel->NotesCount();
        panel->RefreshNoteBtnTitle(count);
        if (SceneEditInspectionReport* s = panel->editor("the row's notes colour"))
            if (InspectionItem* row = s->getInspectionItem(panel->_data->truckTrailerInd, panel->_data->itemid)) {
                if (row->_data) row->_data->color = count > 0 ? 1 : 0;
                row->RefreshUI();
            }
    });
}

void ItemDetailControl1::viewNotes(const std::shared_ptr<InspectionItemData>& data) {
    if (!data) return;
    SceneEditInspectionReport* scene = editor("the item's notes");
    if (!scene || !scene->NotesControl) return;
    EditorPanels::ShowParams params = Live::NoteParams(*data, m_inspectionid, m_templateid, m_vehicleidNote, m_vehicleid);
    params["isreadonly"] = m_isreadonly;
    params["data"] = data;
    scene->NotesControl->Show(std::move(params), [] {});
}

void ItemDetailControl1::openCamera() {
    SceneEditInspectionReport* scene = editor("the camera");
    if (!scene) return;
    const platform::Weak<ItemDetailControl1> self(this);
    Live::OpenCameraForNote(*scene, [self](const std::string& shortName) {
        if (self) self->AddNote(shortName);
    });
}

void ItemDetailControl1::openHelp() {
    if (!_data) return;
    if (SceneEditInspectionReport* scene = editor("the help notes")) Live::OpenHelpNotes(*scene, _data);
}

void ItemDetailControl1::showItemName() {
    if (!_data) return;
    if (Node* parent = boxParent()) Live::ShowItemNameBox(parent, _data->obj->name.value_or(""));
}

// ---- The two tabs' lists -----------------------------------------------------------------------

std::vector<SubCodeDataItem*> ItemDetailControl1::selectedIn(const Node* list) const {
    // Rows of both tabs share one vector, so the parent picks the list in question. Rows that are
    // hidden, by a rebuild or with their tab, are left out even if still selected.
    std::vector<SubCodeDataItem*> rows;
    if (!list) return rows;
    for (SubCodeDataItem* row : _selectsubCodesItemList)
        if (row && row->node().parent() == list && row->node().activeInHierarchy() && row->selected())
            rows.push_back(row);
    return rows;
}

// The save goes by the row's parent, so the checked flag and the parent must change together.
// selectedIn returns a vector of its own, so changing parents and selection doesn't upset the
// loop.
void ItemDetailControl1::addSelected(Node* from, Node* to) {
    for (SubCodeDataItem* row : selectedIn(from)) {
        row->_tempObj.setChecked(true);
        row->node().setParent(to);
        row->setSelected(false);
    }
    Relayout();
}

void ItemDetailControl1::removeSelected(Node* from, Node* to, bool major) {
    // All or nothing: both checks run over the whole selection before any row moves. With three
    // rows selected and the second locked, the notice names the second and all three stay. Locked
    // rows are looked for first, so a locked row is named even if an earlier one is repaired.
    const std::vector<SubCodeDataItem*> rows = selectedIn(from);
    // The Minor tab names a row by its entry's name, the Major tab by its code.
    const auto named = [major](const SubCodeDataItem* row) {
        return major ? row->_data.subcode.value_or("") : row->_tempObj.name;
    };
    for (const SubCodeDataItem* row : rows)
        if (row->_tempObj.isDisabled) {
            alert(Live::withValue(major ? kMajorCannotCancelLocked : kMinorCannotCancelLocked, named(row)), true, 80);
            return;
        }
    for (const SubCodeDataItem* row : rows)
        if (row->_tempObj.status > 0) {
            alert(Live::withValue(major ? kMajorCannotCancelRepaired : kMinorCannotCancelRepaired, named(row)), true, 80);
            return;
        }
    for (SubCodeDataItem* row : rows) {
        row->_tempObj.setChecked(false);
        row->node().setParent(to);
        row->setSelected(false);
    }
    Relayout();
}

// One row that is already repaired stops the whole action before anything changes. Repaired rows
// stay in the defect list, where the save still counts them as defects.
void ItemDetailControl1::repairSelected(Node* from) {
    const std::vector<SubCodeDataItem*> rows = selectedIn(from);
    for (const SubCodeDataItem* row : rows)
        if (row->_tempRepaire) {
            alert(Live::withValue(Live::kAlreadyRepairedToast, row->_tempObj.name), true, 80);
            return;
        }
    for (SubCodeDataItem* row : rows) {
        row->ChangeRepaire(true, ReqObjStatus::CLOSED_REPAIRED);
        row->setSelected(false);
    }
    Relayout();
}

void ItemDetailControl1::AddSelectMinorToDefectList() { addSelected(MinorSelListTable, MinorDefectListTable); }
void ItemDetailControl1::RemoveSelectMinorFromDefectList() {
    removeSelected(MinorDefectListTable, MinorSelListTable, false);
}
void ItemDetailControl1::RepaireSelectMinorInDefectList() { repairSelected(MinorDefectListTable); }
void ItemDetailControl1::AddSelectMajorToDefectList() { addSelected(MajorSelListTable, MajorDefectListTable); }
void ItemDetailControl1::RemoveSelectMajorFromDefectList() {
    removeSelected(MajorDefectListTable, MajorSelListTable, true);
}
void ItemDetailControl1::RepaireSelectMajorInDefectList() { repairSelected(MajorDefectListTable); }

// The question is answered later, so the row is held weakly and may be gone by then. OK takes the
// repair back; Cancel changes nothing.
void ItemDetailControl1::askUndoRepair(SubCodeDataItem* row) {
    Node* parent = boxParent();
    if (!row || !parent) return;
    const platform::Weak<SubCodeDataItem> target(row);
    VeskViewApi::MessageBox(
        Live::kUndoRepairQuestion,
        [target] {
            if (SubCodeDataItem* r = target.get()) {
                r->ChangeRepaire(false, ReqObjStatus::CLOSED_REPAIRED);
                r->setSelected(false);
            }
        },
        parent, [] {}, "OK", "Cancel", "Notice", true, 0);
}

// ---- The save ----------------------------------------------------------------------------------

void ItemDetailControl1::SaveSelect() {
    VI_ASSERT_MAIN_THREAD();
    // The order is fixed: the selection step sets _majorCount and the repair text, and the repair
    // step lowers the one and rewrites the other. Two major defects with one repaired count 2,
    // then 1, so the major notice is shown; with both repaired the count is 0 and the plain one
    // appears.
    tempSaveSelSubcode();
    tempSaveRepairSubcode();
    SceneEditInspectionReport* scene = editor("the defect summary");
    if (scene) scene->checkDefectAll();
    if (_majorCount <= 0)
        alert(Live::kSavedToast, true, 80);
    else if (scene)
        scene->alert(Live::kSavedMajorToast, true, 80);
    const platform::Weak<ItemDetailControl1> self(this);
    UiTool::RunMethodDelay(this, [self] {
        if (self) self->HidePanel(true);
    }, 0.3);
}

// Rebuilds the item's defect text, repair text and code list from three sources in turn: rows in
// the defect list, rows in the selectable list, and loaded entries of sub-codes that have no row.
// The ids already written are kept in met, so the last source doesn't repeat a sub-code that a row
// has covered.
void ItemDetailControl1::tempSaveSelSubcode() {
    _majorCount = 0;
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("the defect text");
    const std::string now = DateTime::now().format("yyyyMMddHHmmss");
    const std::string account = (scene ? scene->Account() : SceneBase::StoredAccount()).value_or("");
    // Taken before the item is overwritten, so that repairs already recorded can be carried over.
    const std::string repairs = _data->repairmm.getRsubcodemm();
    const std::string base = Live::NscBase(_data->nsc);
    std::string d, p, c;
    int n = 0, s = 0;
    std::set<int> met;
    bool any = false;

    // Writes one checked sub-code to all three texts. A repair entry already recorded for the id
    // is kept as it is; otherwise one with 0 is added. The old action date stays if there is one.
    const auto checkedEntry = [&](const SubcodeMM& e) {
        const std::string date = dateOrNow(e.actionDate, now);
        c += e.code + ",";
        d += Live::DefectEntry(e.id, true, e.mmType, date) + ";";
        const std::string existing = Live::getFromExistingSubcodemm(repairs, e.id, false);
        p += (existing.empty() ? Live::RepairEntry(e.id, 0, e.mmType, account, date) : existing) + ";";
        s += typeCount(e.mmType);
        if (typeCount(e.mmType) >= 1) ++_majorCount;
        ++n;
        any = true;
    };
    for (SubCodeDataItem* row : _selectsubCodesItemList)
        if (inDefectList(row)) {
            met.insert(row->_tempObj.id);
            checkedEntry(row->_tempObj);
        }
    for (SubCodeDataItem* row : _selectsubCodesItemList)
        if (inSelList(row)) {
            const SubcodeMM& e = row->_tempObj;
            met.insert(e.id);
            d += Live::DefectEntry(e.id, false, e.mmType, dateOrNow(e.actionDate, now)) + ";";
            any = true;
        }
    // A tab that was never opened has no rows, so its sub-codes come from what loadData read. A
    // sub-code with neither a row nor a loaded entry adds nothing.
    for (const checklist_item_subcodesEx& sub : _subCodesList) {
        if (!sub.subcodeid || met.count(*sub.subcodeid)) continue;
        const SubcodeMMGroup::Entry e = firstWithId(_dsubCodesMMList, sub.subcodeid);
        if (!e) continue;
        if (e->isChk) {
            checkedEntry(*e);
        } else {
            d += Live::DefectEntry(e->id, false, e->mmType, dateOrNow(e->actionDate, now)) + ";";
            any = true;
        }
    }
    dropLast(d, ';');
    dropLast(p, ';');
    dropLast(c, ',');
    // Nothing to write leaves the item as it was. _majorCount has been set even so, and SaveSelect
    // still uses it.
    if (!any || !scene) return;

    InspectionItem* row = scene->getInspectionItem(_data->truckTrailerInd, _data->itemid);
    if (!row || !row->_data) {
        FileTool::FileLog("second item panel: no row widget for item " + std::to_string(_data->itemid.value_or(0)),
                          VarnuEnum::LogLevel::Warn);
        return;
    }
    InspectionItemData& item = *row->_data;
    // One major entry is enough to make the item major: one major and two minor ones give MAJOR,
    // two minor ones MINOR. With no checked sub-code CheckD is cleared, while isChecked and the
    // type keep their values.
    if (n >= 1) {
        item.CheckD = true;
        item.isChecked = false;
        if (!item.obj) item.obj = std::make_shared<inspectionobjectEx2>();
        item.obj->itemtype = s > 0 ? ItemType::MAJOR : ItemType::MINOR;
    } else {
        item.CheckD = false;
    }
    // Codes A1 and B2 give the base followed by "/A1,B2"; without codes the base stands alone,
    // with no slash.
    item.nsc = c.empty() ? base : base + "/" + c;
    item.defectmm = SubcodeMMGroupEx(d, ItemUseType::DEFECT);
    item.repairmm = SubcodeMMGroupEx(p, ItemUseType::REPAIR);
    scene->saveChangeForReportItem(row);
    row->RefreshUI();
}

// Rewrites the repair text from repaired rows, then unrepaired rows in the defect list, then
// loaded entries of ids not yet written. Each repaired major sub-code takes one off _majorCount,
// so this must follow tempSaveSelSubcode, which counts them up.
void ItemDetailControl1::tempSaveRepairSubcode() {
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("the repair text");
    const std::string now = DateTime::now().format("yyyyMMddHHmmss");
    const std::string account = (scene ? scene->Account() : SceneBase::StoredAccount()).value_or("");
    // What the selection pass has just written: _data is the row's item state.
    const std::string repairs = _data->repairmm.getRsubcodemm();
    std::string q;
    int m = 0;
    std::set<int> met;
    bool any = false;

    for (SubCodeDataItem* row : _selectsubCodesItemList) {
        const SubcodeMM& e = row->_tempObj;
        // All three signs must agree: a repair entry, a status above 0 and the row's own repair
        // flag. The row's parent list isn't asked, unlike in the next loop.
        if (e.useType != ItemUseType::REPAIR || e.status <= 0 || !row->_tempRepaire) continue;
        met.insert(e.id);
        const std::string existing = Live::getFromExistingSubcodemm(repairs, e.id, true);
        q += (existing.empty() ? Live::RepairEntry(e.id, 1, e.mmType, account, dateOrNow(e.actionDate, now)) : existing) +
             ";";
        if (typeCount(e.mmType) >= 1) --_majorCount;
        ++m;
        any = true;
    }
    for (SubCodeDataItem* row : _selectsubCodesItemList) {
        const SubcodeMM& e = row->_tempObj;
        if (e.useType != ItemUseType::DEFECT || !inDefectList(row)) continue;
        met.insert(e.id);
        q += Live::RepairEntry(e.id, 0, e.mmType, account, dateOrNow(e.actionDate, now)) + ";";
        any = true;
    }
    // Unchecked entries are written with 0 and not counted, while checked ones keep their recorded
    // text, if there is one, and count as repaired in m.
    for (const checklist_item_subcodesEx& sub : _subCodesList) {
        if (!sub.subcodeid || met.count(*sub.subcodeid)) continue;
        const SubcodeMMGroup::Entry e = firstWithId(_rsubCodesMMList, sub.subcodeid);
        if (!e) continue;
        const std::string date = dateOrNow(e->actionDate, now);
        if (e->isChk) {
            const std::string existing = Live::getFromExistingSubcodemm(repairs, e->id, false);
            q += (existing.empty() ? Live::RepairEntry(e->id, 1, e->mmType, account, date) : existing) + ";";
            if (typeCount(e->mmType) >= 1) --_majorCount;
            ++m;
        } else {
            q += Live::RepairEntry(e->id, 0, e->mmType, account, date) + ";";
        }
        any = true;
    }
    dropLast(q, ';');
    if (!any || !scene) return;

    InspectionItem* row = scene->getInspectionItem(_data->truckTrailerInd, _data->itemid);
    if (!row || !row->_data) {
        FileTool::FileLog("second item panel: no row widget for item " + std::to_string(_data->itemid.value_or(0)),
                          VarnuEnum::LogLevel::Warn);
        return;
    }
    InspectionItemData& item = *row->_data;
    item.repairmm = SubcodeMMGroupEx(q, ItemUseType::REPAIR);
    scene->saveChangeForReportItem(row);
    row->RefreshUI();
    // Compares with the item's current defect text: 2 marked and 2 repaired switch the toggle on,
    // 2 and 1 switch it off.
    const bool allRepaired = m == Live::MarkedCount(item.defectmm.getDsubcodemm());
    // Set without notifying, so that the toggle's own handler doesn't take this for a tap.
    if (row->RToggleSelect) row->RToggleSelect->setIsOnWithoutNotify(allRepaired);
}

// ---- Registration --------------------------------------------------------------------------------

void ItemDetailControl1::RegisterComponents() {
    // The texts are the names by which the template reader fills these fields, so changing one
    // here alone cuts its link to the template.
    platform::registerComponent<ItemDetailControl1>("ItemDetailControl1")
        .field<Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("PrevBtn", &ItemDetailControl1::PrevBtn)
        .field("NextBtn", &ItemDetailControl1::NextBtn)
        .field("ItemText", &ItemDetailControl1::ItemText)
        .field("ItemTypeGroup", &ItemDetailControl1::ItemTypeGroup)
        .field("MinorToggle", &ItemDetailControl1::MinorToggle)
        .field("MajorToggle", &ItemDetailControl1::MajorToggle)
        .field("TypeToggleMask", &ItemDetailControl1::TypeToggleMask)
        .field("MinorContainer", &ItemDetailControl1::MinorContainer)
        .field("MinorSelListTable", &ItemDetailControl1::MinorSelListTable)
        .field("MinorAddDefectBtn", &ItemDetailControl1::MinorAddDefectBtn)
        .field("MinorDefectListTable", &ItemDetailControl1::MinorDefectListTable)
        .field("MinorRemoveDefectBtn", &ItemDetailControl1::MinorRemoveDefectBtn)
        .field("MinorRepaireDefectBtn", &ItemDetailControl1::MinorRepaireDefectBtn)
        .field("MinorDefectStatusText", &ItemDetailControl1::MinorDefectStatusText)
        .field("MajorContainer", &ItemDetailControl1::MajorContainer)
        .field("MajorSelListTable", &ItemDetailControl1::MajorSelListTable)
        .field("MajorAddDefectBtn", &ItemDetailControl1::MajorAddDefectBtn)
        .field("MajorDefectListTable", &ItemDetailControl1::MajorDefectListTable)
        .field("MajorRemoveDefectBtn", &ItemDetailControl1::MajorRemoveDefectBtn)
        .field("MajorRepaireDefectBtn", &ItemDetailControl1::MajorRepaireDefectBtn)
        .field("MajorDefectStatusText", &ItemDetailControl1::MajorDefectStatusText)
        .field("ViewNotesBtn", &ItemDetailControl1::ViewNotesBtn)
        .field("AddNotesBtn", &ItemDetailControl1::AddNotesBtn)
        .field("AddNotesBtnMask", &ItemDetailControl1::AddNotesBtnMask)
        .field("PhotoBtn", &ItemDetailControl1::PhotoBtn)
        .field("PhotoBtnMask", &ItemDetailControl1::PhotoBtnMask)
        .field("ViewHelpNotesBtn", &ItemDetailControl1::ViewHelpNotesBtn)
        .field("CancelBtn", &ItemDetailControl1::CancelBtn)
        .field("SaveBtn", &ItemDetailControl1::SaveBtn);
}
