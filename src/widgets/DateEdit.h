#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// The older one-field date-time dialog: all fourteen digits ("yyyyMMddHHmmss") go into one
// field, and the six part fields only show them split up. Save checks every part and hands
// "yyyy-MM-dd HH:mm:ss" to the caller. One per parent, named "DateEdit".
class DateEdit : public AlertView, public ITitleTextEditView {
public:
    VeskCallBack::CallBackByOneString _saveCallBack;
    VeskCallBack::CallBackFunction _cancelCallBack;
    platform::ui::Text* Title = nullptr;
    platform::ui::Text* SubTitle = nullptr;
    platform::ui::Text* Tips = nullptr;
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
    std::string _oldValue;
    bool preventSave = false;
    VeskCallBack::CallBackByTwoObj _preSaveCallBack;
    platform::ui::Color ColorNormalTipText{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
    platform::ui::Color ColorErrorTipText{1, 0, 0, 1};
    std::optional<std::string> _format;
    std::string _formatDesc;

    void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                           VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                           const std::optional<std::string>& format, const std::string& formatDesc) override;

    // Splits the digits typed so far into the six part fields.
    void _textChanged(const std::string& text);
    void _saveTitle();
    void _close();

protected:
    void awake() override;

private:
    void hideTips();
    platform::ScopedConnection changed_;
};
