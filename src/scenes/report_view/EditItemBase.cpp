/*
 * Shows one inspection item as an editable row with C, D and R marks and an NSC text for up to
 * three units, and reports changes to its owner. Handlers are attached once in awake and look up
 * the current callback and record when they fire, so a pooled row can be bound again without
 * reconnecting. BindData fills the marks through bindMarks and bindUnit and then stores the
 * callbacks. The registration template also serves the trailer and tractor rows, which share these
 * fields.
 */
#include "scenes/report_view/EditItemBase.h"

#include "platform/Templates.h"
#include "scenes/report_view/EditTractorItem.h"
#include "scenes/report_view/EditTrailerItem.h"
#include "scenes/report_view/ReportRowParts.h"

namespace {

// R of an editable row: on when the unit's D mark is on and its repair flag is not 0.
bool repairedMark(bool defect, const std::optional<int32_t>& repairer) { return defect && (!repairer || *repairer != 0); }

}  // namespace

void EditItemBase::awake() {
    const platform::Weak<platform::Component> self(this);
    // Makes a fresh copy of _data on each call, so a handler passes on the record bound at that
    // moment and not the one present at awake.
    const auto record = [this] { return std::any(_data); };
    platform::ui::Toggle* toggles[3][3] = {{CToggleSelect, DToggleSelect, RToggleSelect},
                                           {CToggleSelect1, DToggleSelect1, RToggleSelect1},
                                           {CToggleSelect2, DToggleSelect2, RToggleSelect2}};
    // Rows of the table are units and columns are C, D and R; changeCallback uses the same order,
    // so the two tables must be changed together.
    for (int unit = 0; unit < 3; ++unit)
        for (int mark = 0; mark < 3; ++mark)
            ReportRowParts::bindToggle(toggles[unit][mark], self, [this, unit, mark] { return changeCallback(unit, mark); },
                                       record);
    ReportRowParts::bindNotes(BtnNotes, self, [this] { return notesCallback(); }, record);
}

// Returns a copy of the callback, so the one being run stays intact even if it causes this row to
// be bound again.
EditItemBase::Change EditItemBase::changeCallback(int unit, int mark) const {
    const Change* callbacks[3][3] = {{&cToggleChangeCallback, &dToggleChangeCallback, &rToggleChangeCallback},
                                     {&cToggleChangeCallback1, &dToggleChangeCallback1, &rToggleChangeCallback1},
                                     {&cToggleChangeCallback2, &dToggleChangeCallback2, &rToggleChangeCallback2}};
    return *callbacks[unit][mark];
}

void EditItemBase::BindData(const inspectionObjectItemData& data, Change cCallback, Change dCallback,
                            Change rCallback, Notes notesCallback, Change cCallback1, Change dCallback1,
                            Change rCallback1, Change cCallback2, Change dCallback2, Change rCallback2) {
    bindMarks(data, true);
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

void EditItemBase::bindMarks(const inspectionObjectItemData& data, bool trailerColumns) {
    _data = data;
    // Computed on the row's own copy and put on the toggles of unit 0 as a tag; the caller's
    // record is not changed.
    _data.newitemtype = ReportRowParts::itemType(_data);
    const std::string tag = std::to_string(_data.newitemtype);
    for (platform::ui::Toggle* toggle : {CToggleSelect, DToggleSelect, RToggleSelect}) ReportRowParts::setTag(toggle, tag);
    ReportRowParts::setText(ItemText, _data.inspectionobjectEx.name.value_or(""));
    bindUnit(0);
    if (!trailerColumns) return;
    // The first unit is bound in any case, the others by the number of licence texts present: one
    // text binds unit 1, two bind units 1 and 2.
    const int lic = getLicCount();
    if (lic >= 1) bindUnit(1);
    if (lic >= 2) bindUnit(2);
}

void EditItemBase::bindUnit(int unit) {
    const inspectionobjectEx2& obj = _data.inspectionobjectEx;
    // A power-unit record carries its one D mark and NSC text in CheckD and nc.
    const bool defect = _data.trailer ? (static_cast<size_t>(unit) < _data.CheckDs.size() && _data.CheckDs[unit]) : _data.CheckD;
    // A vector shorter than the unit number means no defect and no text. With one entry in CheckDs
    // and ncs, unit 0 reads it, and units 1 and 2 come out off and empty.
    const std::string nc = _data.trailer ? (static_cast<size_t>(unit) < _data.ncs.size() ? _data.ncs[unit] : "") : _data.nc;
    if (unit == 0) {
        ReportRowParts::setMark(CToggleSelect, obj.code == "1");
        ReportRowParts::setMark(DToggleSelect, defect);
        // With D on, a missing repairer0 still gives R on and only a stored 0 turns it off; with D
        // off, R is off whatever is stored.
        ReportRowParts::setMark(RToggleSelect, repairedMark(defect, obj.repairer0));
        ReportRowParts::setText(NCText, nc);
    } else if (unit == 1) {
        // Here a missing check counts as on and only 0 turns C off, whereas unit 0 takes its C
        // mark from the item's code being "1".
        ReportRowParts::setMark(CToggleSelect1, !obj.check1 || *obj.check1 != 0);
        ReportRowParts::setMark(DToggleSelect1, defect);
        ReportRowParts::setMark(RToggleSelect1, repairedMark(defect, obj.repairer1));
        ReportRowParts::setText(NCText1, nc);
    } else {
        ReportRowParts::setMark(CToggleSelect2, !obj.check2 || *obj.check2 != 0);
        ReportRowParts::setMark(DToggleSelect2, defect);
        ReportRowParts::setMark(RToggleSelect2, repairedMark(defect, obj.repairer2));
        ReportRowParts::setText(NCText2, nc);
    }
}

int EditItemBase::getLicCount() const {
    return (_data.tractorlic1.empty() ? 0 : 1) + (_data.tractorlic2.empty() ? 0 : 1);
}

// The field type is spelled out so that a pointer to a member of EditItemBase converts to what the
// field call expects when T is a derived row.
template <class T>
void EditItemBase::registerType(const char* name) {
    platform::registerComponent<T>(name)
        .template field<platform::ui::Text*>("NCText", &EditItemBase::NCText)
        .template field<platform::ui::Text*>("NCText1", &EditItemBase::NCText1)
        .template field<platform::ui::Text*>("NCText2", &EditItemBase::NCText2)
        .template field<platform::ui::Text*>("ItemText", &EditItemBase::ItemText)
        .template field<platform::ui::Toggle*>("CToggleSelect", &EditItemBase::CToggleSelect)
        .template field<platform::ui::Toggle*>("DToggleSelect", &EditItemBase::DToggleSelect)
        .template field<platform::ui::Toggle*>("RToggleSelect", &EditItemBase::RToggleSelect)
        .template field<platform::ui::Toggle*>("CToggleSelect1", &EditItemBase::CToggleSelect1)
        .template field<platform::ui::Toggle*>("DToggleSelect1", &EditItemBase::DToggleSelect1)
        .template field<platform::ui::Toggle*>("RToggleSelect1", &EditItemBase::RToggleSelect1)
        .template field<platform::ui::Toggle*>("CToggleSelect2", &EditItemBase::CToggleSelect2)
        .template field<platform::ui::Toggle*>("DToggleSelect2", &EditItemBase::DToggleSelect2)
        .template field<platform::ui::Toggle*>("RToggleSelect2", &EditItemBase::RToggleSelect2)
        .template field<platform::Node*>("BtnNotes", &EditItemBase::BtnNotes);
}

void EditItemBase::RegisterComponents() { registerType<EditItemBase>("EditItemBase"); }

// The template's body is visible only in this source file, so the derived rows' versions are
// instantiated here for their own files to link against. A further row type needs its own line.
template void EditItemBase::registerType<EditTrailerItem>(const char*);
template void EditItemBase::registerType<EditTractorItem>(const char*);
