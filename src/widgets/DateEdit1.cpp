/*
 * Takes a date and time through six fields that check each keystroke against the value it would
 * produce. Waking installs a validator and three listeners on each field: leaving it pads the
 * text, while confirming or filling it moves the focus on through a routine at the end of the
 * frame. Binding splits the caller's date over the fields and focuses the year. Saving checks
 * month and day once more, because fields can be edited in any order, and joins the field texts
 * into the result.
 */
#include "widgets/DateEdit1.h"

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

namespace {

// Accepts the ASCII digits only, so the cast to char in valueWith loses nothing.
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The field's text once c is inserted at position, read as a number (it is all digits).
int valueWith(const std::string& text, int position, char32_t c) {
    // Builds the text as it would be after the keystroke: "2" inserted at position 0 of "1" gives
    // 21, at position 1 it gives 12. The position is clamped to the text, since inserting past its
    // end would throw.
    std::string next = text;
    next.insert(static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(text.size()))), 1,
                static_cast<char>(c));
    return EditFieldText::Number(next).value_or(-1);
}

// The common part of every rule: a digit, inside the field's limit.
bool digitInside(int position, char32_t c, int limit) { return isDigit(c) && (limit <= 0 || position < limit); }

// A result that cannot be read arrives as -1 and fails here, as the lower bounds in use are 0 or
// 1.
bool inRange(const std::string& text, int position, char32_t c, int lo, int hi) {
    const int v = valueWith(text, position, c);
    return v >= lo && v <= hi;
}

}  // namespace

bool DateEdit1::AcceptYear(const std::string&, int position, char32_t c, int limit) {
    return digitInside(position, c, limit);
}

// An empty field takes only a first digit that can begin a two-digit month, so May is typed as
// "05". The lone "0" has to pass although it is no month yet; a second "0" gives 0 and is refused,
// and "1" followed by "3" gives 13 and is refused too.
bool DateEdit1::AcceptMonth(const std::string& text, int position, char32_t c, int limit) {
    if (!digitInside(position, c, limit)) return false;
    if (text.empty()) return c == '0' || c == '1';
    return inRange(text, position, c, 1, 12);
}

// The day depends on the other fields: without a readable year and month no digit is accepted.
bool DateEdit1::AcceptDay(const std::string& text, int position, char32_t c, int limit, const std::string& year,
                          const std::string& month) {
    if (!digitInside(position, c, limit)) return false;
    const auto y = EditFieldText::Number(year);
    const auto m = EditFieldText::Number(month);
    if (!y || !m) return false;
    const int days = AppTool::DaysCount(*y, *m);
    // Below 30 days the month is a February, where no day begins with 3. In a 30-day month "3" may
    // start the day, and the range test then refuses "31".
    if (text.empty()) return c >= '0' && c <= (days < 30 ? '2' : '3');
    return inRange(text, position, c, 1, days);
}

bool DateEdit1::AcceptHour(const std::string& text, int position, char32_t c, int limit) {
    if (!digitInside(position, c, limit)) return false;
    if (text.empty()) return c >= '0' && c <= '2';
    return inRange(text, position, c, 0, 23);
}

bool DateEdit1::AcceptMinute(const std::string& text, int position, char32_t c, int limit) {
    if (!digitInside(position, c, limit)) return false;
    if (text.empty()) return c >= '0' && c <= '5';
    return inRange(text, position, c, 0, 59);
}

// With a limit of 2, "7" becomes "07", while an empty field gets its default unpadded.
std::string DateEdit1::PadField(const std::string& text, int limit, const std::string& empty) {
    if (text.empty()) return empty;
    return EditFieldText::Pad(text, limit);
}

// The routines stop after the focus is released, so a pending focusLater, even one started by the
// release, cannot bring the focus back.
void DateEdit1::beforeTap() {
    releaseFocus();
    stopAllRoutines();
}

void DateEdit1::awake() {
    setUpDialog("DateEdit1");
    const platform::Weak<DateEdit1> self(this);

    using Rule = std::function<bool(const std::string&, int, char32_t, int)>;
    // Wires one field. The rule and the default are copied into the handlers because they outlive
    // this call, and the dialog is held weakly because a handler may run after it is gone.
    const auto install = [&](InputField* field, Rule rule, const std::string& empty) {
        if (!field) return;
        // Returning the character lets it in, returning 0 drops it. The limit is read at each
        // keystroke, so a later change of it is followed.
        field->setValidator([field, rule](const std::string& text, int position, char32_t c) -> char32_t {
            return rule(text, position, c, field->characterLimit()) ? c : 0;
        });
        connections_.emplace_back(field->onEndEdit().connect([self, field, empty](const std::string&) {
            if (self) self->endEdit(field, empty);
        }));
        connections_.emplace_back(field->onSubmit().connect([self, field](const std::string&) {
            if (self && self->_nextFocusAuto) self->focusNext(field);
        }));
        // The focus test limits this to the field being edited, so filling an unfocused field from
        // code does not move the focus. A field without a limit never counts as full.
        connections_.emplace_back(field->onValueChanged().connect([self, field](const std::string& text) {
            if (!self || !self->_nextFocusAutoByLength || !field->isFocused()) return;
            if (field->characterLimit() > 0 &&
                static_cast<int>(text.size()) >= field->characterLimit())
                self->focusNext(field);
        }));
    };
    // The defaults are what an empty field receives when the user leaves it: month and day start
    // at "01" because zero is no valid value for them, the time parts at "00".
    install(yyyyText, &DateEdit1::AcceptYear, "0000");
    install(MMText, &DateEdit1::AcceptMonth, "01");
    // Needs a lambda because the day rule reads the year and month fields afresh at each
    // keystroke.
    install(ddText,
            [self](const std::string& text, int position, char32_t c, int limit) {
                if (!self) return false;
                return AcceptDay(text, position, c, limit, EditFieldText::Of(self->yyyyText),
                                 EditFieldText::Of(self->MMText));
            },
            "01");
    install(HHText, &DateEdit1::AcceptHour, "00");
    install(mmText, &DateEdit1::AcceptMinute, "00");
    install(ssText, &DateEdit1::AcceptMinute, "00");
}

void DateEdit1::releaseFocus() {
    for (InputField* field : Datelist)
        if (field && field->isFocused()) field->deactivate();
    if (EditText && EditText->isFocused()) EditText->deactivate();
}

void DateEdit1::endEdit(InputField* field, const std::string& empty) {
    EditFieldText::Set(field, PadField(field->text(), field->characterLimit(), empty));
}

// The loop stops one short of the end, so the seconds field, like a field that is not in the list,
// has no successor. The cast only takes off the const that the local array added.
InputField* DateEdit1::nextOf(InputField* field) const {
    const InputField* order[] = {yyyyText, MMText, ddText, HHText, mmText, ssText};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        if (order[i] == field) return const_cast<InputField*>(order[i + 1]);
    return nullptr;
}

void DateEdit1::focusNext(InputField* from) {
    InputField* next = nextOf(from);
    if (!next) return;
    // Weak handles, because either field may be destroyed before the routine resumes.
    startRoutine(focusLater(platform::Weak<InputField>(next), platform::Weak<InputField>(from)));
}

// After the frame, so the keystroke that filled the field has been handled. A field the user
// has tapped in the meantime keeps the focus.
platform::Routine DateEdit1::focusLater(platform::Weak<InputField> target, platform::Weak<InputField> source) {
    co_await platform::endOfFrame();
    if (!target) co_return;
    // The source may still have the focus, so it is skipped. When confirming and filling both
    // start a routine, the second one finds the target already focused and ends here.
    for (InputField* field : Datelist)
        if (field && field != source.get() && field->isFocused()) co_return;
    target->activate();
}

void DateEdit1::BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                  VeskCallBack::CallBackByOneString sCallBack,
                                  VeskCallBack::CallBackFunction cCallBack, const std::optional<std::string>& format,
                                  const std::string& formatDesc) {
    bindTitles(title, subTitle, std::move(sCallBack), std::move(cCallBack), format, formatDesc);
    const std::optional<DateTime> value = DateTime::parse(text);
    if (!value) {
        EditDialogSupport::Toast(this, "error format date");
        const VeskCallBack::CallBackFunction cancel = _cancelCallBack;
        if (cancel) cancel();
        return;
    }
    // The fixed width makes the cuts below valid: 2024-03-05 07:08:09 becomes "20240305070809",
    // with the month at offset 4 and the hour at offset 8.
    _oldValue = value->format("yyyyMMddHHmmss");
    EditFieldText::Set(yyyyText, _oldValue.substr(0, 4));
    EditFieldText::Set(MMText, _oldValue.substr(4, 2));
    EditFieldText::Set(ddText, _oldValue.substr(6, 2));
    EditFieldText::Set(HHText, _oldValue.substr(8, 2));
    EditFieldText::Set(mmText, _oldValue.substr(10, 2));
    EditFieldText::Set(ssText, _oldValue.substr(12, 2));
    for (InputField* field : Datelist)
        if (field) field->setKeyboardType(InputField::KeyboardType::NumberPad);
    // Comes last, so the year field is already filled when it takes the focus.
    if (yyyyText) yyyyText->activate();
}

void DateEdit1::_saveTitle() {
    const std::string whole = EditFieldText::Of(EditText);
    // The field checks are the dialog's own only when no caller's check replaces them.
    const bool ownChecks = !_preSaveCallBack;
    if (!saveAllowed(std::any(this), whole)) return;
    if (ownChecks) {
        const struct {
            InputField* field;
            const char* message;
        } required[] = {{yyyyText, "year can not be null"},
                        {MMText, "month can not be null"},
                        {ddText, "day can not be null"}};
        for (const auto& r : required)
            if (EditFieldText::Of(r.field).empty()) {
                EditDialogSupport::Toast(this, r.message);
                return;
            }
        // Missing time parts count as zero rather than being refused, unlike the date parts above.
        for (InputField* field : {HHText, mmText, ssText})
            if (EditFieldText::Of(field).empty()) EditFieldText::Set(field, "00");
    }

    // A month or day of zero (a field left at "0" is padded to "00") is no date either.
    const int year = EditFieldText::Number(EditFieldText::Of(yyyyText)).value_or(-1);
    const int month = EditFieldText::Number(EditFieldText::Of(MMText)).value_or(-1);
    const int day = EditFieldText::Number(EditFieldText::Of(ddText)).value_or(-1);
    if (month < 1 || month > 12) {
        EditDialogSupport::Toast(this, "the month not exist");
        return;
    }
    // The keystroke rule saw only the month of its moment: 31 typed under month 01 is still there
    // after the month is changed to 02, and is caught here.
    if (day < 1 || day > AppTool::DaysCount(year, month)) {
        EditDialogSupport::Toast(this, "this day is not exist");
        return;
    }
    // Joins the texts as they stand, so the leading zeros come from the padding done when a field
    // was left or filled.
    const std::string result = EditFieldText::Of(yyyyText) + "-" + EditFieldText::Of(MMText) + "-" +
                               EditFieldText::Of(ddText) + " " + EditFieldText::Of(HHText) + ":" +
                               EditFieldText::Of(mmText) + ":" + EditFieldText::Of(ssText);
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(result);
    node().setActive(false);
}
