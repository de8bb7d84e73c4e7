// The trailer choice: the two trailer slots, their filter lists and the rules of a choice.
#include <memory>

#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"

namespace {

// Until the trailer choice fills a slot, it holds the empty entry only and keeps the stored
// trailer's id, so the mode locks know which slot the report leaves empty.
void initTrailerSlot(VeskDropDown* drop, VeskDropDown* dropTemp, std::optional<int>& slotId, std::optional<int> selid) {
    for (VeskDropDown* d : {drop, dropTemp}) {
        if (!d) continue;
        d->onValueChanged().clear();
        d->clearOptions();
        d->addOption(std::make_shared<MyOptionDataInt>("", -1));
        d->setValueWithoutNotify(0);
        d->refreshShownValue();
    }
    slotId = selid && *selid >= 0 ? selid : std::optional<int>(-1);
}

}  // namespace

void SceneEditInspectionReport::InitLic1(std::optional<int> selid, const std::string&) {
    initTrailerSlot(Tralier1Drop, Tralier1DropTemp, m_vehicleid1, selid);
}

void SceneEditInspectionReport::InitLic2(std::optional<int> selid, const std::string&) {
    initTrailerSlot(Tralier2Drop, Tralier2DropTemp, m_vehicleid2, selid);
}

void SceneEditInspectionReport::ShowTempLic1(VeskCallBack::CallBackByOneObj callback) {
    if (callback) callback(std::any(0));
}

void SceneEditInspectionReport::ShowTempLic2(VeskCallBack::CallBackByOneObj callback) {
    if (callback) callback(std::any(0));
}
