#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// A single-line text dialog with a subtitle and an optional format check: with a pattern, a
// save is refused (and the tip turns red) until the text contains a match of it. One per
// parent, named "TitleEdit"; a tap on the background cancels.
class TitleEdit : public AlertView, public ITitleTextEditView {
public:
    VeskCallBack::CallBackByOneString _saveCallBack;
    VeskCallBack::CallBackFunction _cancelCallBack;
    platform::ui::Text* Title = nullptr;
    platform::ui::Text* SubTitle = nullptr;
    platform::ui::Text* Tips = nullptr;
    platform::ui::InputField* EditText = nullptr;
    platform::Node* Panel = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::Node* CancelBtn = nullptr;
    bool preventSave = false;
    // Gets the dialog (boxed as TitleEdit*) and the text; when set, no format check is made.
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

protected:
    void awake() override;

private:
    void hideTips();
};
