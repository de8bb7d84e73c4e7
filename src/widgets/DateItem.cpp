#include "widgets/DateItem.h"

#include "host/VeskTrigger.h"

using VarnuEnum::ActionEventType;

void DateItem::awake() {
    const platform::Weak<DateItem> self(this);
    VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        if (!self || !self->_dateSelectCallback) return;
        // A copy: the picker's answer may rebind this cell.
        const DateSelectDelegate callback = self->_dateSelectCallback;
        const DateItemInfo info = self->OkInfo;
        callback(info);
    });
}

void DateItem::SetItem(const DateItemInfo& info, bool hasMask, DateSelectDelegate callback) {
    _dateSelectCallback = std::move(callback);
    OkInfo = info;
    if (DateText) {
        DateText->setText(std::to_string(info.Day()));
        // A cell keeps its date across rebuilds (its name is the date), so the colour never
        // needs setting back.
        if (info.WeekDay == WeekDays::Saturday || info.WeekDay == WeekDays::Sunday)
            DateText->setColor({0.85f, 0.1f, 0.1f, 1});
    }
    if (TextMask) TextMask->setActive(hasMask);
}
