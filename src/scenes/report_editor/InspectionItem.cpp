/*
 * Connects the widgets of a checklist row to its bound item state and paints them from it. Taps
 * arrive at listeners attached in awake and leave through the callbacks that BindData stores; C is
 * written into the state before its callback runs, while D and the name just report. RefreshUI
 * derives the colours, toggles and status line from the state, then has the editor recompute its
 * defect summary, so a change to the state shows once RefreshUI runs again.
 */
#include "scenes/report_editor/InspectionItem.h"

#include <any>

#include "data/QorVar.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "operations/QorSqliteTool+Queries.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void InspectionItem::awake() {
    if (CToggleSelect) CToggleSelect->setIsOnWithoutNotify(false);
    if (DToggleSelect) DToggleSelect->setIsOnWithoutNotify(false);
    // The listeners hold a weak handle and look the row up at each event, so one that fires after
    // the row is gone does nothing.
    const platform::Weak<InspectionItem> self(this);
    if (CToggleSelect)
        CToggleSelect->onValueChanged().connect([self](bool isOn) {
            if (InspectionItem* row = self.get()) row->onCChanged(isOn);
        });
    if (DToggleSelect)
        DToggleSelect->onValueChanged().connect([self](bool) {
            if (InspectionItem* row = self.get()) row->onDChanged();
        });
    if (NameMask)
        VeskTrigger::BindEvent(NameMask, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (InspectionItem* row = self.get()) row->onNameTap();
        });
    if (BtnNotes)
        VeskTrigger::BindEvent(&BtnNotes->node(), ActionEventType::OnClick, [self](Node*, EventData&) {
            if (InspectionItem* row = self.get()) row->onNotesTap();
        });
}

void InspectionItem::onCChanged(bool isOn) {
    if (!_data) return;
    _data->isChecked = isOn;
    if (_cToggleChangeCallback) _cToggleChangeCallback(std::any(isOn), std::any(_data));
}

void InspectionItem::onDChanged() {
    // The tap has already flipped the toggle, so it is set back from the state. Doing this with
    // notification would call this handler again.
    if (DToggleSelect) DToggleSelect->setIsOnWithoutNotify(_data && _data->CheckD);
    if (_data && _dToggleChangeCallback) _dToggleChangeCallback(std::any(true), std::any(_data));
}

void InspectionItem::onNameTap() {
    // False marks a name tap, true a tap on D.
    if (_data && _dToggleChangeCallback) _dToggleChangeCallback(std::any(false), std::any(_data));
}

void InspectionItem::onNotesTap() {
    if (_data && _noteCallback) _noteCallback(std::any(_data));
}

void InspectionItem::BindData(std::shared_ptr<InspectionItemData> data, VeskCallBack::CallBackByTwoObj ctoggleChangeCallback,
                              VeskCallBack::CallBackByTwoObj dtoggleChangeCallback,
                              VeskCallBack::CallBackByOneObj noteCallback) {
    VI_ASSERT_MAIN_THREAD();
    _data = std::move(data);
    // A null state returns early from the repaint, so the row keeps its former look while its taps
    // do nothing.
    RefreshUI();
    _cToggleChangeCallback = std::move(ctoggleChangeCallback);
    _dToggleChangeCallback = std::move(dtoggleChangeCallback);
    _noteCallback = std::move(noteCallback);
}

InspectionItem::Status InspectionItem::StatusOf(const InspectionItemData& data) {
    const int unit = data.truckTrailerInd.value_or(0);
    // An item typed to a trailer is not required on units 0 and 3. With TRAILER1, unit 3 ends
    // here, while unit 1 goes on to the options below.
    if (data.vehicleType != VehicleType::TRUCK && (unit == 0 || unit == 3)) return {kNotRequiredText, true};
    std::optional<std::string> required;
    if (data.obj && data.obj->itemOptions)
        required = data.obj->itemOptions->requiredchecked;
    else
        required = itemOption::FromOptionsText(data.obj ? data.obj->options : std::nullopt,
                                               "item " + std::to_string(data.obj ? data.obj->itemid.value_or(0) : 0))
                       .requiredchecked;
    // A missing option counts as not required, so just "Y" gets past this line.
    if (required.value_or("") != "Y") return {kOptionalText, true};
    if (data.ShouldCheckToday) return {"", false};
    return {kNotTodayText, true};
}

void InspectionItem::RefreshUI() {
    VI_ASSERT_MAIN_THREAD();
    if (!_data) return;
    InspectionItemData& data = *_data;
    const std::optional<int> itemtype = data.obj ? data.obj->itemtype : std::nullopt;
    defectType_ = QorSqliteTool::getTypeforItem(data.defectmm.getDsubcodemm(), itemtype);
    // Red needs both: a major type with D off keeps the normal colours.
    const bool major = defectType_ == 1 && data.CheckD;
    if (ItemText) ItemText->setColor(major ? kMajorNameColor : kNameColor);
    if (ItemBackground) ItemBackground->setColor(major ? kMajorBackground : kBackground);
    if (BtnNotes) BtnNotes->setSprite(data.color.value_or(0) > 0 ? NoteSprite1 : NoteSprite0);
    if (CToggleSelect) {
        CToggleSelect->setIsOnWithoutNotify(data.isChecked);
        CToggleSelect->setInteractable(!data.isCheckCDisabled);
    }
    if (DToggleSelect) DToggleSelect->setIsOnWithoutNotify(data.CheckD);
    // D excludes C. The flag is cleared in the shared state too, so C stays off when D is later
    // removed, though the toggle can be used again.
    if (data.CheckD) {
        if (CToggleSelect) {
            CToggleSelect->setIsOnWithoutNotify(false);
            CToggleSelect->setInteractable(false);
        }
        data.isChecked = false;
    }
    if (ItemText) ItemText->setText(data.obj && data.obj->name ? *data.obj->name : "");
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // Runs after defectType_ is set, because the summary reads it from the rows.
    if (auto* editor = host ? dynamic_cast<SceneEditInspectionReport*>(host->CurrentScene.get()) : nullptr)
        editor->checkDefectAll();
    const Status status = StatusOf(data);
    if (ItemStatusText) ItemStatusText->setText(status.text);
    CanSaveWithoutChecked = status.canSaveWithoutChecked;
}

void InspectionItem::RegisterComponents() {
    using platform::TemplateValue;
    using platform::ui::readSprite;
    using I = InspectionItem;
    // The strings are the keys looked up in the template, so renaming a member must leave its
    // string alone.
    platform::registerComponent<I>("InspectionItem")
        .field("CToggleSelect", &I::CToggleSelect)
        .field("DToggleSelect", &I::DToggleSelect)
        .field("RToggleSelect", &I::RToggleSelect)
        .field("ItemText", &I::ItemText)
        .field("ItemBackground", &I::ItemBackground)
        .field("NameMask", &I::NameMask)
        .field("BtnNotes", &I::BtnNotes)
        .field("ItemStatusText", &I::ItemStatusText)
        .property("NoteSprite0", [](I& c, const TemplateValue& v) { c.NoteSprite0 = readSprite(v); })
        .property("NoteSprite1", [](I& c, const TemplateValue& v) { c.NoteSprite1 = readSprite(v); });
}
