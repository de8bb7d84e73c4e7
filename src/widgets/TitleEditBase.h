#pragma once
#include <any>
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/Templates.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "widgets/AlertView.h"

// What the single-line and date-time entry dialogs share: title, subtitle and format tip, the
// caller's callbacks and pre-save check, the checks before a save, and the cancel.
class TitleEditBase : public AlertView, public ITitleTextEditView {
public:
    VeskCallBack::CallBackByOneString _saveCallBack;
    // Runs on cancel (and, for the date-time dialogs, when the opening text is not a date).
    VeskCallBack::CallBackFunction _cancelCallBack;
    platform::ui::Text* Title = nullptr;
    platform::ui::Text* SubTitle = nullptr;
    platform::ui::Text* Tips = nullptr;
    // The whole-value field the format check reads.
    platform::ui::InputField* EditText = nullptr;
    platform::Node* Panel = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::Node* CancelBtn = nullptr;
    bool preventSave = false;
    // Gets the dialog (boxed as its own type, TitleEdit* and so on) and the text; when set, it
    // replaces the dialog's own checks.
    VeskCallBack::CallBackByTwoObj _preSaveCallBack;
    platform::ui::Color ColorNormalTipText{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
    platform::ui::Color ColorErrorTipText{1, 0, 0, 1};
    std::optional<std::string> _format;
    std::string _formatDesc;

    void _close();
    virtual void _saveTitle() = 0;

    // The template fields every such dialog has.
    template <class T>
    static void RegisterFields(platform::ComponentTypeBuilder<T>& b) {
        b.field("Title", own<T>(&TitleEditBase::Title))
            .field("SubTitle", own<T>(&TitleEditBase::SubTitle))
            .field("Tips", own<T>(&TitleEditBase::Tips))
            .field("EditText", own<T>(&TitleEditBase::EditText))
            .field("Panel", own<T>(&TitleEditBase::Panel))
            .field("SaveBtn", own<T>(&TitleEditBase::SaveBtn))
            .field("CancelBtn", own<T>(&TitleEditBase::CancelBtn));
    }

protected:
    // Names the dialog, makes it cover its parent and binds its taps: the background and cancel
    // close it, save saves, a tap on the panel stops there. Each first runs beforeTap().
    void setUpDialog(const std::string& name);
    // What every tap on the dialog does first (a date-time dialog lets go of its field's focus
    // and stops its pending focus moves).
    virtual void beforeTap() {}

    // A member of this base as a member of the dialog type T, as the template reader takes it.
    template <class T, class V>
    static V T::*own(V TitleEditBase::*member) {
        return member;
    }

    // The shared half of BindTitleTextData: the texts (an empty one keeps the template's), the
    // callbacks, and the format tip, shown when there is a format with a description.
    void bindTitles(const std::string& title, const std::string& subTitle, VeskCallBack::CallBackByOneString sCallBack,
                    VeskCallBack::CallBackFunction cCallBack, const std::optional<std::string>& format,
                    const std::string& formatDesc);
    // Before a save (self: the dialog as its caller knows it). With a pre-save check, that check
    // alone: it vetoes by setting preventSave, which is reset for the next save. Without one, the
    // format: a text without a match shows "Please enter the correct format: " + the description
    // in red; a text with one hides the tip. False when the save stops here.
    bool saveAllowed(const std::any& self, const std::string& text);
    void hideTips();
};
