/*
 * Carries the shared course of a title dialog: setUpDialog() binds the taps, bindTitles() stores
 * the callbacks and format for one opening, and saveAllowed() later decides from them whether a
 * save may go on. A save tap ends in the derived class's _saveTitle(), a cancel in _close(). The
 * tip line serves both as a hint on opening and as the error after a refused save.
 */
#include "widgets/TitleEditBase.h"

#include "host/VeskTrigger.h"
#include "platform/ui/RectTransform.h"
#include "widgets/EditDialogSupport.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

void TitleEditBase::setUpDialog(const std::string& name) {
    node().setName(name);
    // The template anchors the dialog to its parent's edges; these make it cover the parent.
    node().rectTransform().setAnchoredPosition({0, 0});
    node().rectTransform().setSizeDelta({0, 0});
    // The handlers hold the dialog weakly and do nothing once it is gone.
    const platform::Weak<TitleEditBase> self(this);
    const auto close = [self](Node*, EventData&) {
        if (!self) return;
        self->beforeTap();
        self->_close();
    };
    VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, close);
    VeskTrigger::BindEvent(SaveBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (!self) return;
        self->beforeTap();
        self->_saveTitle();
    });
    VeskTrigger::BindEvent(Panel, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->beforeTap();
    });
}

void TitleEditBase::bindTitles(const std::string& title, const std::string& subTitle,
                               VeskCallBack::CallBackByOneString sCallBack, VeskCallBack::CallBackFunction cCallBack,
                               const std::optional<std::string>& format, const std::string& formatDesc) {
    // The format is kept for saveAllowed(). The pre-save check is not touched here, so one set
    // earlier still applies to this opening.
    _format = format;
    _formatDesc = formatDesc;
    _saveCallBack = std::move(sCallBack);
    _cancelCallBack = std::move(cCallBack);
    if (Title && !title.empty()) Title->setText(title);
    if (SubTitle && !subTitle.empty()) SubTitle->setText(subTitle);
    // A format without a description hides the hint but is still enforced on save.
    if (!format || format->empty() || formatDesc.empty()) {
        hideTips();
    } else if (Tips) {
        Tips->setText("format: " + formatDesc);
        Tips->setColor(ColorNormalTipText);
        Tips->node().setActive(true);
        // The refresh comes last, when the tip already has its new text and is active.
        EditDialogSupport::RefreshLayout(this, Tips, Panel);
    }
}

bool TitleEditBase::saveAllowed(const std::any& self, const std::string& text) {
    if (_preSaveCallBack) {
        // A copy: the check may open the dialog again and replace the stored one.
        const VeskCallBack::CallBackByTwoObj check = _preSaveCallBack;
        check(self, std::any(text));
        // A pre-save check that does not veto lets the save through at once; the format is then
        // not tested, and the tip stays as it was.
        if (!preventSave) return true;
        // The veto counts for one save only; left set, it would block the next one even if the
        // check had no objection.
        preventSave = false;
        return false;
    }
    // A match anywhere is enough: with the format [0-9], the text a1 passes and abc is refused. An
    // absent or empty format accepts everything.
    if (_format && !_format->empty() && !EditDialogSupport::ContainsMatch(text, *_format)) {
        if (Tips) {
            Tips->setText("Please enter the correct format: " + _formatDesc);
            Tips->setColor(ColorErrorTipText);
            Tips->node().setActive(true);
            EditDialogSupport::RefreshLayout(this, Tips, Panel);
        }
        return false;
    }
    hideTips();
    return true;
}

void TitleEditBase::hideTips() {
    if (!Tips) return;
    // The colour is put back as well, so that red from a refused save does not outlast the tip.
    Tips->setColor(ColorNormalTipText);
    Tips->node().setActive(false);
}

void TitleEditBase::_close() {
    // Runs from a copy, since the callback may bind the dialog again and replace the stored one
    // while it is running.
    const VeskCallBack::CallBackFunction cancel = _cancelCallBack;
    if (cancel) cancel();
    node().setActive(false);
}
