#include "widgets/MessageView.h"

#include <algorithm>

#include "data/ConstVar.h"
#include "host/VeskTrigger.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"

using platform::Node;

int MessageView::AutoShowTime(const std::string& message) {
    const auto length = static_cast<int>(platform::ui::utf16Length(message));
    if (length <= 10) return 20;
    return std::min(80, 20 + 10 * ((length - 10) / 10));
}

void MessageView::awake() {
    node().setName(std::string(ConstVar::ViewNameMessageView));
    const platform::Weak<MessageView> toast(this);
    VeskTrigger::BindEvent(RootRectTransform, VarnuEnum::ActionEventType::OnClick,
                           [toast](Node*, platform::ui::EventData&) {
                               if (toast) toast->node().setActive(false);
                           });
}

void MessageView::BindMessage(const std::string& message, bool autoTime, int showTime,
                              VeskCallBack::CallBackFunction callback) {
    if (MessageText) MessageText->setText(message);
    _isRelayout = true;
    _callback = std::move(callback);
    node().setActive(true);
    // A notice that replaces a showing one starts its relayout afresh.
    relayout_.stop();
    relayout_ = startRoutine(relayout(message, autoTime, showTime));
}

void MessageView::CloseMessage() {
    _showtime = 0;
    node().setActive(false);
}

platform::Routine MessageView::relayout(std::string message, bool autoTime, int showTime) {
    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    // Provisional: 10 in from the parent's sides, the text 10 inside the box.
    if (RootRectTransform) {
        RootRectTransform->rectTransform().setOffsetMin({10, 0});
        RootRectTransform->rectTransform().setOffsetMax({-10, 0});
    }
    if (TextRectTransform) {
        TextRectTransform->rectTransform().setOffsetMin({10, 10});
        TextRectTransform->rectTransform().setOffsetMax({-10, -10});
    }
    if (RootRectTransform) platform::ui::rebuildLayoutNow(*RootRectTransform);

    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    sizeToText(message, autoTime, showTime);

    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    if (RootRectTransform) platform::ui::rebuildLayoutNow(*RootRectTransform);

    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    _isRelayout = false;
}

void MessageView::sizeToText(const std::string& message, bool autoTime, int showTime) {
    if (RootRectTransform && MessageText) {
        auto& box = RootRectTransform->rectTransform();
        const float w = MessageText->preferredWidth();
        const float h = MessageText->preferredHeight();
        const Node* parent = RootRectTransform->parent();
        const float H = parent ? parent->rectTransform().height() : box.height();
        const float W = box.width();
        // h + 20 high, centred in the parent.
        const float top = -(H - (h + 20)) / 2;
        const float bottom = top - (h + 20);
        // w + 20 wide and centred when the text fits on a line; else the parent's width less 10
        // a side, the text wrapping inside.
        float left = 10, right = -10;
        if (w < W - 20) {
            left = (W - w) / 2;
            right = -(W - w) / 2;
        }
        box.setOffsetMin({left, bottom});
        box.setOffsetMax({right, top});
    }
    _showtime = autoTime ? AutoShowTime(message) : showTime;
}

void MessageView::fixedTick() {
    if (_isRelayout) return;
    if (_showtime >= 0) {
        --_showtime;
        if (_showtime <= 0) node().setActive(false);
    } else {
        node().setActive(false);
    }
}
