#include "widgets/MessageBox.h"

#include "data/ConstVar.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "host/VeskTrigger.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

std::string MessageBox::GetViewName(int type) { return VeskViewApi::MessageBoxViewName(type); }

std::string MessageBox::GetViewPath(int type) { return VeskViewApi::MessageBoxViewPath(type); }

void MessageBox::awake() {
    // The template anchors the box to its parent's edges; these make it cover the parent.
    node().rectTransform().setAnchoredPosition({0, 0});
    node().rectTransform().setSizeDelta({0, 0});
    // Taps on the background and the panel stop here and never reach the views behind the box.
    VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, nullptr);
    VeskTrigger::BindEvent(node().findChild("Panel"), ActionEventType::OnClick, nullptr);

    const platform::Weak<MessageBox> box(this);
    VeskTrigger::BindEvent(SaveBtn, ActionEventType::OnClick, [box](Node* go, EventData&) {
        if (box) box->_saveBtnCkick(go);
    });
    VeskTrigger::BindEvent(CacelBtn, ActionEventType::OnClick, [box](Node* go, EventData&) {
        if (box) box->_cancelBtnClick(go);
    });
    if (CacelBtn1)
        VeskTrigger::BindEvent(CacelBtn1, ActionEventType::OnClick, [box](Node* go, EventData&) {
            if (box) box->_cancelBtn1Click(go);
        });
}

void MessageBox::BindMessageBoxData(const std::string& message, VeskCallBack::CallBackFunction saveCallBack,
                                    VeskCallBack::CallBackFunction cancelCallBack, const std::string& saveTitle,
                                    const std::string& cancelTitle, const std::string& boxTitle, bool autoClose,
                                    VeskCallBack::CallBackFunction cancelCallBack1, const std::string& cancelTitle1) {
    if (MessageText) MessageText->setText(message);
    _saveCallBack = std::move(saveCallBack);
    _cancelCallBack = std::move(cancelCallBack);
    _cancelCallBack1 = std::move(cancelCallBack1);
    _autoClose = autoClose;

    if (SaveBtnTitle) SaveBtnTitle->setText(saveTitle.empty() ? "OK" : saveTitle);
    if (CacelBtnTitle) CacelBtnTitle->setText(cancelTitle.empty() ? "Cancel" : cancelTitle);
    if (CacelBtnTitle1) CacelBtnTitle1->setText(cancelTitle1.empty() ? "Exit" : cancelTitle1);
    if (MessageTitle) MessageTitle->setText(boxTitle.empty() ? "Notice" : boxTitle);

    // Bound again either way, so a re-bound box never keeps an earlier background handler.
    const std::string& name = node().name();
    if (!name.empty() && name.back() == '3') {
        const platform::Weak<MessageBox> box(this);
        VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, [box](Node*, EventData&) {
            if (box) box->node().setActive(false);
        });
    } else {
        VeskTrigger::BindEvent(&node(), ActionEventType::OnClick, nullptr);
    }

    // After the frame the new message's size is known: fit the panel to it.
    const platform::Weak<Node> panel(Panel);
    UiTool::RunMethodAsync(this, [panel] {
        Node* p = panel.get();
        if (!p) return;
        if (auto* group = p->getComponent<platform::ui::VerticalLayoutGroup>()) group->setChildrenAlongAxis(1);
        platform::ui::rebuildLayoutNow(*p);
    });
}

void MessageBox::ClearEvents() {
    _saveCallBack = nullptr;
    _cancelCallBack = nullptr;
    _cancelCallBack1 = nullptr;
}

void MessageBox::press(const VeskCallBack::CallBackFunction& callback) {
    // A copy: the callback may bind this box again and replace the stored one while it runs.
    const VeskCallBack::CallBackFunction run = callback;
    if (_autoClose) node().setActive(false);
    if (run) run();
}

void MessageBox::_saveBtnCkick(Node*) { press(_saveCallBack); }
void MessageBox::_cancelBtnClick(Node*) { press(_cancelCallBack); }
void MessageBox::_cancelBtn1Click(Node*) { press(_cancelCallBack1); }
