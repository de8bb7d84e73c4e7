/*
 * Fills one trailer row, which shows the same check item for up to three units side by side. The
 * record's lists are read by position: 0 for the power unit, 1 for trailer 1 and 2 for trailer 2,
 * with a fallback where a list is shorter. BindData copies the record, fills the power unit's
 * part, then shows and fills each trailer column according to its own plate. awake connects the
 * toggles and the notes button to callbacks that BindData stores.
 */
#include "scenes/report_view/TrailerItem.h"

#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "scenes/report_view/ReportRowParts.h"

namespace {

// A trailer column's checked mark: on unless the flag says 0.
bool checkedMark(const std::optional<int32_t>& flag) { return !flag || *flag != 0; }

// Returns by value, so a list too short for a unit gives the fallback instead of reading past its
// end. T is deduced from both the list and the fallback, so the two must agree exactly.
template <class T>
T at(const std::vector<T>& list, size_t index, const T& fallback) {
    return index < list.size() ? list[index] : fallback;
}

}  // namespace

void TrailerItem::awake() {
    const platform::Weak<platform::Component> self(this);
    // Copies _data when it is called, not when it is bound, so a callback gets the record of the
    // latest BindData.
    const auto record = [this] { return std::any(_data); };
    using Member = VeskCallBack::CallBackByTwoObj TrailerItem::*;
    // The getter reads the member each time it runs. A copy of the callback taken here would miss
    // what BindData stores later. The inner lambda holds this and member by value because it
    // outlives this function, while bind itself is used only inside it.
    const auto bind = [&](platform::ui::Toggle* toggle, Member member) {
        ReportRowParts::bindToggle(toggle, self, [this, member] { return this->*member; }, record);
    };
    bind(CToggleSelect, &TrailerItem::cToggleChangeCallback);
    bind(DToggleSelect, &TrailerItem::dToggleChangeCallback);
    bind(RToggleSelect, &TrailerItem::rToggleChangeCallback);
    bind(CToggleSelect1, &TrailerItem::cToggleChangeCallback1);
    bind(DToggleSelect1, &TrailerItem::dToggleChangeCallback1);
    bind(RToggleSelect1, &TrailerItem::rToggleChangeCallback1);
    bind(CToggleSelect2, &TrailerItem::cToggleChangeCallback2);
    bind(DToggleSelect2, &TrailerItem::dToggleChangeCallback2);
    bind(RToggleSelect2, &TrailerItem::rToggleChangeCallback2);
    ReportRowParts::bindNotes(BtnNotes, self, [this] { return noteCallback; }, record);
}

void TrailerItem::BindData(const inspectionObjectItemData& data, VeskCallBack::CallBackByTwoObj cCallback,
                           VeskCallBack::CallBackByTwoObj dCallback, VeskCallBack::CallBackByTwoObj rCallback,
                           VeskCallBack::CallBackByOneObj notesCallback, VeskCallBack::CallBackByTwoObj cCallback1,
                           VeskCallBack::CallBackByTwoObj dCallback1, VeskCallBack::CallBackByTwoObj rCallback1,
                           VeskCallBack::CallBackByTwoObj cCallback2, VeskCallBack::CallBackByTwoObj dCallback2,
                           VeskCallBack::CallBackByTwoObj rCallback2) {
    _data = data;
    _data.newitemtype = ReportRowParts::itemType(_data);
    const std::string tag = std::to_string(_data.newitemtype);
    for (platform::ui::Toggle* toggle : {CToggleSelect, DToggleSelect, RToggleSelect})
        ReportRowParts::setTag(toggle, tag);
    const inspectionobjectEx2& obj = _data.inspectionobjectEx;
    // A std::string rather than a literal, since at() could not deduce one T from a list of
    // strings and a char array.
    const std::string none;
    // The power unit's C needs the code "1", whereas a trailer's C below is on unless its flag is
    // 0. With no flag at all a trailer therefore shows C on.
    ReportRowParts::setMark(CToggleSelect, obj.code == "1");
    ReportRowParts::setMark(DToggleSelect, at(_data.CheckDs, 0, false));
    // A missing repair state counts as 0, which setToggleImage shows as off.
    setToggleImage(RToggleSelect, at(_data.repairStatuss, 0, 0));
    ReportRowParts::setText(NCText, at(_data.ncs, 0, none));
    ReportRowParts::setText(ItemText, obj.name.value_or(""));

    // Each trailer's column shows while the report names that trailer, so a report that names
    // only trailer 2 shows trailer 2's marks in trailer 2's column.
    const bool trailer1 = !_data.tractorlic1.empty();
    // The plates are tested separately. With tractorlic1 empty, tractorlic2 "T2" and CheckDs
    // {false, false, true}, column 1 is hidden and column 2 shows D on, taken from position 2.
    // Counting the plates instead would put those marks in column 1.
    const bool trailer2 = !_data.tractorlic2.empty();
    ReportRowParts::setActive(_trailer1objs, trailer1);
    ReportRowParts::setActive(_trailer2objs, trailer2);
    if (trailer1) {
        ReportRowParts::setMark(CToggleSelect1, checkedMark(obj.check1));
        ReportRowParts::setMark(DToggleSelect1, at(_data.CheckDs, 1, false));
        setToggleImage(RToggleSelect1, at(_data.repairStatuss, 1, 0));
        ReportRowParts::setText(NCText1, at(_data.ncs, 1, none));
    }
    if (trailer2) {
        ReportRowParts::setMark(CToggleSelect2, checkedMark(obj.check2));
        ReportRowParts::setMark(DToggleSelect2, at(_data.CheckDs, 2, false));
        setToggleImage(RToggleSelect2, at(_data.repairStatuss, 2, 0));
        ReportRowParts::setText(NCText2, at(_data.ncs, 2, none));
    }
    // All ten callbacks are replaced on each bind, so those left out do not survive from an
    // earlier record.
    cToggleChangeCallback = std::move(cCallback);
    dToggleChangeCallback = std::move(dCallback);
    rToggleChangeCallback = std::move(rCallback);
    noteCallback = std::move(notesCallback);
    cToggleChangeCallback1 = std::move(cCallback1);
    dToggleChangeCallback1 = std::move(dCallback1);
    rToggleChangeCallback1 = std::move(rCallback1);
    cToggleChangeCallback2 = std::move(cCallback2);
    dToggleChangeCallback2 = std::move(dCallback2);
    rToggleChangeCallback2 = std::move(rCallback2);
}

void TrailerItem::setToggleImage(platform::ui::Toggle* toggle, int status) {
    if (!toggle) return;
    auto* graphic = dynamic_cast<platform::ui::Image*>(toggle->graphic());
    // State 3 takes picture 0 and state 4 picture 1. States 1 and 2 turn the mark on without
    // touching the picture, and a missing picture does not keep the mark off.
    if ((status == 3 || status == 4) && graphic) {
        const size_t index = status == 3 ? 0 : 1;
        if (index < ToggleImages.size()) graphic->setSprite(ToggleImages[index]);
    }
    ReportRowParts::setMark(toggle, status >= 1 && status <= 4);
}

// Gives 0, 1 or 2. Only emptiness is tested, so two equal plates count as 2, and trailer 2 alone
// counts as 1.
int TrailerItem::getLicCount() const { return (_data.tractorlic1.empty() ? 0 : 1) + (_data.tractorlic2.empty() ? 0 : 1); }

void TrailerItem::RegisterComponents() {
    platform::registerComponent<TrailerItem>("TrailerItem")
        .field("NCText", &TrailerItem::NCText)
        .field("NCText1", &TrailerItem::NCText1)
        .field("NCText2", &TrailerItem::NCText2)
        .field("ItemText", &TrailerItem::ItemText)
        .field("CToggleSelect", &TrailerItem::CToggleSelect)
        .field("DToggleSelect", &TrailerItem::DToggleSelect)
        .field("RToggleSelect", &TrailerItem::RToggleSelect)
        .field("CToggleSelect1", &TrailerItem::CToggleSelect1)
        .field("DToggleSelect1", &TrailerItem::DToggleSelect1)
        .field("RToggleSelect1", &TrailerItem::RToggleSelect1)
        .field("CToggleSelect2", &TrailerItem::CToggleSelect2)
        .field("DToggleSelect2", &TrailerItem::DToggleSelect2)
        .field("RToggleSelect2", &TrailerItem::RToggleSelect2)
        .field("BtnNotes", &TrailerItem::BtnNotes)
        .field("_trailer1objs", &TrailerItem::_trailer1objs)
        .field("_trailer2objs", &TrailerItem::_trailer2objs)
        .property("ToggleImages", [](TrailerItem& row, const platform::TemplateValue& v) {
            // The order of the template's list is the order setToggleImage indexes, and clearing
            // first keeps a repeated reading from adding to it.
            row.ToggleImages.clear();
            for (const platform::TemplateValue& item : v.list()) row.ToggleImages.push_back(platform::ui::readSprite(item));
        });
}
