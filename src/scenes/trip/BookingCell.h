#pragma once
#include <string>

#include "data/VeskCallBack.h"
#include "data/bookingEx.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"

// One booking of the booking panel's list: its start, end and who booked, with a delete
// button on the signed-in account's own bookings only.
class BookingCell : public platform::Component {
public:
    platform::ui::Text* FromDateText = nullptr;
    platform::ui::Text* EndDateText = nullptr;
    platform::ui::Text* DriverText = nullptr;
    platform::Node* DelBtn = nullptr;
    VeskCallBack::CallBackByOneObj _delbookingCallback;
    bookingEx _bookingEx;

    // account: the signed-in account; only its own bookings show the delete button.
    void BindData(const bookingEx& bookingex, VeskCallBack::CallBackByOneObj delbookingCallback,
                  const std::string& account);

    static void RegisterComponents();

protected:
    void start() override;

private:
    void bindHandlers();
    bool bound_ = false;
};
