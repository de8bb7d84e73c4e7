/*
 * Fills one row of the add-item dialog from a checklist item and prepares the new item row that a
 * tick hands over. The widget handlers are connected once on waking and look up the current item
 * row at the moment they fire, so a later binding redirects them without reconnecting. Binding
 * sets the widgets silently, then reads both dropdowns into a fresh item row; from then on,
 * dropdown changes write straight into it.
 */
#include "panels/item/MaintenanceItem.h"

#include "data/ItemType.h"
#include "data/StringUtil.h"
#include "host/UserText.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"

void MaintenanceItem::awake() {
    // The handlers hold a weak handle because a widget signal may fire after this row is gone;
    // they then do nothing.
    const platform::Weak<MaintenanceItem> self(this);
    if (SelToggle)
        SelToggle->onValueChanged().connect([self](bool isOn) {
            MaintenanceItem* row = self.get();
            if (row && row->_selectCallback) row->_selectCallback(isOn, row->_dataObj);
        });
    if (TypeDrop)
        TypeDrop->onValueChanged().connect([self](int) {
            MaintenanceItem* row = self.get();
            if (row && row->_dataObj) row->_dataObj->itemtype = SceneEditInspectionReport::getCurrentDropIntKey(row->TypeDrop);
        });
    if (FwordtoDrop)
        FwordtoDrop->onValueChanged().connect([self](int) {
            MaintenanceItem* row = self.get();
            if (row && row->_dataObj)
                row->_dataObj->forwardto = SceneEditInspectionReport::getCurrentDropIntKey(row->FwordtoDrop);
        });
}

void MaintenanceItem::BindData(checklist_item item, const std::vector<department>& departments,
                               VeskCallBack::CallBackByTwoObj selectCallback) {
    VI_ASSERT_MAIN_THREAD();
    _selectCallback = std::move(selectCallback);
    _item = std::move(item);
    // Set silently: at this point the new callback is already stored while _dataObj is still the
    // previous binding's, so a notification would report or alter the wrong item row.
    if (SelToggle) SelToggle->setIsOnWithoutNotify(false);
    if (TypeDrop) TypeDrop->setValueWithoutNotify(0);

    ::UserText::Show(IdText, _item.itemid ? std::to_string(*_item.itemid) : "");
    ::UserText::Show(NSCText, _item.nsc.value_or(""));
    ::UserText::Show(NameText, _item.name.value_or(""));
    ::UserText::Show(CategoryText, _item.categoryname.value_or(""));
    if (TrailerText) TrailerText->setText(_item.trailer == 0 ? "No" : "Yes");

    if (FwordtoDrop) {
        std::vector<platform::ui::Dropdown::OptionPtr> options;
        int fallback = -1;
        for (size_t i = 0; i < departments.size(); ++i) {
            const std::string name = departments[i].name.value_or("");
            options.push_back(std::make_shared<MyOptionDataInt>(name, departments[i].id));
            // There is no break, so the last department with the default name wins; without a
            // match, fallback stays -1 and no department is picked here.
            if (StringUtil::Trimmed(name) == kDefaultDepartment) fallback = static_cast<int>(i);
        }
        FwordtoDrop->setOptions(std::move(options));
        if (fallback >= 0) FwordtoDrop->setValueWithoutNotify(fallback);
    }

    // Must precede the range check below, which dereferences the type; an item without one counts
    // as minor.
    if (!_item.itemtype_def) _item.itemtype_def = ItemType::MINOR;
    if (TypeDrop) {
        TypeDrop->setOptions({std::make_shared<MyOptionDataInt>("Minor", ItemType::MINOR),
                              std::make_shared<MyOptionDataInt>("Major", ItemType::MAJOR),
                              std::make_shared<MyOptionDataInt>("Maintenance", ItemType::MAINTENANCE)});
        // The type number is used directly as the option position, so the option order above must
        // stay in step with the ItemType constants.
        if (*_item.itemtype_def >= ItemType::MINOR && *_item.itemtype_def <= ItemType::MAINTENANCE)
            TypeDrop->setValueWithoutNotify(*_item.itemtype_def);
        TypeDrop->setInteractable(false);
    }
    if (TypeDropMask) TypeDropMask->setActive(true);

    auto obj = std::make_shared<inspectionobjectEx2>();
    obj->itemid = _item.itemid;
    obj->name = _item.name;
    obj->nsc = _item.nsc;
    obj->nc0 = obj->nc1 = obj->nc2 = _item.nsc;
    obj->trailer = _item.trailer;
    obj->dsubcodemm0 = obj->dsubcodemm1 = obj->dsubcodemm2 = "";
    obj->rsubcodemm0 = obj->rsubcodemm1 = obj->rsubcodemm2 = "";
    // Read only after both dropdowns are filled, because the silent changes above never reached
    // the handlers that normally write these two values.
    obj->itemtype = SceneEditInspectionReport::getCurrentDropIntKey(TypeDrop);
    obj->forwardto = SceneEditInspectionReport::getCurrentDropIntKey(FwordtoDrop);
    // Item id 12 gives "10011"; an item without an id gives an empty string.
    obj->inspobjectid = _item.itemid ? std::to_string(*_item.itemid + kNewRowIdOffset) : "";
    obj->options = _item.options;
    obj->FixedOptions();
    _dataObj = std::move(obj);
}

void MaintenanceItem::RegisterComponents() {
    platform::registerComponent<MaintenanceItem>("MaintenanceItem")
        .field("SelToggle", &MaintenanceItem::SelToggle)
        .field("IdText", &MaintenanceItem::IdText)
        .field("NSCText", &MaintenanceItem::NSCText)
        .field("NameText", &MaintenanceItem::NameText)
        .field("CategoryText", &MaintenanceItem::CategoryText)
        .field("TrailerText", &MaintenanceItem::TrailerText)
        .field("TypeDrop", &MaintenanceItem::TypeDrop)
        .field("FwordtoDrop", &MaintenanceItem::FwordtoDrop)
        .field("TypeDropMask", &MaintenanceItem::TypeDropMask);
}
