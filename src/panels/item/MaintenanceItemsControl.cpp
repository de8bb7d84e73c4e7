/*
 * Fills a dialog with the checklist items of one category and hands the ticked ones to the report
 * editor. Show stores the parameters, then loads the departments and the categories; a category
 * refills _itemList, and reloadRows binds one row per entry over several frames. A tick comes back
 * through onSelect into _selectitemList, which SaveSelect copies into the editor before it calls
 * back and hides the dialog. The loader and the row routine share _itemList and generation_, so
 * the routine has to check both again after each wait.
 */
#include "panels/item/MaintenanceItemsControl.h"

#include <algorithm>

#include "data/DateTime.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/SubcodeMMGroupEx.h"
#include "host/MyScrollRect.h"
#include "host/SceneOpening.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "panels/item/MaintenanceItem.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

using ShowParam::textParam;

}  // namespace

void MaintenanceItemsControl::awake() {
    SubPanel::awake();
    // The handlers keep a weak reference and look the dialog up when they run, so one that fires
    // after the dialog is gone does nothing.
    const platform::Weak<MaintenanceItemsControl> self(this);
    const auto hide = [self] {
        if (MaintenanceItemsControl* dialog = self.get()) dialog->Hide();
    };
    if (NavigationBar) NavigationBar->Backed = hide;
    if (CancelBtn) VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, [hide](Node*, EventData&) { hide(); });
    if (SaveBtn)
        VeskTrigger::BindAction(SaveBtn, StoreActions, [self](Node*, EventData&) {
            if (MaintenanceItemsControl* dialog = self.get()) dialog->SaveSelect();
        });
    if (CheckListItemCategoryDrop)
        CheckListItemCategoryDrop->onValueChanged().connect([self](int) {
            if (MaintenanceItemsControl* dialog = self.get())
                dialog->initMainitenanceItems(SceneEditInspectionReport::getCurrentDropIntKey(dialog->CheckListItemCategoryDrop));
        });
    // The first showing starts at the top of the list.
    UiTool::RunMethodAsync(this, [self] {
        MaintenanceItemsControl* dialog = self.get();
        if (!dialog) return;
        if (dialog->MainScrollRect)
            if (Node* content = dialog->MainScrollRect->content())
                content->setAnchoredPosition({content->anchoredPosition().x, 0});
        dialog->Relayout();
    });
}

std::any MaintenanceItemsControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

// The order matters: getUrlParam reads _showParams, so they are stored first, and initCategory
// already loads items with m_existitems, so the ids are read before it. The departments are loaded
// ahead of the categories because every row receives them when it is bound.
void MaintenanceItemsControl::Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _saveEnd = std::move(saveEnd);
    _showParams = std::move(showParams);
    ShowPanel(true);
    m_templateid = SceneOpening::NavigationInt(getUrlParam("templateid"));
    m_inspectionid = textParam(getUrlParam("inspectionid"));
    m_vehicleid = SceneOpening::NavigationInt(getUrlParam("vehicleid"));
    m_existitems = textParam(getUrlParam("existitems"));
    initItemsGroup();
    initCategory();
    BringToFront();
}

// Emptying _itemList also keeps a reloadRows still in progress from binding more rows; generation_
// is not changed here, so the list size is what stops it.
void MaintenanceItemsControl::Hide() {
    VI_ASSERT_MAIN_THREAD();
    HidePanel(true);
    _selectitemList.clear();
    _itemList.clear();
    _saveEnd = nullptr;
}

void MaintenanceItemsControl::initItemsGroup() {
    QorApi* a = UnDestoryWrapper::Api();
    m_departments = a ? a->initItemsGroup() : std::vector<department>{};
}

void MaintenanceItemsControl::initCategory() {
    QorApi* a = UnDestoryWrapper::Api();
    const std::vector<checklist_item_category> categories = a ? a->initItemCategory() : std::vector<checklist_item_category>{};
    if (!CheckListItemCategoryDrop) return;
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    // The options follow the order of the categories, so option 0 is categories.front(). Each one
    // carries the category id, which the change handler reads back as the key.
    for (const checklist_item_category& category : categories)
        options.push_back(std::make_shared<MyOptionDataInt>(category.name.value_or(""), category.id));
    CheckListItemCategoryDrop->setOptions(std::move(options));
    // A null category leaves the list empty, and the row routine still runs so that the rows of an
    // earlier showing are hidden.
    if (categories.empty()) {
        initMainitenanceItems(std::nullopt);
        return;
    }
    // Set without notification because the next line loads the items itself; a reported change
    // would load them a second time through the handler bound in awake.
    CheckListItemCategoryDrop->setValueWithoutNotify(0);
    initMainitenanceItems(categories.front().id);
}

// Replaces the list and the ticks together, since the ticks belong to rows that are about to be
// rebound. Without a category or an API the list stays empty.
void MaintenanceItemsControl::initMainitenanceItems(std::optional<int> categoryid) {
    VI_ASSERT_MAIN_THREAD();
    _itemList.clear();
    _selectitemList.clear();
    if (categoryid)
        if (QorApi* a = UnDestoryWrapper::Api())
            for (checklist_item& item : a->initMaintenanceItems(categoryid, m_existitems))
                if (item.itemtype_def != ItemType::MAINTENANCE) _itemList.push_back(std::move(item));
    // The higher number retires a pass that is still waiting: if pass 3 is suspended and pass 4
    // starts, pass 3 sees the difference at its next check and ends.
    startRoutine(reloadRows(++generation_));
}

platform::Routine MaintenanceItemsControl::reloadRows(int generation) {
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    if (!content) co_return;
    // Rows are hidden and not destroyed, then found again by name. After a list of five, a list of
    // three reuses MaintenanceItem0 to MaintenanceItem2, and rows 3 and 4 stay hidden.
    for (Node* child : content->children())
        if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::endOfFrame();
    const platform::Weak<MaintenanceItemsControl> self(this);
    for (size_t i = 0; i < _itemList.size(); ++i) {
        if (generation != generation_) co_return;
        const std::string name = kRowName + std::to_string(i);
        Node* row = content->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowPath, content);
            if (!row) continue;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // A reused row may sit anywhere among its siblings; moving each one to the end in turn
        // gives the display the order of _itemList.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::endOfFrame();
        // The list can have changed during the wait. A new load shows in generation_, while Hide
        // only empties the list, so the index needs its own test before _itemList[i] is read.
        if (generation != generation_ || i >= _itemList.size()) co_return;
        if (auto* item = row->getComponent<MaintenanceItem>())
            item->BindData(_itemList[i], m_departments, [self](std::any ticked, std::any obj) {
                MaintenanceItemsControl* dialog = self.get();
                // any_cast needs the exact type, so a report with any other content yields null
                // here and is ignored.
                const bool* on = std::any_cast<bool>(&ticked);
                const auto* row = std::any_cast<std::shared_ptr<inspectionobjectEx2>>(&obj);
                if (dialog && on && row && *row) dialog->onSelect(*on, *row);
            });
    }
    co_await platform::endOfFrame();
    Relayout();
}

// Keeps at most one entry per itemid. Ticking an item twice leaves the first entry in place, and
// unticking one that is not in the list changes nothing.
void MaintenanceItemsControl::onSelect(bool ticked, const std::shared_ptr<inspectionobjectEx2>& obj) {
    const auto same = [&obj](const std::shared_ptr<inspectionobjectEx2>& other) { return other->itemid == obj->itemid; };
    const auto found = std::find_if(_selectitemList.begin(), _selectitemList.end(), same);
    if (ticked) {
        if (found != _selectitemList.end()) return;
        // The report's ids are written into the shared object itself, so the row that passed it
        // sees them too.
        obj->inspectionid = m_inspectionid;
        obj->vehicleid = m_vehicleid;
        _selectitemList.push_back(obj);
    } else if (found != _selectitemList.end()) {
        _selectitemList.erase(found);
    }
}

void MaintenanceItemsControl::markOtherSubcodes(std::vector<inspectionobjectEx2>& rows) const {
    std::vector<int> itemids;
    for (const inspectionobjectEx2& row : rows)
        if (row.itemid) itemids.push_back(*row.itemid);
    // One query covers all rows; the loop below then only searches its result to choose between
    // real sub-codes and the form for items that have none.
    const std::vector<checklist_item_subcodesEx> subcodes = QorSqliteTool::getItemSubcodesList1(itemids, m_vehicleid);
    // Taken once, so that all marks of one save carry the same time.
    const DateTime now = DateTime::now();
    for (inspectionobjectEx2& row : rows) {
        const bool hasSubcodes = std::any_of(subcodes.begin(), subcodes.end(),
                                             [&row](const checklist_item_subcodesEx& s) { return s.itemid == row.itemid; });
        SubcodeMMGroupEx defects, repairs;
        if (hasSubcodes) {
            defects.loadSubcodeFromItemID(row.itemid, ItemUseType::DEFECT, std::nullopt);
            repairs.loadSubcodeFromItemID(row.itemid, ItemUseType::REPAIR, std::nullopt);
        } else {
            defects.loadFromItemIDForNonSubcode(row.itemid, ItemUseType::DEFECT, std::nullopt);
            repairs.loadFromItemIDForNonSubcode(row.itemid, ItemUseType::REPAIR, std::nullopt);
        }
        // Both groups get the same codes from row.nsc and the same time and differ only in the
        // flag: true for the defects, false for the repairs. Their results then replace the two
        // sub-code fields of the row.
        defects.setChecked(row.nsc, true, now);
        repairs.setChecked(row.nsc, false, now);
        row.dsubcodemm0 = defects.getDsubcodemm();
        row.rsubcodemm0 = repairs.getRsubcodemm();
    }
}

// Works on copies of the ticked entries, so the marks set below do not reach the objects shared
// with the rows. A scene without a report editor ends in the same message and result as an empty
// choice.
bool MaintenanceItemsControl::SaveSelect() {
    VI_ASSERT_MAIN_THREAD();
    SceneEditInspectionReport* editor = EditReportScene();
    std::vector<inspectionobjectEx2> rows;
    for (const auto& selected : _selectitemList) {
        // An item already pending in the editor is left out. With items 5 and 7 ticked and 5
        // pending, only 7 is added.
        const bool added = editor && std::any_of(editor->_tempInsepectionItems.begin(), editor->_tempInsepectionItems.end(),
                                                 [&selected](const inspectionobjectEx2& a) { return a.itemid == selected->itemid; });
        if (!added) rows.push_back(*selected);
    }
    if (rows.empty() || !editor) {
        alert(kNothingSelectedText, true, 80);
        return false;
    }
    // The current category holds for all rows, because a change of category drops the ticks. The
    // name is compared in lower case, so "Other" and "OTHER" match as well.
    const std::optional<std::string> category = SceneEditInspectionReport::getCurrentDropStrValue(CheckListItemCategoryDrop);
    if (category && StringUtil::ToLower(*category) == kOtherCategory) markOtherSubcodes(rows);
    for (inspectionobjectEx2& row : rows) editor->_tempInsepectionItems.push_back(std::move(row));
    alert(kAddedText, true, 80);
    // The callback runs after the rows were appended, so it finds them in the editor, and before
    // Hide, which sets _saveEnd to null.
    if (_saveEnd) _saveEnd();
    Hide();
    return true;
}

void MaintenanceItemsControl::RegisterComponents() {
    // The inherited fields name their type explicitly, since a pointer to a SubPanel member does
    // not have this class as its own. The leading :: is needed because the field NavigationBar
    // hides the class of that name.
    platform::registerComponent<MaintenanceItemsControl>("MaintenanceItemsControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("CheckListItemCategoryDrop", &MaintenanceItemsControl::CheckListItemCategoryDrop)
        .field("CancelBtn", &MaintenanceItemsControl::CancelBtn)
        .field("SaveBtn", &MaintenanceItemsControl::SaveBtn);
}
