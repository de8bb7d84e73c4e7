/*
 * Shows one message as a row and reports a tap on it. BindData stores the message and the
 * callback, and the click handler reads both at the time of the tap, so a row bound again reports
 * its newest message. RowText builds the text on its own, without touching the row.
 */
#include "scenes/trip/MessageItem.h"

#include <utility>

#include "data/JsonModel.h"
#include "host/VeskTrigger.h"
#include "platform/Templates.h"
#include "platform/ui/Utf.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TripTexts.h"

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void MessageItem::start() { bindHandlers(); }

void MessageItem::bindHandlers() {
    // Both start and BindData come here, in whichever order they run; the flag keeps a second
    // click handler from being added, which would report each tap twice.
    if (bound_) return;
    bound_ = true;
    const platform::Weak<MessageItem> self(this);
    VeskTrigger::BindEvent(MessageText ? &MessageText->node() : nullptr, VarnuEnum::ActionEventType::OnClick,
                           [self](platform::Node*, platform::ui::EventData&) {
                               MessageItem* row = self.get();
                               if (!row || !row->_onReadMsg) return;
                               row->_onReadMsg(row->_message.qorguid.value_or(""),
                                               row->MessageText ? row->MessageText->text() : "");
                           });
}

std::string MessageItem::RowText(const t_message& message) {
    std::string content = message.fcontent.value_or("");
    std::u16string units = platform::ui::utf8ToUtf16(content);
    // The limit counts UTF-16 units, not bytes: 103 plain letters become the first 100 and "...",
    // while exactly 100 stay whole.
    if (units.size() > kShownCharacters) {
        units.resize(kShownCharacters);
        // Half of a character outside the basic plane is no character.
        if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
        content = platform::ui::utf16ToUtf8(units) + "...";
    }
    // Breaks are replaced after the cut, so each counts as five characters towards the limit, and
    // one that the cut splits stays as a fragment.
    replaceAll(content, "<br/>", "\r\n");
    return CheckOutRules::format(TripTexts::ReceivedAt, JsonModel::TimeStr(message.ftimestamp), content);
}

void MessageItem::BindData(const t_message& message, VeskCallBack::CallBackByTwoString onReadMsg) {
    bindHandlers();
    _message = message;
    _onReadMsg = std::move(onReadMsg);
    if (MessageText) MessageText->setText(RowText(message));
}

void MessageItem::RegisterComponents() {
    platform::registerComponent<MessageItem>("MessageItem").field("MessageText", &MessageItem::MessageText);
}
