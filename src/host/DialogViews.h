#pragma once
#include <optional>
#include <string>

#include "data/VeskCallBack.h"

// What the dialog-opening interface (VeskViewApi) calls on the shared dialogs. The dialogs are
// widgets, a layer above the host: they implement these beside their own base, and the
// interface finds them on the view it opened, so the host opens them without knowing their
// classes.

// The message box (MessageBox).
class IMessageBoxView {
public:
    virtual ~IMessageBoxView() = default;
    // Fills the box: empty titles become "OK", "Cancel", "Exit" and the box title "Notice".
    virtual void BindMessageBoxData(const std::string& message, VeskCallBack::CallBackFunction saveCallBack,
                                    VeskCallBack::CallBackFunction cancelCallBack, const std::string& saveTitle,
                                    const std::string& cancelTitle, const std::string& boxTitle, bool autoClose,
                                    VeskCallBack::CallBackFunction cancelCallBack1,
                                    const std::string& cancelTitle1) = 0;
    // Forgets the box's callbacks.
    virtual void ClearEvents() = 0;
};

// The toast (MessageView).
class IMessageView {
public:
    virtual ~IMessageView() = default;
    virtual void BindMessage(const std::string& message, bool autoTime, int showTime,
                             VeskCallBack::CallBackFunction callback) = 0;
    // Hides it at once.
    virtual void CloseMessage() = 0;
};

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
    // From a pre-save check: keeps the dialog open this once (the check's caller cannot name
    // the dialog's own class). A dialog that cannot keep itself open ignores it.
    virtual void PreventSave() {}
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
