// The item defect panel: opening, loading the item's sub-codes and their states, placing the
// rows of the two tabs, and the notes, photo, help and item-name buttons.
#include "panels/item/ItemDetailControl.h"

#include <algorithm>
#include <cstdint>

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
#include "panels/item/SubCodeDataItem.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyToggleGroup.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

using ShowParam::intParam;
using ShowParam::textParam;

// Copies the entries into the panel's wider type and stamps each with the item's id.
std::vector<SubcodeMMEx> asEx(const std::vector<SubcodeMM>& entries, std::optional<int> itemid) {
    std::vector<SubcodeMMEx> out;
    out.reserve(entries.size());
    for (const SubcodeMM& entry : entries) {
        SubcodeMMEx ex;
        ex.copyFrom(entry);
        ex.itemid = itemid;
        out.push_back(std::move(ex));
    }
    return out;
}

// A missing array gives an empty list, and null entries are left out.
std::vector<SubcodeMMEx> entriesOf(const SubcodeMMGroup& group, std::optional<int> itemid) {
    std::vector<SubcodeMM> entries;
    if (group.subcodeArray)
        for (const auto& entry : *group.subcodeArray)
            if (entry) entries.push_back(*entry);
    return asEx(entries, itemid);
}

// Without an id nothing matches, not even the entry with id 0. The pointer leads into the vector
// and is void once the list is refilled or cleared.
const SubcodeMMEx* firstWithId(const std::vector<SubcodeMMEx>& entries, std::optional<int> id) {
    if (!id) return nullptr;
    for (const SubcodeMMEx& entry : entries)
        if (entry.id == *id) return &entry;
    return nullptr;
}

}  // namespace

// Only the first "{0}" is replaced, and a pattern without one comes back unchanged.
std::string ItemDetailControl::withValue(const char* pattern, const std::string& value) {
    std::string text(pattern);
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// Callers must check the result for null. The text only says in the log what could not be done.
SceneEditInspectionReport* ItemDetailControl::editor(const char* what) const {
    SceneEditInspectionReport* scene = EditReportScene();
    if (!scene) FileTool::FileLog(std::string("item defect panel: no report editor for ") + what, VarnuEnum::LogLevel::Warn);
    return scene;
}

// The scene's Root is preferred as parent for message boxes, and the scene's own node stands in
// when there is none.
Node* ItemDetailControl::boxParent() const {
    SceneEditInspectionReport* scene = EditReportScene();
    if (!scene) return nullptr;
    return scene->Root ? &scene->Root->node() : &scene->node();
}

// A row's place in the node tree is its mark: the save asks for the parent and keeps no separate
// flag. Moving a row into or out of DefectListTable therefore changes what is saved.
bool ItemDetailControl::inDefectList(const SubCodeDataItem* row) const {
    return row && DefectListTable && row->node().parent() == DefectListTable;
}
bool ItemDetailControl::inMinorList(const SubCodeDataItem* row) const {
    return row && MinorSelListTable && row->node().parent() == MinorSelListTable;
}
bool ItemDetailControl::inMajorList(const SubCodeDataItem* row) const {
    return row && MajorSelListTable && row->node().parent() == MajorSelListTable;
}

// ---- Wake-up ------------------------------------------------------------------------------------

void ItemDetailControl::awake() {
    SubPanel::awake();
    // The handlers stay on nodes and may fire after the panel is gone, so each takes a weak
    // reference and checks it.
    const platform::Weak<ItemDetailControl> self(this);
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            // Going back saves as well. It passes through the same StoreActions as the save
            // button, so the two share one gate.
            if (ItemDetailControl* panel = self.get()) panel->StoreActions.run([panel] { panel->SaveSelect(); });
        };
    const auto bind = [](Node* button, std::function<void(ItemDetailControl&)> action, platform::Weak<ItemDetailControl> p) {
        // A button missing from the layout is left unbound.
        if (!button) return;
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [action, p](Node*, EventData&) {
            if (ItemDetailControl* panel = p.get()) action(*panel);
        });
    };
    bind(PrevBtn, [](ItemDetailControl& p) {
        if (p._prevCallback) p._prevCallback(std::any(p._data));
    }, self);
    bind(NextBtn, [](ItemDetailControl& p) {
        if (p._nextCallback) p._nextCallback(std::any(p._data));
    }, self);
    if (SaveBtn)
        VeskTrigger::BindAction(SaveBtn, StoreActions, [self](Node*, EventData&) {
            if (ItemDetailControl* panel = self.get()) panel->SaveSelect();
        });
    bind(ItemText ? &ItemText->node() : nullptr, [](ItemDetailControl& p) { p.showItemName(); }, self);
    bind(ViewNotesBtn, [](ItemDetailControl& p) { p.viewNotes(p._data); }, self);
    bind(AddNotesBtn, [](ItemDetailControl& p) { p.AddNote(""); }, self);
    bind(PhotoBtn, [](ItemDetailControl& p) { p.openCamera(); }, self);
    bind(ViewHelpNotesBtn, [](ItemDetailControl& p) { p.openHelp(); }, self);
    bind(MinorAddDefectBtn, [](ItemDetailControl& p) { p.AddSelectMinorToDefectList(false); }, self);
    bind(MajorAddDefectBtn, [](ItemDetailControl& p) { p.AddSelectMajorToDefectList(false); }, self);
    bind(RemoveDefectBtn, [](ItemDetailControl& p) { p.RemoveSelectFromDefectList(); }, self);
    bind(RepaireDefectBtn, [](ItemDetailControl& p) { p.RepaireSelectInDefectList(); }, self);
    // Both start hidden, and ReloadData hides them again for each item.
    UiTool::Hide(PrevBtn);
    UiTool::Hide(NextBtn);
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->setAnchoredPosition({0, 0});
}

// ---- Opening and loading ------------------------------------------------------------------------

std::any ItemDetailControl::getUrlParam(const std::string& key) const {
    // A missing key gives an empty value, which any_cast by pointer turns into null for the "data"
    // entry.
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

void ItemDetailControl::Show(EditorPanels::ShowParams showParams, bool isFromCheckD,
                             VeskCallBack::CallBackFunction saveEnd, VeskCallBack::CallBackByOneObj prevCallback,
                             VeskCallBack::CallBackByOneObj nextCallback) {
    VI_ASSERT_MAIN_THREAD();
    // Stored before ShowPanel is called, because its callbacks read these members.
    _showParams = std::move(showParams);
    _saveEnd = std::move(saveEnd);
    _prevCallback = std::move(prevCallback);
    _nextCallback = std::move(nextCallback);
    _isFromCheckD = isFromCheckD;
    const platform::Weak<ItemDetailControl> self(this);
    ShowPanel(
        true,
        [self] {
            ItemDetailControl* panel = self.get();
            if (!panel || !panel->ItemTypeGroup) return;
            // The toggle handler is bound on each opening because Hide takes it off again.
            panel->ItemTypeGroup->BindEvents(
                [self](std::string, std::string toggleName) {
                    if (ItemDetailControl* p = self.get()) p->typeChange(toggleName == kMinorToggleName, true);
                },
                nullptr);
        },
        [self] {
            // ReloadData takes its parameters by value, so the member is copied first and can then
            // be moved back into itself.
            if (ItemDetailControl* panel = self.get()) panel->ReloadData(panel->_showParams);
        });
}

void ItemDetailControl::ReloadData(EditorPanels::ShowParams showParams) {
    VI_ASSERT_MAIN_THREAD();
    _showParams = std::move(showParams);
    m_templateid = intParam(getUrlParam("templateid"));
    m_inspectionid = textParam(getUrlParam("inspectionid"));
    m_vehicleid = intParam(getUrlParam("vehicleid"));
    m_vehiclename = textParam(getUrlParam("vehiclename"));
    m_vehicleidNote = intParam(getUrlParam("notevehicleid"));
    m_noitem = intParam(getUrlParam("noitem"));
    m_isreadonly = intParam(getUrlParam("isreadonly"));
    // The local copy keeps the value alive while the cast pointer is in use. The pointer type must
    // match exactly: any other type gives null and the panel counts as opened without an item.
    const std::any data = getUrlParam("data");
    const auto* item = std::any_cast<std::shared_ptr<InspectionItemData>>(&data);
    // Shares the caller's item and does not copy it, so changes made through _data show there too.
    _data = item ? *item : nullptr;
    if (!_data) {
        FileTool::FileLog("item defect panel: opened without an item", VarnuEnum::LogLevel::Warn);
        return;
    }
    // The loading, the item name and the defect check below read _data->obj without a test and
    // rely on this line.
    if (!_data->obj) _data->obj = std::make_shared<inspectionobjectEx2>();

    if (NavigationBar) NavigationBar->SetTitle(kTitlePrefix + m_vehiclename);
    UiTool::Hide(PrevBtn);
    UiTool::Hide(NextBtn);
    // The covers lie over the editing controls only while the item is read-only.
    for (Node* cover : {ItemContentMask, AddNotesBtnMask, PhotoBtnMask})
        if (cover) cover->setActive(isReadOnly());
    if (ItemText) ItemText->setText(_data->obj->name.value_or(""));
    RefreshNoteBtnTitle(NotesCount());

    const platform::Weak<ItemDetailControl> self(this);
    loadData([self](std::any result) {
        ItemDetailControl* panel = self.get();
        if (!panel) return;
        // This cast throws on any other type. loadData hands over a plain bool, true when the
        // minor tab should open first.
        const bool minorFirst = std::any_cast<bool>(result);
        // Both flags are raised before a tab is chosen, as typeChange places rows only for a tab
        // whose flag is set.
        panel->_shouldLayoutMinor = true;
        panel->_shouldLayoutMajor = true;
        // A tab that is off is switched on, and its change event leads to typeChange through the
        // handler bound in Show. One that is already on has no change to report, so typeChange is
        // called directly.
        platform::ui::Toggle* tab = minorFirst ? panel->MinorToggle : panel->MajorToggle;
        if (!tab || tab->isOn() || !panel->ItemTypeGroup)
            panel->typeChange(minorFirst, true);
        else
            tab->setIsOn(true);
    });
}

// The unnamed parameters are not used. The sub-codes are asked for with the defect text alone and
// an empty repair text. Without the API the list is empty.
std::vector<SubcodeMMEx> ItemDetailControl::loaditemsubcodes_for_sel(const std::string& current_dsubcodemm,
                                                                     const std::string&, const std::string&,
                                                                     std::optional<int> itemid,
                                                                     std::optional<int> templateid,
                                                                     const std::string&) {
    QorApi* a = UnDestoryWrapper::Api();
    if (!a) return {};
    return asEx(a->getItemSelSubcodes(m_inspectionid, current_dsubcodemm, std::string(), ItemUseType::DEFECT, itemid,
                                      templateid),
                itemid);
}

// Unlike the defect loader, this one passes both texts, so the result can reflect marks as well as
// repairs.
std::vector<SubcodeMMEx> ItemDetailControl::loaditemsubcodes_for_repair(const std::string& current_dsubcodemm,
                                                                        const std::string& current_rsubcodemm,
                                                                        const std::string&, const std::string&,
                                                                        std::optional<int> itemid,
                                                                        std::optional<int> templateid,
                                                                        const std::string&) {
    QorApi* a = UnDestoryWrapper::Api();
    if (!a) return {};
    return asEx(a->getItemSelSubcodes(m_inspectionid, current_dsubcodemm, current_rsubcodemm, ItemUseType::REPAIR,
                                      itemid, templateid),
                itemid);
}

// Expects _data with its obj, as ReloadData sets them up. Fills the three sub-code lists, locks or
// frees the type tabs, and reports through the callback before returning.
void ItemDetailControl::loadData(VeskCallBack::CallBackByOneObj callBack) {
    // Row placement runs over several frames. A new number makes each run still under way stop at
    // its next check.
    ++loadGeneration_;
    placingNames_.clear();
    QorApi* a = UnDestoryWrapper::Api();
    _subCodesList = a ? a->getItemSubcodesList(_data->itemid, _data->vehicleid) : std::vector<checklist_item_subcodesEx>{};
    // The old rows become spares for the next placement to reuse. They are not hidden here: those
    // left over are hidden when that placement ends.
    for (SubCodeDataItem* row : _selectsubCodesItemList) _tempsubCodesItemList.push_back(row);
    _selectsubCodesItemList.clear();
    _dsubCodesMMList.clear();
    _rsubCodesMMList.clear();

    const std::string defects = _data->defectmm.getDsubcodemm();
    if (!_subCodesList.empty()) {
        const std::string repairs = _data->repairmm.getRsubcodemm();
        _dsubCodesMMList = loaditemsubcodes_for_sel(defects, "", "", _data->itemid, _data->obj->templateid, "");
        _rsubCodesMMList =
            loaditemsubcodes_for_repair(defects, repairs, "", "", _data->itemid, _data->obj->templateid, "");
    } else {
        // An item without sub-codes is treated as having a single one, with id 0 and the item's
        // own name and type. CheckHasDefectedBeforeNotes recognises it by that id.
        checklist_item_subcodesEx pseudo;
        pseudo.subcodeid = 0;
        pseudo.subcode = _data->obj->name.value_or("");
        pseudo.name = _data->obj->name.value_or("");
        pseudo.itemid = _data->itemid;
        pseudo.itemtype = _data->obj->itemtype;
        _subCodesList.push_back(pseudo);
        // Texts already present are kept. Only an item without a defect text gets fresh ones,
        // unchecked and with status 0: for type T the defect text is "0|0|T|now". They go straight
        // into the shared item, before any save.
        if (defects.empty()) {
            // Dated now, so the fresh texts are never taken for marks on record.
            const std::string now = DateTime::now().format("yyyyMMddHHmmss");
            const std::string type = std::to_string(_data->obj->itemtype.value_or(ItemType::MINOR));
            SceneEditInspectionReport* scene = EditReportScene();
            const std::string account =
                (scene ? scene->Account() : SceneBase::StoredAccount()).value_or("");
            _data->defectmm = SubcodeMMGroupEx("0|0|" + type + "|" + now, ItemUseType::DEFECT);
            _data->repairmm = SubcodeMMGroupEx("0|0|" + type + "|" + account + "|" + now, ItemUseType::REPAIR);
        }
        // Read back from the item's own texts, so the fresh and the existing case take the same
        // path.
        _dsubCodesMMList = entriesOf(_data->defectmm, _data->itemid);
        _rsubCodesMMList = entriesOf(_data->repairmm, _data->itemid);
    }

    // The tabs are free only when both types occur. Majors alone lock them and open the major tab,
    // minors alone or an empty list lock them and open the minor tab, and a mix opens the major
    // tab unlocked.
    bool hasMajor = false, hasOther = false;
    for (const SubcodeMMEx& entry : _dsubCodesMMList) (entry.mmType == ItemType::MAJOR ? hasMajor : hasOther) = true;
    // The mask locks the type tabs; the tabs under it are locked too, so nothing offers a tap it
    // would not take.
    const bool typeLocked = !(hasMajor && hasOther);
    if (TypeToggleMask) TypeToggleMask->setActive(typeLocked);
    for (platform::ui::Toggle* tab : {MinorToggle, MajorToggle})
        if (tab) tab->setInteractable(!typeLocked);
    if (callBack) callBack(std::any(!hasMajor));
}

// Switches the visible container at once and leaves the placing of rows to a later step. A tab
// whose rows are already in place is at most laid out again.
void ItemDetailControl::typeChange(bool isMinor, bool relayout) {
    if (MinorContainer) MinorContainer->setActive(isMinor);
    if (MajorContainer) MajorContainer->setActive(!isMinor);
    if (isMinor ? _shouldLayoutMinor : _shouldLayoutMajor) {
        // A tab shown again while its rows are being placed does not place them twice.
        int& placing = placing_[isMinor ? 0 : 1];
        // Each tab remembers the generation it is being placed for, so a repeated call within one
        // load ends here.
        if (placing == loadGeneration_) return;
        placing = loadGeneration_;
        const platform::Weak<ItemDetailControl> self(this);
        // Captured now, because a reload or Hide may raise the number before the queued step runs.
        const int generation = loadGeneration_;
        UiTool::RunMethodAsync(this, [self, isMinor, generation] {
            ItemDetailControl* panel = self.get();
            if (!panel) return;
            if (generation != panel->loadGeneration_) {
                // The mark is cleared only if it is still this run's. If 4 was queued and the tab
                // is by now being placed for 5, the 5 has to stay.
                if (panel->placing_[isMinor ? 0 : 1] == generation) panel->placing_[isMinor ? 0 : 1] = -1;
                return;
            }
            panel->startRoutine(panel->_reloadItemList(isMinor, nullptr));
        });
    } else if (relayout) {
        Relayout(MainScrollRect);
    }
}

// Places the rows of one tab, waiting for the end of a frame twice for each row. After each wait
// the panel may have been reloaded or hidden, so the generation is compared before anything is
// touched again.
platform::Routine ItemDetailControl::_reloadItemList(bool isMinor, VeskCallBack::CallBackFunction callBack) {
    const int generation = loadGeneration_;
    Node* layoutRoot = MajorContainer && MajorContainer->parent() ? MajorContainer->parent()->parent() : nullptr;
    const platform::Weak<ItemDetailControl> self(this);
    // Both values arrive untyped. A value of another type gives a null pointer, and the event is
    // dropped.
    const auto selectCallback = [self](std::any isOn, std::any row) {
        ItemDetailControl* panel = self.get();
        const auto* on = std::any_cast<bool>(&isOn);
        auto* const* item = std::any_cast<SubCodeDataItem*>(&row);
        if (panel && on && item) panel->onRowSelected(*on, *item);
    };
    const auto repairCallback = [self](std::any, std::any row) {
        ItemDetailControl* panel = self.get();
        auto* const* item = std::any_cast<SubCodeDataItem*>(&row);
        if (panel && item) panel->onRowRepairTapped(*item);
    };
    // A copy, because _subCodesList can be cleared or replaced while the routine waits.
    const std::vector<checklist_item_subcodesEx> subcodes = _subCodesList;
    for (const checklist_item_subcodesEx& s : subcodes) {
        if (generation != loadGeneration_) break;
        // d and r point into the loaded lists and are used only before the first wait. What is
        // needed later is copied into bound.
        const SubcodeMMEx* d = firstWithId(_dsubCodesMMList, s.subcodeid);
        if (!d) continue;
        const SubcodeMMEx* r = firstWithId(_rsubCodesMMList, s.subcodeid);
        const bool repaired = r && r->status >= ReqObjStatus::CLOSED_REPAIRED;
        Node* list = nullptr;
        // Repaired and checked sub-codes go to the shared defect list whichever tab is being
        // placed. The others go to the list of their own type, and only when that tab is the one
        // being placed.
        if (repaired || d->isChk)
            list = DefectListTable;
        else if (d->mmType == ItemType::MAJOR)
            list = isMinor ? nullptr : MajorSelListTable;
        else
            list = isMinor ? MinorSelListTable : nullptr;
        // Belongs to the other tab and is placed when that one is shown.
        if (!list) continue;
        // A repaired row shows its repair entry, any other its defect entry.
        const SubcodeMM bound = repaired ? static_cast<const SubcodeMM&>(*r) : static_cast<const SubcodeMM&>(*d);

        // The name carries the sub-code id and serves as the key for finding a row again, both
        // among the spares and among the rows in place.
        const std::string name = kRowName + std::to_string(s.subcodeid.value_or(0));
        SubCodeDataItem* row = nullptr;
        // A spare that showed the same sub-code before is taken first, wherever it stands in the
        // list.
        const auto spare = std::find_if(_tempsubCodesItemList.begin(), _tempsubCodesItemList.end(),
                                        [&](SubCodeDataItem* c) { return c && c->node().name() == name; });
        if (spare != _tempsubCodesItemList.end()) {
            row = *spare;
            _tempsubCodesItemList.erase(spare);
            row->node().setParent(list);
        } else if (placingNames_.count(name) ||
                   std::any_of(_selectsubCodesItemList.begin(), _selectsubCodesItemList.end(),
                               [&](SubCodeDataItem* c) { return c && c->node().name() == name; })) {
            // Both tabs want the rows of the defect list, and their routines can overlap. A name
            // already in place or under way is skipped, so no sub-code gets two rows.
            continue;
        } else if (_tempsubCodesItemList.empty()) {
            // A row is built only when there are no spares at all. One that cannot be made is
            // logged and the rest go on.
            Node* made = platform::instantiate(kRowPath, list);
            row = made ? made->getComponent<SubCodeDataItem>() : nullptr;
            if (!row) {
                FileTool::FileLog("item defect panel: the sub-code row cannot be made", VarnuEnum::LogLevel::Error);
                continue;
            }
            made->setName(name);
            made->setLocalScale({1, 1, 1});
        } else {
            // Any spare will do once it is renamed, and it is bound to its new sub-code further
            // down.
            row = _tempsubCodesItemList.front();
            _tempsubCodesItemList.erase(_tempsubCodesItemList.begin());
            row->node().setName(name);
            row->node().setParent(list);
        }
        // A reused row may keep an old position, so it is moved to the end. This keeps the rows in
        // the order of the sub-codes as they are placed.
        row->node().setAsLastSibling();
        row->node().setActive(true);
        // Noted before the wait, since from here until it is bound the row is in neither list and
        // the other tab's routine could not see it.
        placingNames_.insert(name);
        co_await platform::endOfFrame();
        if (generation != loadGeneration_) {
            // Overtaken: the row goes back to the spares.
            _tempsubCodesItemList.push_back(row);
            break;
        }
        row->BindData(s, _isFromCheckD, repaired, bound, selectCallback, repairCallback);
        co_await platform::endOfFrame();
        if (generation != loadGeneration_) {
            _tempsubCodesItemList.push_back(row);
            break;
        }
        // The name leaves the set and the row joins the list with no wait between, so the check
        // for doubles has no gap to miss it in.
        placingNames_.erase(name);
        _selectsubCodesItemList.push_back(row);
    }
    // Compared first, so an overtaken run does not wipe the mark of a newer one.
    if (placing_[isMinor ? 0 : 1] == generation) placing_[isMinor ? 0 : 1] = -1;
    if (generation != loadGeneration_) co_return;
    // Rows of the former item may still stand in the tables, so the unused ones are hidden once
    // the new rows are in place. They stay among the spares for a later item.
    for (SubCodeDataItem* spare : _tempsubCodesItemList)
        if (spare) spare->node().setActive(false);
    co_await platform::endOfFrame();
    // An overtaken run leaves the layout flag raised, so the tab is placed again when it is next
    // shown. Only a completed run lowers it.
    if (generation != loadGeneration_) co_return;
    (isMinor ? _shouldLayoutMinor : _shouldLayoutMajor) = false;
    Relayout(MainScrollRect, layoutRoot, callBack);
}

// Puts the panel away but keeps its row widgets for the next item. _data stays set; the lists
// loaded for the item do not.
void ItemDetailControl::Hide() {
    VI_ASSERT_MAIN_THREAD();
    // Stops placements still under way, which then hand their rows back to the spares.
    ++loadGeneration_;
    // With the handler off, a change of the toggles while the panel is hidden does not start a new
    // placement.
    if (ItemTypeGroup) ItemTypeGroup->BindEvents(nullptr, nullptr);
    HidePanel(true);
    for (SubCodeDataItem* row : _selectsubCodesItemList) _tempsubCodesItemList.push_back(row);
    _selectsubCodesItemList.clear();
    _subCodesList.clear();
    _dsubCodesMMList.clear();
    _rsubCodesMMList.clear();
    _saveEnd = nullptr;
}

void ItemDetailControl::hideAllItems() {
    for (Node* list : {MinorSelListTable, MajorSelListTable, DefectListTable}) {
        if (!list) continue;
        // Rows are told by kRowName in the node name, so other children of the tables stay.
        for (Node* child : list->children())
            if (child->name().find(kRowName) != std::string::npos) child->destroy();
    }
}

// ---- Notes, photo, help, item name --------------------------------------------------------------

int ItemDetailControl::NotesCount() {
    if (!_data) return 0;
    // Adds up three sources: notes pending in the editor, those the API lists for the item, and
    // the request and report notes from the database. Without an editor or the API the rest is
    // still counted.
    int count = 0;
    if (SceneEditInspectionReport* scene = editor("the pending notes"))
        for (const inspection_notesEx& note : scene->_tempInsepectionNotes)
            if (note.vehicleid == m_vehicleidNote && note.itemid == _data->itemid) ++count;
    const std::string inspobjectid = _data->inspobjectid.value_or("");
    if (QorApi* a = UnDestoryWrapper::Api())
        count += static_cast<int>(a->initInspectionNotes(inspobjectid, m_templateid, m_vehicleidNote, _data->itemid).size());
    count += static_cast<int>(
        QorSqliteTool::getRequestandReportNotesById(m_vehicleidNote, _data->itemid, inspobjectid).size());
    return count;
}

void ItemDetailControl::RefreshNoteBtnTitle(int count) {
    if (!ViewNotesBtn) return;
    // The caption is a child node named "Text". If it or its text component is missing, the button
    // stays as it is.
    if (Node* label = ViewNotesBtn->findChild("Text"))
        if (auto* text = label->getComponent<platform::ui::Text>()) text->setText(withValue(kNotesButtonText, std::to_string(count)));
}

// The name is that of a photo just taken, or empty when the note is started from the button.
void ItemDetailControl::AddNote(const std::string& shortName) {
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("a new note");
    if (!scene || !scene->NewNoteControl) return;
    // The note is filed under the item's own vehicle, while viewNotes and NotesCount use the note
    // vehicle the panel was opened with.
    EditorPanels::ShowParams params = NoteParams(*_data, m_inspectionid, m_templateid, _data->vehicleid, m_vehicleid);
    const platform::Weak<ItemDetailControl> self(this);
    scene->NewNoteControl->Show(std::move(params), shortName, [self] {
        ItemDetailControl* panel = self.get();
        if (!panel || !panel->_data) return;
        // Counted afresh, so the caption and the row's colour both follow what is stored now.
        const int count = panel->NotesCount();
        panel->RefreshNoteBtnTitle(count);
        if (SceneEditInspectionReport* s = panel->editor("the row's notes colour"))
            if (InspectionItem* row = s->getInspectionItem(panel->_data->truckTrailerInd, panel->_data->itemid)) {
                // The colour is 1 with at least one note and 0 with none, and it must be set
                // before the refresh.
                if (row->_data) row->_data->color = count > 0 ? 1 : 0;
                row->RefreshUI();
            }
        // Comes last, since it may open a message box or a toast over the updated panel.
        panel->CheckHasDefectedBeforeNotes();
    });
}

void ItemDetailControl::viewNotes(const std::shared_ptr<InspectionItemData>& data) {
    if (!data) return;
    SceneEditInspectionReport* scene = editor("the item's notes");
    if (!scene || !scene->NotesControl) return;
    EditorPanels::ShowParams params = NoteParams(*data, m_inspectionid, m_templateid, m_vehicleidNote, m_vehicleid);
    // Two more entries than a new note needs: the read-only state and the item itself, which is
    // shared and not copied.
    params["isreadonly"] = m_isreadonly;
    params["data"] = data;
    scene->NotesControl->Show(std::move(params), [] {});
}

void ItemDetailControl::openCamera() {
    SceneEditInspectionReport* scene = editor("the camera");
    if (!scene) return;
    const platform::Weak<ItemDetailControl> self(this);
    // The photo's name leads straight into a new note. If the panel is gone by then, the name is
    // dropped.
    OpenCameraForNote(*scene, [self](const std::string& shortName) {
        if (ItemDetailControl* panel = self.get()) panel->AddNote(shortName);
    });
}

void ItemDetailControl::openHelp() {
    if (!_data) return;
    SceneEditInspectionReport* scene = editor("the help notes");
    if (scene) OpenHelpNotes(*scene, _data);
}

void ItemDetailControl::showItemName() {
    if (!_data) return;
    ShowItemNameBox(boxParent(), _data->obj->name.value_or(""));
}

// Asks or reminds the user when a note was added to an item without a marked defect. The answer
// YES marks the item at once.
void ItemDetailControl::CheckHasDefectedBeforeNotes() {
    if (!_data) return;
    // One row in the defect list is enough to end the check.
    for (SubCodeDataItem* row : _selectsubCodesItemList)
        if (inDefectList(row)) return;
    const std::string itemName = _data->obj->name.value_or("");
    // With several rows it is not clear which one to mark, so only a reminder is shown. The same
    // goes for no row at all, for instance while they are still being placed.
    if (_selectsubCodesItemList.size() != 1) {
        alert(withValue(kNoDefectToast, itemName), false, 80);
        return;
    }
    SubCodeDataItem* only = _selectsubCodesItemList.front();
    if (!only || only->_data.subcodeid.value_or(0) != 0) return;
    Node* parent = boxParent();
    if (!parent) return;
    // The box may be answered after the panel or the row is gone, so both are held weakly.
    const platform::Weak<ItemDetailControl> self(this);
    const platform::Weak<SubCodeDataItem> row(only);
    VeskViewApi::MessageBox(
        withValue(kNoDefectQuestion, itemName),
        [self, row] {
            ItemDetailControl* panel = self.get();
            SubCodeDataItem* r = row.get();
            if (!panel || !r) return;
            r->setSelected(true);
            // The row's present list decides which way it is added. If it has left both lists
            // while the box was open, nothing more is done.
            if (panel->inMinorList(r))
                panel->AddSelectMinorToDefectList(true);
            else if (panel->inMajorList(r))
                panel->AddSelectMajorToDefectList(true);
        },
        parent, nullptr, "YES", "NO", "", true, 0);
}

// The first four fields name their type explicitly because they are inherited: a pointer to such a
// member has SubPanel as its class, not ItemDetailControl.
void ItemDetailControl::RegisterComponents() {
    platform::registerComponent<ItemDetailControl>("ItemDetailControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("PrevBtn", &ItemDetailControl::PrevBtn)
        .field("NextBtn", &ItemDetailControl::NextBtn)
        .field("ItemText", &ItemDetailControl::ItemText)
        .field("ItemTypeGroup", &ItemDetailControl::ItemTypeGroup)
        .field("MinorToggle", &ItemDetailControl::MinorToggle)
        .field("MajorToggle", &ItemDetailControl::MajorToggle)
        .field("TypeToggleMask", &ItemDetailControl::TypeToggleMask)
        .field("MinorContainer", &ItemDetailControl::MinorContainer)
        .field("MinorSelListTable", &ItemDetailControl::MinorSelListTable)
        .field("MinorAddDefectBtn", &ItemDetailControl::MinorAddDefectBtn)
        .field("DefectListTable", &ItemDetailControl::DefectListTable)
        .field("RemoveDefectBtn", &ItemDetailControl::RemoveDefectBtn)
        .field("RepaireDefectBtn", &ItemDetailControl::RepaireDefectBtn)
        .field("DefectStatusText", &ItemDetailControl::DefectStatusText)
        .field("MajorContainer", &ItemDetailControl::MajorContainer)
        .field("MajorSelListTable", &ItemDetailControl::MajorSelListTable)
        .field("MajorAddDefectBtn", &ItemDetailControl::MajorAddDefectBtn)
        .field("ViewNotesBtn", &ItemDetailControl::ViewNotesBtn)
        .field("AddNotesBtn", &ItemDetailControl::AddNotesBtn)
        .field("AddNotesBtnMask", &ItemDetailControl::AddNotesBtnMask)
        .field("PhotoBtn", &ItemDetailControl::PhotoBtn)
        .field("PhotoBtnMask", &ItemDetailControl::PhotoBtnMask)
        .field("ViewHelpNotesBtn", &ItemDetailControl::ViewHelpNotesBtn)
        .field("ItemContentMask", &ItemDetailControl::ItemContentMask)
        .field("CancelBtn", &ItemDetailControl::CancelBtn)
        .field("SaveBtn", &ItemDetailControl::SaveBtn);
}
