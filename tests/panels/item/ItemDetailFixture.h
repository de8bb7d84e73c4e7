#pragma once
// The item defect panel over a real report editor: signed in as driver1, the editor opened on a
// unit, a checklist row of the row template placed for the item (as the grid places them), and
// the panel opened on that row's state as the grid's row taps open it.
#include <memory>
#include <string>
#include <vector>

#include "data/ItemUseType.h"
#include "data/SubcodeMMGroupEx.h"
#include "panels/item/ItemDetailControl.h"
#include "panels/item/NewNoteControl.h"
#include "panels/item/SubCodeDataItem.h"
#include "platform/Templates.h"
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

class ItemDetailFixture : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;
    ItemDetailControl* panel = nullptr;

    // The editor on a unit and report; the panel from its template.
    bool openOn(int vehicleid, const std::string& inspectionid = "-1", int isreadonly = 0) {
        if (!openEditor({{"vehicleid", vehicleid}, {"isreadonly", isreadonly}, {"inspectionid", inspectionid}}))
            return false;
        e = editor();
        panel = e ? dynamic_cast<ItemDetailControl*>(e->ItemDetailControl) : nullptr;
        EXPECT_NE(panel, nullptr) << "the editor's template names no item defect panel";
        return panel != nullptr;
    }

    // An item's state on unit 0 as the grid makes it, from the catalogue row and the texts.
    std::shared_ptr<InspectionItemData> state(int itemid, const std::string& defects = "", const std::string& repairs = "",
                                              int vehicleid = 101, int templateid = 1) {
        auto data = std::make_shared<InspectionItemData>();
        data->obj = std::make_shared<inspectionobjectEx2>();
        data->obj->itemid = itemid;
        data->obj->name = sqlValue("select name from checklist_item where itemid = " + std::to_string(itemid));
        data->obj->templateid = templateid;
        data->obj->itemtype = std::stoi(sqlValue("select itemtype_def from checklist_item where itemid = " + std::to_string(itemid)));
        data->itemid = itemid;
        data->vehicleid = vehicleid;
        data->inspobjectid = "-1";
        data->nsc = sqlValue("select nsc from checklist_item where itemid = " + std::to_string(itemid));
        data->truckTrailerInd = 0;
        data->defectmm = SubcodeMMGroupEx(defects, ItemUseType::DEFECT);
        data->repairmm = SubcodeMMGroupEx(repairs, ItemUseType::REPAIR);
        data->CheckD = data->defectmm.getCheckedSize() > 0;
        data->ShouldCheckToday = true;
        return data;
    }

    // The item's checklist row in the power unit's table, named as the grid names it.
    InspectionItem* placeRow(const std::shared_ptr<InspectionItemData>& data) {
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/InspectionItem", e->TractorTable);
        if (!node) return nullptr;
        node->setName("InspectionItem_" + SceneEditInspectionReport::getIdExtension(data->truckTrailerInd) + "_" +
                      std::to_string(data->itemid.value_or(0)));
        auto* row = node->getComponent<InspectionItem>();
        if (!row) return nullptr;
        e->_tractorItems.push_back(row);
        row->BindData(data, nullptr, nullptr, nullptr);
        return row;
    }

    // Opens the panel on the state and waits until the first tab's rows are placed.
    bool open(const std::shared_ptr<InspectionItemData>& data, bool isFromCheckD = false,
              const std::string& inspectionid = "-1", int isreadonly = 0) {
        panel->_data = nullptr;
        EditorPanels::ShowParams params{{"inspectionid", inspectionid},
                                        {"templateid", data->obj->templateid},
                                        {"data", data},
                                        {"vehicleid", std::optional<int>(101)},
                                        {"notevehicleid", data->vehicleid},
                                        {"itemid", data->itemid},
                                        {"noitem", std::optional<int>(-1)},
                                        {"isreadonly", std::optional<int>(isreadonly)},
                                        {"vehiclename", std::string("T-101")}};
        panel->Show(params, isFromCheckD, nullptr, nullptr, nullptr);
        const bool placed = runUntil([&] {
            return panel->_data == data && !(panel->_shouldLayoutMinor && panel->_shouldLayoutMajor);
        });
        EXPECT_TRUE(placed) << "the panel did not place its rows";
        return placed && waitForIdle();
    }

    // Shows the other tab as its toggle does and waits for its rows.
    void showTab(bool minor) {
        (minor ? panel->MinorToggle : panel->MajorToggle)->setIsOn(true);
        runUntil([&] { return !(minor ? panel->_shouldLayoutMinor : panel->_shouldLayoutMajor); });
        waitForIdle();
    }

    SubCodeDataItem* row(int subcodeid) {
        for (SubCodeDataItem* r : panel->_selectsubCodesItemList)
            if (r->node().name() == "SubCodeDataItem" + std::to_string(subcodeid)) return r;
        return nullptr;
    }

    // The sub-code ids of the active rows of a list, in order.
    static std::vector<int> ids(const platform::Node* list) {
        std::vector<int> out;
        for (platform::Node* child : list->children())
            if (child->activeSelf())
                if (auto* r = child->getComponent<SubCodeDataItem>()) out.push_back(r->_data.subcodeid.value_or(-1));
        return out;
    }

    void select(std::initializer_list<int> subcodeids) {
        for (int id : subcodeids)
            if (SubCodeDataItem* r = row(id)) r->setSelected(true);
    }

    // Lets the panel's deferred work (layout, delayed close) run out.
    void settle() {
        step().seconds(1);
        waitForIdle();
    }
};
