/*
 * Fills one booking row and passes its delete click to the callback handed over with the data. The
 * handler is attached once, by whichever of start and BindData runs first, and it reads the row's
 * current booking and callback at click time, so a row bound again for another booking needs no
 * new handler.
 */
#include "scenes/trip/BookingCell.h"

#include <any>
#include <utility>

#include "data/JsonModel.h"
#include "host/VeskTrigger.h"
#include "platform/Templates.h"

void BookingCell::start() { bindHandlers(); }

void BookingCell::bindHandlers() {
    if (bound_) return;
    bound_ = true;
    const platform::Weak<BookingCell> self(this);
    VeskTrigger::BindEvent(DelBtn, VarnuEnum::ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        BookingCell* row = self.get();
        if (row && row->_delbookingCallback) row->_delbookingCallback(std::any(row->_bookingEx));
    });
}

void BookingCell::BindData(const bookingEx& bookingex, VeskCallBack::CallBackByOneObj delbookingCallback,
                           const std::string& account) {
    bindHandlers();
    _bookingEx = bookingex;
    _delbookingCallback = std::move(delbookingCallback);
    if (FromDateText) FromDateText->setText(JsonModel::TimeStr(bookingex.fromdatetime));
    if (EndDateText) EndDateText->setText(JsonModel::TimeStr(bookingex.enddatetime));
    if (DriverText) DriverText->setText(bookingex.bookinguser.value_or(""));
    // A missing create_by reads as "" and would equal an empty account, so without the first test
    // a signed-out user would get the button on bookings that name no creator.
    if (DelBtn) DelBtn->setActive(!account.empty() && bookingex.create_by.value_or("") == account);
}

void BookingCell::RegisterComponents() {
    platform::registerComponent<BookingCell>("BookingCell")
        .field("FromDateText", &BookingCell::FromDateText)
        .field("EndDateText", &BookingCell::EndDateText)
        .field("DriverText", &BookingCell::DriverText)
        .field("DelBtn", &BookingCell::DelBtn);
}
