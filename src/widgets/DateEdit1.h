#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/TitleEditBase.h"

// The dialog for typing a date and time by hand: six small numeric fields (year, month, day,
// hour, minute, second). Each field refuses keystrokes that cannot lead to a valid value and
// fills and pads itself with zeros when the user leaves it; save checks the date and hands
// "yyyy-MM-dd HH:mm:ss", built from the six fields, to the caller. One per parent, named
// "DateEdit1"; a tap on the background cancels.
class DateEdit1 : public TitleEditBase {
public:
    platform::ui::InputField* yyyyText = nullptr;
    platform::ui::InputField* MMText = nullptr;
    platform::ui::InputField* ddText = nullptr;
    platform::ui::InputField* HHText = nullptr;
    platform::ui::InputField* mmText = nullptr;
    platform::ui::InputField* ssText = nullptr;
    // The opening value as "yyyyMMddHHmmss".
    std::string _oldValue;
    // Focus moves on to the next field when a field is confirmed, and when it is full.
    bool _nextFocusAuto = true;
    bool _nextFocusAutoByLength = true;
    // The six part fields, in order (from the template).
    std::vector<platform::ui::InputField*> Datelist;
    static inline std::mutex lockobj;

    void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                           VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                           const std::optional<std::string>& format, const std::string& formatDesc) override;

    void _saveTitle() override;

    // The keystroke rules of the six fields: whether c may go at position of the field's text.
    static bool AcceptYear(const std::string& text, int position, char32_t c, int limit);
    static bool AcceptMonth(const std::string& text, int position, char32_t c, int limit);
    // year and month are the texts of those fields at the moment of the keystroke.
    static bool AcceptDay(const std::string& text, int position, char32_t c, int limit, const std::string& year,
                          const std::string& month);
    static bool AcceptHour(const std::string& text, int position, char32_t c, int limit);
    static bool AcceptMinute(const std::string& text, int position, char32_t c, int limit);
    // What a field holds after the user leaves it: the default when empty, else the number
    // written with `limit` digits.
    static std::string PadField(const std::string& text, int limit, const std::string& empty);

protected:
    void awake() override;
    void beforeTap() override;

private:
    void releaseFocus();
    void endEdit(platform::ui::InputField* field, const std::string& empty);
    void focusNext(platform::ui::InputField* from);
    platform::Routine focusLater(platform::Weak<platform::ui::InputField> target,
                                 platform::Weak<platform::ui::InputField> source);
    platform::ui::InputField* nextOf(platform::ui::InputField* field) const;
    std::vector<platform::ScopedConnection> connections_;
};
