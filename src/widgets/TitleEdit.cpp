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

void TitleEdit::hideTips() {
    if (!Tips) return;
    Tips->setColor(ColorNormalTipText);
    Tips->node().setActive(false);
}

void TitleEdit::BindTitleTextData(const std::string& title, const std::string& subTitle, const std::string& text,
                                  VeskCallBack::CallBackByOneString sCallBack,
                                  VeskCallBack::CallBackFunction cCallBack, const std::optional<std::string>& format,
                                  const std::string& formatDesc) {
    _format = format;
    _formatDesc = formatDesc;
    if (Title && !title.empty()) Title->setText(title);
    if (SubTitle && !subTitle.empty()) SubTitle->setText(subTitle);
    if (!format || format->empty() || formatDesc.empty()) {
        hideTips();
    } else if (Tips) {
        Tips->setText("format: " + formatDesc);
        Tips->setColor(ColorNormalTipText);
        Tips->node().setActive(true);
        EditDialogSupport::RefreshLayout(this, Tips, Panel);
    }
    if (EditText) EditText->setText(text);
    _saveCallBack = std::move(sCallBack);
    _cancelCallBack = std::move(cCallBack);
}

void TitleEdit::_saveTitle() {
    const std::string text = EditText ? EditText->text() : std::string();
    if (_preSaveCallBack) {
        const VeskCallBack::CallBackByTwoObj check = _preSaveCallBack;
        check(std::any(this), std::any(text));
        if (preventSave) {
            preventSave = false;
            return;
        }
    } else if (_format && !_format->empty() && !EditDialogSupport::ContainsMatch(text, *_format)) {
        if (Tips) {
            Tips->setText("Please enter the correct format: " + _formatDesc);
            Tips->setColor(ColorErrorTipText);
            Tips->node().setActive(true);
            EditDialogSupport::RefreshLayout(this, Tips, Panel);
        }
        return;
    } else {
        hideTips();
    }
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(text);
    node().setActive(false);
}

void TitleEdit::_close() {
    const VeskCallBack::CallBackFunction cancel = _cancelCallBack;
    if (cancel) cancel();
    node().setActive(false);
}
