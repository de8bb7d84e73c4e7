#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/TitleEditBase.h"

// The older one-field date-time dialog: all fourteen digits ("yyyyMMddHHmmss") go into one
// field, and the six part fields only show them split up. Save checks every part and hands
// "yyyy-MM-dd HH:mm:ss" to the caller. One per parent, named "DateEdit".
class DateEdit : public TitleEditBase {
public:
    platform::ui::InputField* yyyyText = nullptr;
    platform::ui::InputField* MMText = nullptr;
    platform::ui::InputField* ddText = nullptr;
    platform::ui::InputField* HHText = nullptr;
    platform::ui::InputField* mmText = nullptr;
    platform::ui::InputField* ssText = nullptr;
    std::string _oldValue;

    void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                           VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                           const std::optional<std::string>& format, const std::string& formatDesc) override;

    // Splits the digits typed so far into the six part fields.
    void _textChanged(const std::string& text);
    void _saveTitle() override;

protected:
    void awake() override;
    void beforeTap() override;

    platform::ScopedConnection changed_;
};
