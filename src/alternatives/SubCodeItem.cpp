/*
 * Ties a row's toggle to the entry bound to it. The listener is connected once in awake and looks
 * up the entry and callback at the moment of the change, so BindData can give a reused row another
 * entry without connecting again.
 */
#include "alternatives/SubCodeItem.h"

#include <utility>

#include "data/ItemType.h"
#include "platform/Templates.h"

void SubCodeItem::awake() {
    if (!SelToggle) return;
    const platform::Weak<SubCodeItem> self(this);
    SelToggle->onValueChanged().connect([self](bool isOn) {
        SubCodeItem* row = self.get();
        if (!row || !row->_item) return;
        // The entry is updated before the callback runs, so the receiver already finds the new
        // state in isChk.
        row->_item->isChk = isOn;
        if (row->_selectCallback) row->_selectCallback(isOn, row->_item);
    });
}

void SubCodeItem::BindData(std::shared_ptr<SubcodeMMEx> item, VeskCallBack::CallBackByTwoObj selectCallback) {
    _selectCallback = std::move(selectCallback);
    _item = std::move(item);
    if (!_item) return;
    // Setting the toggle with notification would run the listener and report the stored tick to
    // the picker as a user's change.
    if (SelToggle) SelToggle->setIsOnWithoutNotify(_item->isChk);
    if (IdText) IdText->setText(_item->itemid ? std::to_string(*_item->itemid) : "");
    if (NameText) NameText->setText(_item->name);
    if (TypeText) TypeText->setText(TypeName(_item->mmType));
}

std::string SubCodeItem::TypeName(int mmType) {
    switch (mmType) {
        case ItemType::MINOR: return "Minor";
        case ItemType::MAJOR: return "Major";
        case ItemType::MAINTENANCE: return "Maintenance";
        default: return "";
    }
}

void SubCodeItem::RegisterComponents() {
    platform::registerComponent<SubCodeItem>("SubCodeItem")
        .field("SelToggle", &SubCodeItem::SelToggle)
        .field("IdText", &SubCodeItem::IdText)
        .field("NameText", &SubCodeItem::NameText)
        .field("TypeText", &SubCodeItem::TypeText);
}
