/*
 * Shows a toast, fits its box to the text over several frames and counts its life down in fixed
 * ticks. Both BindMessage methods end in showNotice, which starts the relayout routine; that runs
 * the provisional layout, which MessageView1 replaces, and then sizeToText, which measures the
 * result and sets the life. While _isRelayout is set fixedTick does nothing, so the time spent on
 * layout is not taken from the notice's life.
 */
#include "widgets/MessageView.h"

#include <algorithm>

#include "data/ConstVar.h"
#include "host/VeskTrigger.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"

using platform::Node;

int ToastBox::AutoShowTime(const std::string& message) {
    const auto length = static_cast<int>(platform::ui::utf16Length(message));
    // The integer division counts full tens: 19 characters give 20 ticks, 25 give 30, and 70 or
    // more reach the cap of 80.
    if (length <= 10) return 20;
    return std::min(80, 20 + 10 * ((length - 10) / 10));
}

void ToastBox::awake() {
    node().setName(std::string(ConstVar::ViewNameMessageView));
    const platform::Weak<ToastBox> toast(this);
    VeskTrigger::BindEvent(RootRectTransform, VarnuEnum::ActionEventType::OnClick,
                           [toast](Node*, platform::ui::EventData&) {
                               if (toast) toast->node().setActive(false);
                           });
}

void MessageView::BindMessage(const std::string& message, bool autoTime, int showTime,
                              VeskCallBack::CallBackFunction callback) {
    _callback = std::move(callback);
    showNotice(message, autoTime, showTime);
}

void MessageView1::BindMessage(const std::string& message, bool autoTime, int showTime) {
    showNotice(message, autoTime, showTime);
}

void ToastBox::showNotice(const std::string& message, bool autoTime, int showTime) {
    if (MessageText) MessageText->setText(message);
    // Set before the box is activated: _showtime still holds the previous notice's value, which
    // may be 0, and a tick that counted it would hide the new notice at once.
    _isRelayout = true;
    node().setActive(true);
    // A notice that replaces a showing one starts its relayout afresh.
    relayout_.stop();
    relayout_ = startRoutine(relayout(message, autoTime, showTime));
}

void ToastBox::CloseMessage() {
    _showtime = 0;
    node().setActive(false);
}

void ToastBox::provisionalLayout() {
    // 10 in from the parent's sides, the text 10 inside the box.
    if (RootRectTransform) {
        RootRectTransform->rectTransform().setOffsetMin({10, 0});
        RootRectTransform->rectTransform().setOffsetMax({-10, 0});
    }
    if (TextRectTransform) {
        TextRectTransform->rectTransform().setOffsetMin({10, 10});
        TextRectTransform->rectTransform().setOffsetMax({-10, -10});
    }
    if (RootRectTransform) platform::ui::rebuildLayoutNow(*RootRectTransform);
}

void MessageView1::provisionalLayout() {
    // The box 20 above the parent's top edge, shifted 10 right; the text's offsets stay.
    if (RootRectTransform) {
        RootRectTransform->rectTransform().setOffsetMin({10, -20});
        RootRectTransform->rectTransform().setOffsetMax({10, -20});
    }
    if (TextRectTransform) platform::ui::rebuildLayoutNow(*TextRectTransform);
}

// Takes message by value, because the routine outlives the call that starts it and a reference
// could dangle. The waits let one layout step take effect before the next one measures it.
platform::Routine ToastBox::relayout(std::string message, bool autoTime, int showTime) {
    co_await platform::endOfFrame();
    co_await platform::nextFixedTick();
    provisionalLayout();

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

void ToastBox::sizeToText(const std::string& message, bool autoTime, int showTime) {
    if (RootRectTransform && MessageText) {
        auto& box = RootRectTransform->rectTransform();
        const float w = MessageText->preferredWidth() + extraTextWidth();
        const float h = MessageText->preferredHeight();
        const Node* parent = RootRectTransform->parent();
        const float H = parent ? parent->rectTransform().height() : box.height();
        // Depends on the provisional layout. Under a parent 420 wide, ToastBox leaves W at 400,
        // and a text 200 wide gives the offsets 100 and -100, a box of 220. MessageView1 leaves W
        // at 420, but its extra 20 makes w 220, which gives the same box.
        const float W = box.width();
        // h + 20 high, centred in the parent.
        const float top = -(H - (h + 20)) / 2;
        // The offsets count down from the parent's top edge: H = 600 and h = 40 give top -270 and
        // bottom -330.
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

void ToastBox::fixedTick() {
    if (_isRelayout) return;
    // A life of 3 hides the box on the third counted tick; a life of 1 or less hides it on the
    // first.
    if (_showtime >= 0) {
        --_showtime;
        if (_showtime <= 0) node().setActive(false);
    } else {
        node().setActive(false);
    }
}
