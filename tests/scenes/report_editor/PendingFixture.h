#pragma once
// A new report of T-101 in the editor, with the checklist rows a test places itself: the grid's
// lists are emptied first, so the rows, the item rows and the pending store hold exactly what
// the test puts there.
#include <memory>
#include <string>

#include "platform/Templates.h"
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

class PendingFixture : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        e = editor();
        ASSERT_NE(e, nullptr);
        for (auto* widgets : {&e->_tractorItems, &e->_tralierItems, &e->_tralier1Items, &e->_tralier2Items}) {
            for (InspectionItem* row : *widgets) row->node().setActive(false);
            widgets->clear();
        }
        for (auto* rows : {&e->_tractorTruckList, &e->_tempInsepectionItems, &e->_trailer1InspectionItemList,
                           &e->_trailer2InspectionItemList})
            rows->clear();
        e->_dDefectToggles.clear();
        e->_curtemplateitemids.clear();
        e->_tempObjs.clear();
        e->_tempInsepectionNotes.clear();
    }

    // An item row as the grid reads it; trailer 1 marks a trailer item.
    static inspectionobjectEx2 itemRow(int itemid, int trailer = 0) {
        inspectionobjectEx2 obj;
        obj.itemid = itemid;
        obj.name = "Item " + std::to_string(itemid);
        obj.trailer = trailer;
        obj.templateid = 1;
        obj.inspobjectid = "-1";
        return obj;
    }

    // A fresh row state of an item on a unit (0, 3, 1 or 2), as the grid starts it.
    static std::shared_ptr<InspectionItemData> rowState(int itemid, int unit, int vehicleid = 101) {
        auto data = std::make_shared<InspectionItemData>();
        data->obj = std::make_shared<inspectionobjectEx2>(itemRow(itemid, unit == 0 ? 0 : 1));
        data->itemid = itemid;
        data->vehicleid = vehicleid;
        data->truckTrailerInd = unit;
        data->ShouldCheckToday = true;
        return data;
    }

    std::vector<InspectionItem*>& widgetsOf(int unit) {
        switch (unit) {
            case 1: return e->_tralier1Items;
            case 2: return e->_tralier2Items;
            case 3: return e->_tralierItems;
            default: return e->_tractorItems;
        }
    }

    // A row widget of the row template, named and listed as the grid names and lists it, bound
    // to the state (a fresh one when none is given). All stand in the power unit's table, which
    // is shown, so they count as active rows.
    InspectionItem* placeRow(int itemid, int unit, std::shared_ptr<InspectionItemData> data = nullptr) {
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/InspectionItem", e->TractorTable);
        if (!node) return nullptr;
        node->setName("InspectionItem_" + SceneEditInspectionReport::getIdExtension(unit) + "_" +
                      std::to_string(itemid));
        auto* row = node->getComponent<InspectionItem>();
        if (!row) return nullptr;
        row->BindData(data ? data : rowState(itemid, unit), nullptr, nullptr, nullptr);
        widgetsOf(unit).push_back(row);
        if (row->DToggleSelect) e->_dDefectToggles.push_back(row->DToggleSelect);
        return row;
    }

    const tempObj* record(const std::string& key) const {
        for (const tempObj& r : e->_tempObjs)
            if (r.btnId == key) return &r;
        return nullptr;
    }

    std::vector<std::string> recordKeys() const {
        std::vector<std::string> keys;
        for (const tempObj& r : e->_tempObjs) keys.push_back(r.btnId.value_or(""));
        return keys;
    }
};
