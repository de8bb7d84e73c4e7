#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// The dialog for typing a date and time by hand: six small numeric fields (year, month, day,
// hour, minute, second). Each field refuses keystrokes that cannot lead to a valid value and
// fills and pads itself with zeros when the user leaves it; save checks the date and hands
// "yyyy-MM-dd HH:mm:ss", built from the six fields, to the caller. One per parent, named
// "DateEdit1"; a tap on the background cancels.
class DateEdit1 : public AlertView, public ITitleTextEditView {
public:
    VeskCallBack::CallBackByOneString _saveCallBack;
    // Runs on cancel, and when the text the dialog is opened with is not a date.
    VeskCallBack::CallBackFunction _cancelCallBack;
    platform::ui::Text* Title = nullptr;
    platform::ui::Text* SubTitle = nullptr;
    platform::ui::Text* Tips = nullptr;
    // The whole-value field that only the optional format check reads.
    platform::ui::InputField* EditText = nullptr;
    platform::ui::InputField* yyyyText = nullptr;
    platform::ui::InputField* MMText = nullptr;
    platform::ui::InputField* ddText = nullptr;
    platform::ui::InputField* HHText = nullptr;
    platform::ui::InputField* mmText = nullptr;
    platform::ui::InputField* ssText = nullptr;
    platform::Node* Panel = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::Node* CancelBtn = nullptr;
    // The opening value as "yyyyMMddHHmmss".
    std::string _oldValue;
    // Focus moves on to the next field when a field is confirmed, and when it is full.
    bool _nextFocusAuto = true;
    bool _nextFocusAutoByLength = true;
    // The six part fields, in order (from the template).
    std::vector<platform::ui::InputField*> Datelist;
    static inline std::mutex lockobj;
    bool preventSave = false;
    VeskCallBack::CallBackByTwoObj _preSaveCallBack;
    platform::ui::Color ColorNormalTipText{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
    platform::ui::Color ColorErrorTipText{1, 0, 0, 1};
    std::optional<std::string> _format;
    std::string _formatDesc;

    void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                           VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                           const std::optional<std::string>& format, const std::string& formatDesc) override;

    void _saveTitle();
    void _close();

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

private:
    void releaseFocus();
    void endEdit(platform::ui::InputField* field, const std::string& empty);
    void focusNext(platform::ui::InputField* from);
    platform::Routine focusLater(platform::Weak<platform::ui::InputField> target,
                                 platform::Weak<platform::ui::InputField> source);
    platform::ui::InputField* nextOf(platform::ui::InputField* field) const;
    void hideTips();
    std::vector<platform::ScopedConnection> connections_;
};
