#include "widgets/TextEdit.h"

#include <any>

#include "host/AppTool+Views.h"
#include "host/UiTool.h"
#include "host/VeskTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void TextEdit::start() { setUp(); }

void TextEdit::setUp() {
    if (setUp_) return;
    setUp_ = true;
    node().setName("TextEdit");
    // The template anchors the dialog to its parent's edges; these make it cover the parent.
    node().rectTransform().setAnchoredPosition({0, 0});
    node().rectTransform().setSizeDelta({0, 0});

    const platform::Weak<TextEdit> self(this);
    const auto close = [self](Node*, EventData&) {
        if (self) self->__eve_close();
    };
    VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(SaveBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->__eve_save();
    });
    // Taps inside the panel stop there and never reach the background.
    VeskTrigger::BindEvent(Panel, ActionEventType::OnClick, nullptr);
    if (TextInputField)
        changed_ = TextInputField->onValueChanged().connect([self](const std::string&) {
            if (self) self->_textChanged();
        });
}

void TextEdit::BindTextData(const std::string& title, const std::string& text,
                            VeskCallBack::CallBackByOneString callBack, int maxLength,
                            VeskCallBack::CallBackFunction cancelCallback, const std::string& saveTitle,
                            const std::string& cancelTitle, VeskCallBack::CallBackByTwoObj preSaveCallBack,
                            bool ignoreLimit) {
    _preSaveCallBack = std::move(preSaveCallBack);
    _ignoreLimit = ignoreLimit;
    // A text that is already longer than the limit is taken as it is.
    _maxLenth = std::max(maxLength, static_cast<int>(platform::ui::utf16Length(text)));

    if (Title && !title.empty()) Title->setText(title);
    if (SaveTitle && !saveTitle.empty()) SaveTitle->setText(saveTitle);
    if (CancelTitle && !cancelTitle.empty()) CancelTitle->setText(cancelTitle);

    if (Notice) {
        Notice->setText("");
        Notice->node().setActive(!ignoreLimit);
    }
    // Without notification: the count is taken once below, with the limit already in place.
    if (TextInputField) TextInputField->setTextWithoutNotify(text);
    _saveCallBack = std::move(callBack);
    _cancelCallBack = std::move(cancelCallback);
    _textChanged();
}

void TextEdit::_textChanged() {
    if (_ignoreLimit) {
        // No limit, so no refusal: a dimmed save left from an earlier opening lights up again.
        _textOverflow = false;
        AppTool::SetAlpha(SaveBtn, 1.0f);
        return;
    }
    const int length = TextInputField ? static_cast<int>(platform::ui::utf16Length(TextInputField->text())) : 0;
    _textOverflow = length > _maxLenth;
    if (Notice)
        Notice->setText("<color=" + std::string(_textOverflow ? "red" : "green") + ">" + std::to_string(length) +
                        "</color>/" + std::to_string(_maxLenth));
    AppTool::SetAlpha(SaveBtn, _textOverflow ? 0.5f : 1.0f);

    // After the frame the new text's size is known: fit the panel to it.
    const platform::Weak<platform::ui::ContentSizeFitter> fitter(contentSizeFitter);
    UiTool::RunMethodAsync(this, [fitter] {
        platform::ui::ContentSizeFitter* f = fitter.get();
        if (!f) return;
        f->setLayoutHorizontal();
        f->setLayoutVertical();
        platform::ui::rebuildLayoutNow(f->node());
    });
}

void TextEdit::__eve_save() {
    if (_textOverflow) return;
    const std::string text = TextInputField ? TextInputField->text() : std::string();
    if (_preSaveCallBack) {
        // A copy: the check may open this dialog again and replace the stored one.
        const VeskCallBack::CallBackByTwoObj check = _preSaveCallBack;
        check(std::any(this), std::any(text));
        if (preventSave) {
            preventSave = false;
            return;
        }
    }
    const VeskCallBack::CallBackByOneString save = _saveCallBack;
    if (save) save(text);
    node().setActive(false);
}

void TextEdit::__eve_close() {
    const VeskCallBack::CallBackFunction cancel = _cancelCallBack;
    if (cancel) cancel();
    node().setActive(false);
}
