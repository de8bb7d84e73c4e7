#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"

// The toast: a short notice in a box centred over its parent, which goes by itself after a
// number of fixed ticks or when tapped. One per parent view (VeskViewApi.MessageView finds it
// by its name "MessageView"); a new notice replaces the one showing.
class MessageView : public platform::Component, public IMessageView {
public:
    // The box: anchored across the parent's width at its top edge.
    platform::Node* RootRectTransform = nullptr;
    // The text's rectangle inside the box.
    platform::Node* TextRectTransform = nullptr;
    platform::ui::Text* MessageText = nullptr;
    // From binding until the relayout is over; the countdown waits while it is set.
    bool _isRelayout = false;
    // Kept, never run: nothing waits for a toast to end.
    VeskCallBack::CallBackFunction _callback;
    // Remaining life in fixed ticks.
    int _showtime = 0;

    // Shows the notice. Its life is showTime fixed ticks or, with autoTime, 20 ticks plus 10 for
    // every full 10 characters beyond the first 10 (UTF-16 units), at most 80. The box is sized
    // to the text over the next frames; the countdown starts when that is done.
    void BindMessage(const std::string& message, bool autoTime, int showTime,
                     VeskCallBack::CallBackFunction callback) override;
    // Hides it at once and zeroes its life.
    void CloseMessage() override;

    // The life autoTime gives a message.
    static int AutoShowTime(const std::string& message);

protected:
    void awake() override;
    void fixedTick() override;

private:
    platform::Routine relayout(std::string message, bool autoTime, int showTime);
    void sizeToText(const std::string& message, bool autoTime, int showTime);
    platform::RoutineHandle relayout_;
};
