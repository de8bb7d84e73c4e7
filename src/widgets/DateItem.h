#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/ui/Text.h"
#include "widgets/DateItemInfo.h"

// One day cell of the calendar grid: the day number, a grey mask over days of the
// neighbouring months, and the highlight of the selected day. A tap reports the cell's day to
// the picker; masked cells have no callback and do nothing.
class DateItem : public platform::Component {
public:
    using DateSelectDelegate = std::function<void(const DateItemInfo&)>;

    platform::ui::Text* DateText = nullptr;
    platform::Node* TextMask = nullptr;
    platform::Node* BackColor = nullptr;
    DateSelectDelegate _dateSelectCallback;
    DateItemInfo OkInfo;

    // Shows the day number (no leading zero), red on Saturdays and Sundays, and the mask when
    // hasMask.
    void SetItem(const DateItemInfo& info, bool hasMask, DateSelectDelegate callback);

protected:
    void awake() override;
};
