/*
 * Shows one accident as a row and hands it back through a callback when its edit or delete button
 * is clicked. BindData stores the accident and both callbacks and fills the texts; the click
 * handlers read the stored values at click time. A row can therefore be given another accident
 * without binding its buttons again.
 */
#include "scenes/trip/AccidentItem.h"

#include <any>
#include <charconv>
#include <utility>

#include "data/JsonModel.h"
#include "host/VeskTrigger.h"
#include "platform/Templates.h"

void AccidentItem::start() { bindHandlers(); }

void AccidentItem::bindHandlers() {
    // Both start and BindData come here, in either order, and the flag keeps the buttons to a
    // single binding.
    if (bound_) return;
    bound_ = true;
    const platform::Weak<AccidentItem> self(this);
    VeskTrigger::BindEvent(EditAccidentBtn, VarnuEnum::ActionEventType::OnClick,
                           [self](platform::Node*, platform::ui::EventData&) {
                               AccidentItem* row = self.get();
                               // An empty callback is ignored, so a row may be bound without an
                               // edit or delete action.
                               if (row && row->_editCallback) row->_editCallback(std::any(row->_accident));
                           });
    VeskTrigger::BindEvent(DelAccidentBtn, VarnuEnum::ActionEventType::OnClick,
                           [self](platform::Node*, platform::ui::EventData&) {
                               AccidentItem* row = self.get();
                               if (row && row->_delCallback) row->_delCallback(std::any(row->_accident));
                           });
}

std::string AccidentItem::Decimal(const std::optional<double>& value) {
    if (!value) return "";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // with a point in every locale: 51.5 becomes "51.5". It adds no terminating zero, so the
    // string is built up to end.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return error == std::errc() ? std::string(buffer, end) : "";
}

void AccidentItem::BindData(const driver_accident& accident, VeskCallBack::CallBackByOneObj editCallback,
                            VeskCallBack::CallBackByOneObj delCallback) {
    // Makes the buttons work even when the row is filled before start has run.
    bindHandlers();
    _accident = accident;
    _editCallback = std::move(editCallback);
    _delCallback = std::move(delCallback);
    if (LatText) LatText->setText(Decimal(accident.lat));
    if (LngText) LngText->setText(Decimal(accident.lng));
    if (NotesText) NotesText->setText(accident.notes.value_or(""));
    if (DriverText) DriverText->setText(accident.create_by.value_or(""));
    if (DateText) DateText->setText(JsonModel::TimeStr(accident.create_dt));
}

void AccidentItem::RegisterComponents() {
    platform::registerComponent<AccidentItem>("AccidentItem")
        .field("LatText", &AccidentItem::LatText)
        .field("LngText", &AccidentItem::LngText)
        .field("NotesText", &AccidentItem::NotesText)
        .field("DriverText", &AccidentItem::DriverText)
        .field("DateText", &AccidentItem::DateText)
        .field("EditAccidentBtn", &AccidentItem::EditAccidentBtn)
        .field("DelAccidentBtn", &AccidentItem::DelAccidentBtn);
}
