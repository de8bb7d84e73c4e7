/*
 * Adds the single text field to the dialog shared through TitleEditBase: filling it on opening and
 * reading it on save. The base sets up the taps, and its save tap leads to _saveTitle().
 */
#include "widgets/TitleEdit.h"

#include <any>

#include "host/VeskTrigger.h"
#include "platform/ui/RectTransform.h"
#include "widgets/EditDialogSupport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void TitleEdit::awake() { setUpDialog("TitleEdit"); }

void TitleEdit::BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                  VeskCallBack::CallBackByOneString sCallBack,
                                  VeskCallBack::CallBackFunction cCallBack, const std::optional<std::string>& format,
                                  const std::string& formatDesc) {
    bindTitles(title, subTitle, std::move(sCallBack), std::move(cCallBack), format, formatDesc);
    // Unlike the titles, an empty text is written too, so nothing from an earlier opening remains.
    if (EditText) EditText->setText(text);
}

void TitleEdit::_saveTitle() {
    const std::string text = EditText ? EditText->text() : std::string();
    // A refusal leaves the dialog open and the save callback uncalled. The any holds a TitleEdit*,
    // and a check must cast to exactly that type.
    if (!saveAllowed(std::any(this), text)) return;
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(text);
    node().setActive(false);
}
