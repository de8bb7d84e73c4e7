/*
 * Binds one record to a single-unit row. awake connects the toggles and notes button once, and
 * those handlers look up the callback and record when an event comes, so BindData can run again
 * without reconnecting. awake also sets the toggles off, so it has to run before BindData for the
 * marks to stay.
 */
#include "scenes/report_view/NewTractorItem.h"

#include "platform/Templates.h"
#include "scenes/report_view/ReportRowParts.h"

void NewTractorItem::awake() { ReportRowParts::bindOneUnitRow(*this); }

void NewTractorItem::BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback,
                              VeskCallBack::CallBackByTwoObj dCallback, VeskCallBack::CallBackByTwoObj rCallback,
                              VeskCallBack::CallBackByOneObj notesCallback) {
    _data = data;
    // The type is worked out from the row's own copy and, as "0" or "1", becomes the tag of all
    // three toggles.
    _data.newitemtype = ReportRowParts::itemType(_data);
    const std::string tag = std::to_string(_data.newitemtype);
    for (platform::ui::Toggle* toggle : {CToggleSelect, DToggleSelect, RToggleSelect}) ReportRowParts::setTag(toggle, tag);
    const inspectionobjectEx2& obj = _data.inspectionobjectEx;
    ReportRowParts::setMark(CToggleSelect, obj.code == "1");
    ReportRowParts::setMark(DToggleSelect, _data.CheckD);
    // A missing repairer0 counts as not 0: with D on, R is on for a missing flag or 1 and off for
    // 0.
    ReportRowParts::setMark(RToggleSelect, _data.CheckD && (!obj.repairer0 || *obj.repairer0 != 0));
    ReportRowParts::setText(NCText, _data.nc);
    ReportRowParts::setText(ItemText, obj.name.value_or(""));
    cToggleChangeCallback = std::move(cCallback);
    dToggleChangeCallback = std::move(dCallback);
    rToggleChangeCallback = std::move(rCallback);
    noteCallback = std::move(notesCallback);
}

void NewTractorItem::RegisterComponents() {
    platform::registerComponent<NewTractorItem>("NewTractorItem")
        .field("NCText", &NewTractorItem::NCText)
        .field("CToggleSelect", &NewTractorItem::CToggleSelect)
        .field("DToggleSelect", &NewTractorItem::DToggleSelect)
        .field("RToggleSelect", &NewTractorItem::RToggleSelect)
        .field("ItemText", &NewTractorItem::ItemText)
        .field("BtnNotes", &NewTractorItem::BtnNotes);
}
