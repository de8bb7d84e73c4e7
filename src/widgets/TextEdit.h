#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// The dialog for typing a longer text (report notes, a problem description): a title, a
// multi-line field, a live counter of the length against the limit, save and cancel. A save
// is refused while the text is over the limit, and a pre-save check may keep the dialog open.
// One per parent, named "TextEdit"; a tap on the darkened background cancels.
//
// Lengths count UTF-16 code units, as the input field does.
class TextEdit : public AlertView, public ITextEditView {
public:
    VeskCallBack::CallBackByOneString _saveCallBack;
    VeskCallBack::CallBackFunction _cancelCallBack;
    platform::ui::InputField* TextInputField = nullptr;
    platform::ui::ContentSizeFitter* contentSizeFitter = nullptr;
    platform::ui::Text* Title = nullptr;
    platform::ui::Text* Notice = nullptr;
    platform::Node* Panel = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::ui::Text* SaveTitle = nullptr;
    platform::Node* CancelBtn = nullptr;
    platform::ui::Text* CancelTitle = nullptr;
    bool _textOverflow = false;
    int _maxLenth = 20;
    bool _ignoreLimit = false;
    // Set by a pre-save callback to keep the dialog open; the dialog clears it again.
    bool preventSave = false;
    // Gets the dialog (boxed as TextEdit*) and the text (std::string) before a save.
    VeskCallBack::CallBackByTwoObj _preSaveCallBack;

    void BindTextData(const std::string& title, const std::string& text, VeskCallBack::CallBackByOneString callBack,
                      int maxLength, VeskCallBack::CallBackFunction cancelCallback, const std::string& saveTitle,
                      const std::string& cancelTitle, VeskCallBack::CallBackByTwoObj preSaveCallBack,
                      bool ignoreLimit) override;
    void PreventSave() override { preventSave = true; }

    // Recounts the text: the counter, the overflow flag and the save button's dimming.
    void _textChanged();
    void __eve_save();
    void __eve_close();

protected:
    void start() override;

private:
    void setUp();
    bool setUp_ = false;
    platform::ScopedConnection changed_;
};
