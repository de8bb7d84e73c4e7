#include "widgets/TitleEdit.h"

#include <any>

#include "host/VeskTrigger.h"
#include "platform/ui/RectTransform.h"
#include "widgets/EditDialogSupport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void TitleEdit::awake() {
    node().setName("TitleEdit");
    node().rectTransform().setAnchoredPosition({0, 0});
    node().rectTransform().setSizeDelta({0, 0});
    const platform::Weak<TitleEdit> self(this);
    const auto close = [self](Node*, EventData&) {
        if (self) self->_close();
    };
    VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(SaveBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->_saveTitle();
    });
    VeskTrigger::BindEvent(Panel, ActionEventType::OnClick, nullptr);
}

void TitleEdit::BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                  VeskCallBack::CallBackByOneString sCallBack,
                                  VeskCallBack::CallBackFunction cCallBack, const std::optional<std::string>& format,
                                  const std::string& formatDesc) {
    bindTitles(title, subTitle, std::move(sCallBack), std::move(cCallBack), format, formatDesc);
    if (EditText) EditText->setText(text);
}

void TitleEdit::_saveTitle() {
    const std::string text = EditText ? EditText->text() : std::string();
    if (!saveAllowed(std::any(this), text)) return;
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(text);
    node().setActive(false);
}
