/*
 * Runs one sub-code row from binding to tap. BindData stores the entry twice with the two
 * callbacks, a tap goes out through one of them, and ChangeRepaire alters the working copy. Both
 * BindData and ChangeRepaire end in RefreshRepaireStatus, which alone decides the badge and the
 * name's width. Template fields may be unbound, so each is tested before use.
 */
#include "panels/item/SubCodeDataItem.h"

#include <any>

#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/ReqObjStatus.h"
#include "host/AppTool+Views.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "panels/item/ItemDetailControl.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void SubCodeDataItem::awake() {
    // The click handlers hold the row weakly: a click that comes after the row is destroyed finds
    // null and does nothing.
    const platform::Weak<SubCodeDataItem> self(this);
    if (SelectMask)
        VeskTrigger::BindEvent(SelectMask, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (SubCodeDataItem* row = self.get()) row->onSelectTap();
        });
    if (RepaireMask)
        VeskTrigger::BindEvent(RepaireMask, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (SubCodeDataItem* row = self.get()) row->onBadgeTap();
        });
}

void SubCodeDataItem::onSelectTap() {
    // Flipped without notifying, so the toggle's own listeners stay quiet and the panel hears of
    // the tap just once, below, with the new state.
    if (SelToggle) SelToggle->setIsOnWithoutNotify(!SelToggle->isOn());
    // The callback is copied first, so rebinding the row from inside it cannot destroy the
    // function being run. The second argument boxes a SubCodeDataItem*, and the receiver must cast
    // to exactly that type.
    if (const auto callback = _selectCallback) callback(std::any(selected()), std::any(this));
}

void SubCodeDataItem::onBadgeTap() {
    // Tests the use type as bound, not the working copy's, which ChangeRepaire rewrites. A row
    // bound as a defect and repaired since can therefore still be undone.
    if (_tempObj.isDisabled && _dataObj.useType != ItemUseType::DEFECT) {
        // A repair on record: only a note can say it was wrong.
        UnDestoryWrapper* host = QorVar::unDestoryWrapper;
        auto* editor = host ? dynamic_cast<SceneEditInspectionReport*>(host->CurrentScene.get()) : nullptr;
        if (!editor || !editor->ItemDetailControl) {
            FileTool::FileLog("sub-code row: no report editor to refuse the undo of a locked repair",
                              VarnuEnum::LogLevel::Warn);
            return;
        }
        editor->ItemDetailControl->alert(
            ItemDetailControl::withValue(ItemDetailControl::kCannotReverseToast, _data.subcode.value_or("")), true, 80);
        return;
    }
    if (const auto callback = _reparireCallback) callback(std::any(selected()), std::any(this));
}

void SubCodeDataItem::BindData(const checklist_item_subcodesEx& item, bool isFromCheckD, bool isRepaire,
                               const SubcodeMM& dataObj, VeskCallBack::CallBackByTwoObj selectCallback,
                               VeskCallBack::CallBackByTwoObj reparireCallback) {
    VI_ASSERT_MAIN_THREAD();
    _data = item;
    _dataObj.copyFrom(dataObj);
    _tempObj.copyFrom(dataObj);
    // Both flags start equal. ChangeRepaire moves _tempRepaire alone; _isRepaire keeps how the row
    // was bound.
    _tempRepaire = _isRepaire = isRepaire;
    _selectCallback = std::move(selectCallback);
    _reparireCallback = std::move(reparireCallback);
    setSelected(isFromCheckD);
    // Sub-code "02" named "Cracked" reads "02.Cracked"; a missing part leaves its side of the dot
    // empty.
    if (NameText) NameText->setText(item.subcode.value_or("") + "." + item.name.value_or(""));
    RefreshRepaireStatus();
}

void SubCodeDataItem::RefreshRepaireStatus() {
    const auto widthOf = [](const Node* n) { return n ? n->rectTransform().width() : 0.0f; };
    const float parentWidth = NameText && NameText->node().parent() ? widthOf(NameText->node().parent()) : 0.0f;
    const float toggleWidth = SelToggle ? widthOf(&SelToggle->node()) : 0.0f;
    bool badge = false;
    // The status counts only while the working copy is a repair, because undoing a repair leaves
    // the old status in place.
    if (_tempRepaire) {
        if (RepaireStatusText) RepaireStatusText->setText(_getRepairestatus());
        badge = ReqObjStatus::isRepaire(_tempObj.status);
    }
    if (RepaireMask) RepaireMask->setActive(badge);
    // The name takes what the toggle and a visible badge leave: with a parent of 600, a toggle of
    // 60 and a badge of 120 it gets 420, or 540 without the badge.
    if (NameText)
        UiTool::SetSizeW(&NameText->node(), parentWidth - toggleWidth - (badge ? widthOf(RepaireMask) : 0.0f));
    if (_tempObj.isDisabled && _isRepaire && RepaireStatusText)
        AppTool::SetTextAlpha(&RepaireStatusText->node(), kLockedStatusAlpha);
}

void SubCodeDataItem::ChangeRepaire(bool Clickrepaire, int status) {
    if (Clickrepaire) {
        _tempObj.useType = ItemUseType::REPAIR;
        _tempRepaire = true;
        _tempObj.setChecked(true);
        _tempObj.status = status;
    } else {
        _tempRepaire = false;
        _tempObj.setChecked(false);
        _tempObj.useType = ItemUseType::DEFECT;
    }
    RefreshRepaireStatus();
}

std::string SubCodeDataItem::_getRepairestatus() const {
    if (!ReqObjStatus::isRepaire(_tempObj.status)) return "";
    return ReqObjStatus::isClosedNoiisue(_tempObj.status) ? kNoIssueText : kRepairedText;
}

// The quoted names are the keys to the template's slots; a member can be renamed as long as its
// string stays.
void SubCodeDataItem::RegisterComponents() {
    platform::registerComponent<SubCodeDataItem>("SubCodeDataItem")
        .field("SelToggle", &SubCodeDataItem::SelToggle)
        .field("NameText", &SubCodeDataItem::NameText)
        .field("RepaireStatusText", &SubCodeDataItem::RepaireStatusText)
        .field("spitLine", &SubCodeDataItem::spitLine)
        .field("SelectMask", &SubCodeDataItem::SelectMask)
        .field("RepaireMask", &SubCodeDataItem::RepaireMask);
}
