/*
 * Fills one power-unit row of the report tables and registers the row with the template system.
 * awake hands the row to the shared one-unit binding, and BindData then copies the record, derives
 * its item type and sets the marks and texts from that copy. The R mark goes through
 * setToggleImage because its repair state picks a picture as well as on or off.
 */
#include "scenes/report_view/TractorItem.h"

#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "scenes/report_view/ReportRowParts.h"

void TractorItem::awake() { ReportRowParts::bindOneUnitRow(*this); }

void TractorItem::BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback,
                           VeskCallBack::CallBackByTwoObj dCallback, VeskCallBack::CallBackByTwoObj rCallback,
                           VeskCallBack::CallBackByOneObj notesCallback) {
    _data = data;
    _data.newitemtype = ReportRowParts::itemType(_data);
    const std::string tag = std::to_string(_data.newitemtype);
    for (platform::ui::Toggle* toggle : {CToggleSelect, DToggleSelect, RToggleSelect})
        ReportRowParts::setTag(toggle, tag);
    // Only the code "1" turns C on; with any other code it stays off.
    ReportRowParts::setMark(CToggleSelect, _data.inspectionobjectEx.code == "1");
    ReportRowParts::setMark(DToggleSelect, _data.CheckD);
    setToggleImage(RToggleSelect, _data.repairStatus);
    ReportRowParts::setText(NCText, _data.nc);
    ReportRowParts::setText(ItemText, _data.inspectionobjectEx.name.value_or(""));
    // A new bind replaces all four callbacks, so an argument left out also drops the one kept from
    // the bind before.
    cToggleChangeCallback = std::move(cCallback);
    dToggleChangeCallback = std::move(dCallback);
    rToggleChangeCallback = std::move(rCallback);
    noteCallback = std::move(notesCallback);
}

void TractorItem::setToggleImage(platform::ui::Toggle* toggle, int status) {
    if (!toggle) return;
    auto* graphic = dynamic_cast<platform::ui::Image*>(toggle->graphic());
    if ((status == 3 || status == 4) && graphic) {
        const size_t index = status == 3 ? 0 : 1;
        // With fewer pictures than the index needs, the graphic keeps what it shows and the mark
        // still goes on below.
        if (index < ToggleImages.size()) graphic->setOverrideSprite(ToggleImages[index]);
    }
    ReportRowParts::setMark(toggle, status >= 1 && status <= 4);
}

void TractorItem::RegisterComponents() {
    platform::registerComponent<TractorItem>("TractorItem")
        .field("NCText", &TractorItem::NCText)
        .field("ItemText", &TractorItem::ItemText)
        .field("CToggleSelect", &TractorItem::CToggleSelect)
        .field("DToggleSelect", &TractorItem::DToggleSelect)
        .field("RToggleSelect", &TractorItem::RToggleSelect)
        .field("BtnNotes", &TractorItem::BtnNotes)
        .property("ToggleImages", [](TractorItem& row, const platform::TemplateValue& v) {
            // Clearing first makes a second reading replace the pictures instead of appending,
            // which would shift the positions setToggleImage relies on.
            row.ToggleImages.clear();
            for (const platform::TemplateValue& item : v.list()) row.ToggleImages.push_back(platform::ui::readSprite(item));
        });
}
