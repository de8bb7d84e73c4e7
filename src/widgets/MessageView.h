#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "host/DialogViews.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"

// What the two toasts share: a short notice in a box centred over its parent, which goes by
// itself after a number of fixed ticks or when tapped. One per parent view (VeskViewApi.MessageView
// finds it by its name "MessageView"); a new notice replaces the one showing.
class ToastBox : public platform::Component {
public:
    // The box: anchored across the parent's width at its top edge.
    platform::Node* RootRectTransform = nullptr;
    // The text's rectangle inside the box.
    platform::Node* TextRectTransform = nullptr;
    platform::ui::Text* MessageText = nullptr;
    // From binding until the relayout is over; the countdown waits while it is set.
    bool _isRelayout = false;
    // Remaining life in fixed ticks.
    int _showtime = 0;

    // Hides it at once and zeroes its life.
    void CloseMessage();

    // The life autoTime gives a message: 20 ticks plus 10 for every full 10 characters beyond
    // the first 10 (UTF-16 units), at most 80.
    static int AutoShowTime(const std::string& message);

protected:
    void awake() override;
    void fixedTick() override;
    // Shows the notice: its life is showTime fixed ticks or, with autoTime, AutoShowTime. The
    // box is sized to the text over the next frames; the countdown starts when that is done.
    void showNotice(const std::string& message, bool autoTime, int showTime);
    // The first relayout step: the box's (and text's) provisional offsets and a layout rebuild.
    virtual void provisionalLayout();
    // Added to the text's preferred width before the box is sized to it.
    virtual float extraTextWidth() const { return 0; }

private:
    platform::Routine relayout(std::string message, bool autoTime, int showTime);
    void sizeToText(const std::string& message, bool autoTime, int showTime);
    platform::RoutineHandle relayout_;
};

// The toast every notice of the app is shown in.
class MessageView : public ToastBox, public IMessageView {
public:
    // Kept, never run: nothing waits for a toast to end.
    VeskCallBack::CallBackFunction _callback;

    void BindMessage(const std::string& message, bool autoTime, int showTime,
                     VeskCallBack::CallBackFunction callback) override;
    void CloseMessage() override { ToastBox::CloseMessage(); }
};

// A second toast that nothing opens: no callback; its provisional box sits 20 above the
// parent's top edge and only the text's layout is rebuilt then; its box is sized to the text
// with 20 more width.
class MessageView1 : public ToastBox {
public:
    void BindMessage(const std::string& message, bool autoTime, int showTime);

protected:
    void provisionalLayout() override;
    float extraTextWidth() const override { return 20; }
};
