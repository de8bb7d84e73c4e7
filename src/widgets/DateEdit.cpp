/*
 * Keeps one digit string as the source of the value and shows it split over six part fields.
 * Binding turns the caller's date into fourteen digits for that string, and each change the field
 * reports clears and refills the parts. Saving runs the caller's check or, without one, its own
 * checks on the parts; in both cases the whole string must then parse before the callback gets the
 * date and the dialog is hidden.
 */
#include "widgets/DateEdit.h"

#include <any>

#include "data/AppTool.h"
#include "data/DateTime.h"
#include "host/VeskTrigger.h"
#include "platform/ui/RectTransform.h"
#include "widgets/EditDialogSupport.h"
#include "widgets/EditFieldText.h"

using platform::Node;
using platform::ui::EventData;
using platform::ui::InputField;
using VarnuEnum::ActionEventType;

void DateEdit::beforeTap() { stopAllRoutines(); }

void DateEdit::awake() {
    setUpDialog("DateEdit");
    const platform::Weak<DateEdit> self(this);
    if (EditText)
        changed_ = EditText->onValueChanged().connect([self](const std::string& text) {
            if (self) self->_textChanged(text);
        });
}

// The offsets in ends tell where each part stops: "202403" gives the year "2024" and the month
// "03". All six fields are emptied first, so deleting digits also clears the parts that no longer
// have any; empty text or more than fourteen characters leaves them blank.
void DateEdit::_textChanged(const std::string& text) {
    InputField* parts[] = {yyyyText, MMText, ddText, HHText, mmText, ssText};
    const std::size_t ends[] = {4, 6, 8, 10, 12, 14};
    for (InputField* field : parts) EditFieldText::Set(field, "");
    if (text.empty() || text.size() > 14) return;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < 6 && begin < text.size(); ++i) {
        // The minimum cuts the last part short where the digits run out: in "20241" the month
        // spans offsets 4 to 5 and is shown as "01".
        const std::size_t end = std::min(ends[i], text.size());
        const std::string part = text.substr(begin, end - begin);
        // The part being typed is read as a number and padded; the finished ones are copied.
        const bool last = end == text.size();
        EditFieldText::Set(parts[i], last ? EditFieldText::Pad(part, i == 0 ? 4 : 2) : part);
        begin = end;
    }
}

void DateEdit::BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                 VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                                 const std::optional<std::string>& format, const std::string& formatDesc) {
    bindTitles(title, subTitle, std::move(sCallBack), std::move(cCallBack), format, formatDesc);
    const std::optional<DateTime> value = DateTime::parse(text);
    if (!value) {
        EditDialogSupport::Toast(this, "error format date");
        // Called through a copy, so the function stays alive even if it binds this dialog again
        // and replaces the member.
        const VeskCallBack::CallBackFunction cancel = _cancelCallBack;
        if (cancel) cancel();
        return;
    }
    _oldValue = value->format("yyyyMMddHHmmss");
    EditFieldText::Set(EditText, _oldValue);
}

void DateEdit::_saveTitle() {
    const std::string whole = EditFieldText::Of(EditText);
    // The field checks are the dialog's own only when no caller's check replaces them.
    const bool ownChecks = !_preSaveCallBack;
    if (!saveAllowed(std::any(this), whole)) return;
    if (ownChecks) {
        const struct {
            InputField* field;
            const char* message;
        } required[] = {{yyyyText, "year can not be null"},  {MMText, "month can not be null"},
                        {ddText, "day can not be null"},     {HHText, "hour can not be null"},
                        {mmText, "miniute can not be null"}, {ssText, "second can not be null"}};
        for (const auto& r : required)
            if (EditFieldText::Of(r.field).empty()) {
                EditDialogSupport::Toast(this, r.message);
                return;
            }
        // Text that is no number becomes -1, below the lower bound of each range tested here. The
        // year has no range of its own and only feeds the day count.
        const auto number = [](InputField* f) { return EditFieldText::Number(EditFieldText::Of(f)).value_or(-1); };
        const int year = number(yyyyText), month = number(MMText), day = number(ddText);
        const char* refusal = nullptr;
        // The month is tested first, so the day count is asked only for months 1 to 12.
        if (month < 1 || month > 12) refusal = "the month not exist";
        // Day 0 is refused with the rest: it is no date.
        else if (day < 1 || day > AppTool::DaysCount(year, month)) refusal = "the day not exist";
        else if (number(HHText) < 0 || number(HHText) > 23) refusal = "the hour must between 00 to 23 ";
        else if (number(mmText) < 0 || number(mmText) > 59) refusal = "the miniute must between 00 to 59";
        else if (number(ssText) < 0 || number(ssText) > 59) refusal = "the second must between 00 to 59";
        if (refusal) {
            EditDialogSupport::Toast(this, refusal);
            return;
        }
    }
    // Padding can make the parts look complete too early: "2024031512304" shows its second as "04"
    // and passes the field checks, but has only thirteen digits and is refused here.
    const std::optional<DateTime> value = DateTime::parseExact(whole, "yyyyMMddHHmmss");
    if (!value) {
        // Fewer than fourteen digits, or a date the fields could not show (year 0).
        EditDialogSupport::Toast(this, "error format date");
        return;
    }
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(value->format("yyyy-MM-dd HH:mm:ss"));
    // Reached only after the callback has returned; the refusals above return earlier and leave
    // the dialog open for correction.
    node().setActive(false);
}
