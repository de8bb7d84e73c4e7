#pragma once
// The report editor's saves over editor state a test lays out itself: a new report of a demo
// unit opened as the report list opens it, then checklist rows of the test's own choosing in
// place of the ones the grid placed (the grid's rows stay in the tables, out of the saves'
// sight), and trailers set in the slots without the choice's rebuild.
#include <memory>
#include <string>

#include "data/inspection_notesEx.h"
#include "platform/Templates.h"
#include "scenes/report_editor/EditorFixture.h"
#include "scenes/report_editor/InspectionItem.h"

class SaveFixture : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_NO_FATAL_FAILURE(openNewReport(101));
    }

    void openNewReport(int vehicleid) {
        ASSERT_TRUE(openEditor({{"vehicleid", vehicleid}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        e = editor();
        ASSERT_NE(e, nullptr);
    }

    // Opens a stored report in the mode given (0 draft, 2 amend).
    void openStoredReport(const std::string& inspectionid, int vehicleid, int isreadonly) {
        ASSERT_TRUE(openEditor({{"vehicleid", vehicleid}, {"isreadonly", isreadonly}, {"inspectionid", inspectionid}}));
        e = editor();
        ASSERT_NE(e, nullptr);
    }

    // Empties the checklist the grid built: its sources, its row lists and its counters.
    void clearGrid() {
        for (auto* list : {&e->_tractorItems, &e->_tralierItems, &e->_tralier1Items, &e->_tralier2Items}) {
            for (InspectionItem* row : *list)
                if (row) row->node().setActive(false);
            list->clear();
        }
        e->_dDefectToggles.clear();
        e->_tractorTruckList.clear();
        e->_tempInsepectionItems.clear();
        e->_trailer1InspectionItemList.clear();
        e->_trailer2InspectionItemList.clear();
        e->m_tractoritem_count = e->m_traileritem_count = 0;
        // The rows these tests put into the trailer tables count as shown.
        e->Trailer1Table->setActive(true);
        e->Trailer2Table->setActive(true);
    }

    // A checklist item of template 1; trailer 1 marks a trailer item.
    static inspectionobjectEx2 item(int itemid, int trailer = 0, const std::string& inspobjectid = "") {
        inspectionobjectEx2 obj;
        obj.itemid = itemid;
        obj.name = "Item " + std::to_string(itemid);
        obj.templateid = 1;
        obj.trailer = trailer;
        obj.itemtype = 0;
        obj.forwardto = 2;
        obj.inspobjectid = inspobjectid.empty() ? std::optional<std::string>() : inspobjectid;
        return obj;
    }

    // What a row shows: Row().checked().nscText("N1"), Row().defective(text), ...
    struct Row {
        bool c = false;
        bool d = false;
        std::string nsc;
        std::string defect;
        std::string repair;
        bool optional = false;  // the item may stay unchecked
        bool shown = true;
        Row& checked(bool on = true) { c = on; return *this; }
        Row& defective(const std::string& text = "") { d = true; defect = text; return *this; }
        Row& repaired(const std::string& text) { repair = text; return *this; }
        Row& nscText(const std::string& text) { nsc = text; return *this; }
        Row& mayStayUnchecked() { optional = true; return *this; }
        Row& hidden() { shown = false; return *this; }
    };

    // A row widget of the item on a unit (0 power unit, 3 the trailer part of the power unit's
    // table, 1 and 2 the trailers), named as the grid names it, in that unit's list and table.
    InspectionItem* addRow(const inspectionobjectEx2& obj, int unit, const Row& r) {
        platform::Node* table = unit == 1 ? e->Trailer1Table : unit == 2 ? e->Trailer2Table : e->TractorTable;
        // A trailer's table shows once the trailer is set, as the grid leaves it.
        if (table) table->setActive(true);
        platform::Node* node = platform::instantiate("Game2D/Controls/EditReport/InspectionItem", table);
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setName("InspectionItem_" + SceneEditInspectionReport::getIdExtension(unit) + "_" +
                      std::to_string(obj.itemid.value_or(0)));
        auto* row = node->getComponent<InspectionItem>();
        auto data = std::make_shared<InspectionItemData>();
        data->obj = std::make_shared<inspectionobjectEx2>(obj);
        if (r.optional) data->obj->options = R"({"requiredchecked":"N"})";
        data->itemid = obj.itemid;
        data->vehicleid = 101;
        data->truckTrailerInd = unit;
        data->ShouldCheckToday = true;
        data->isChecked = r.c;
        data->CheckD = r.d;
        data->nsc = r.nsc;
        data->defectmm = SubcodeMMGroupEx(r.defect, ItemUseType::DEFECT);
        data->repairmm = SubcodeMMGroupEx(r.repair, ItemUseType::REPAIR);
        row->BindData(data, nullptr, nullptr, nullptr);
        node->setActive(r.shown);
        listOf(unit).push_back(row);
        e->_dDefectToggles.push_back(row->DToggleSelect);
        return row;
    }

    std::vector<InspectionItem*>& listOf(int unit) {
        switch (unit) {
            case 1: return e->_tralier1Items;
            case 2: return e->_tralier2Items;
            case 3: return e->_tralierItems;
            default: return e->_tractorItems;
        }
    }

    // Puts a trailer into a slot (1 or 2) as its dropdown entry, selected without the choice's
    // handler; 0 empties the slot.
    void setTrailer(int slot, int id, const std::string& plate = "") {
        VeskDropDown* drop = slot == 1 ? e->Tralier1Drop : e->Tralier2Drop;
        ASSERT_NE(drop, nullptr);
        if (id == 0) {
            drop->setValueWithoutNotify(0);
            return;
        }
        trailerEx row;
        row.id = id;
        row.name = "TR-" + std::to_string(id);
        row.trailerlic = plate;
        drop->addOption(std::make_shared<MyOptionDataInt>(*row.name, id, row));
        drop->setValueWithoutNotify(static_cast<int>(drop->options().size()) - 1);
    }

    // A pending new note of the item on the power unit, as the new-note panel leaves it.
    inspection_notesEx pendingNote(int itemid, const std::string& text) {
        inspection_notesEx note;
        note.id = std::to_string(e->_tempInsepectionNotes.size() + 1);
        note.itemid = itemid;
        note.vehicleid = 101;
        note.templateid = 1;
        note.notes = text;
        note.notetype = 1;
        note.photos = "";
        note.create_by = "driver1";
        return note;
    }

    // The power unit's template as the template choice leaves it (template 1 of the demo
    // fleet, with these options), listed in the template dropdown when nothing is.
    void useTemplate(const std::string& options = "") {
        inspection_templateEx t;
        t.templateid = 1;
        t.name = "Tractor Trip Inspection";
        t.options = options;
        t.FixedOptions();
        if (e->TemplateDrop->options().empty()) {
            e->TemplateDrop->addOption(std::make_shared<MyOptionDataInt>(*t.name, 1, t));
            e->TemplateDrop->setValueWithoutNotify(0);
        }
        e->_truckTemplate = t;
    }

    // The form as a save accepts it without a question: a template, a location and the unit's
    // stored readings typed again.
    void readyToSave() {
        useTemplate();
        type(e->LocationInput, "Yard 3");
        type(e->OdometerInput, sqlValue("select odometer from vehicle where vehicleid = 101"));
        type(e->HourInput, sqlValue("select hour from vehicle where vehicleid = 101"));
    }

    int reports() { return std::stoi(sqlValue("select count(*) from inspection_report")); }
    // The newest report the phone holds.
    std::string newestReport() {
        return sqlValue("select inspectionid from inspection_report order by create_dt desc, rowid desc limit 1");
    }

    void type(VeskInputField* input, const std::string& text) {
        ASSERT_NE(input, nullptr);
        input->setText(text);
    }
};
