#pragma once
#include <optional>
#include <string>

#include "host/VeskCallBack.h"

// What the dialog-opening interface (VeskViewApi) calls on the text and date-time entry dialogs.
// The dialogs implement these beside their own base, and the interface finds them on the view
// it opened.

// The text-entry dialog (TextEdit).
class ITextEditView {
public:
    virtual ~ITextEditView() = default;
    // Fills the dialog: the length limit is the larger of maxLength and the text's own length
    // unless ignoreLimit; empty button titles keep the template's; preSaveCallBack gets (the
    // dialog, the text) and may veto the save; callBackFunction gets the edited text.
    virtual void BindTextData(const std::string& title, const std::string& text,
                              VeskCallBack::CallBackByOneString callBackFunction, int maxLength,
                              VeskCallBack::CallBackFunction cCallback, const std::string& saveTitle,
                              const std::string& cancelTitle, VeskCallBack::CallBackByTwoObj preSaveCallBack,
                              bool ignoreLimit) = 0;
};

// The single-line and date-time entry dialogs (TitleEdit, DateEdit, DateEdit1).
class ITitleTextEditView {
public:
    virtual ~ITitleTextEditView() = default;
    // Fills the dialog; with a pattern and its description the entry is checked against it.
    virtual void BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                   VeskCallBack::CallBackByOneString callBackFunction,
                                   VeskCallBack::CallBackFunction cCallback, const std::optional<std::string>& format,
                                   const std::string& formatDesc) = 0;
};
