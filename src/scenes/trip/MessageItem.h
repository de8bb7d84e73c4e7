#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "data/t_message.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"

// One message of the trip screen's list: when it came and (the first 100 characters of) its
// text; a tap hands the message's key and the shown text to the screen.
class MessageItem : public platform::Component {
public:
    static constexpr size_t kShownCharacters = 100;

    platform::ui::Text* MessageText = nullptr;
    t_message _message;
    VeskCallBack::CallBackByTwoString _onReadMsg;

    void BindData(const t_message& message, VeskCallBack::CallBackByTwoString onReadMsg);
    // "Received at {time}\r\n{content}": the content cut to 100 characters and "..." when
    // longer, then every "<br/>" left whole a line break.
    static std::string RowText(const t_message& message);

    static void RegisterComponents();

protected:
    void start() override;

private:
    void bindHandlers();
    bool bound_ = false;
};
