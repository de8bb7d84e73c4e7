#pragma once
// The spare panels' probe over the report editor: a bar of buttons that open the second item
// panel (on the power unit's row of the air brake system, placed when the editor has none), the sub-code picker and the third spare camera panel as a caller would, a line that
// tells what came back, and the panels themselves. The probe is laid over the editor scene
// the test opened (it is no scene of the app); AlternativesProbe::Place puts it there.
#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alternatives/AlternativePanels.h"
#include "alternatives/CameraView3.h"
#include "alternatives/ItemDetailControl1.h"
#include "alternatives/SubCodeDialog.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "platform/ui/Text.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

class AlternativesProbe : public platform::Component {
public:
    struct Accepted {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    static inline std::vector<Accepted> accepted;
    // The sub-codes the picker was last given: the caller's list.
    static inline std::shared_ptr<SubCodeDialog::EntryList> pickerList;

    platform::Node* OpenItemPanelBtn = nullptr;
    platform::Node* OpenSubCodesBtn = nullptr;
    platform::Node* OpenCameraBtn = nullptr;
    platform::ui::Text* ResultText = nullptr;
    ItemDetailControl1* ItemPanel = nullptr;
    SubCodeDialog* SubCodes = nullptr;
    CameraView3* Camera = nullptr;

    // The item whose sub-codes the picker lists (the demo fleet's air brake system).
    int pickerItem = 1;

    static constexpr const char* kTemplate = "Game2D/Probe/AlternativesProbe";

    // Copies the probe's template into the resource folder and registers the component types.
    static void Install(const std::string& resources) {
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(resources) / "Game2D/Probe");
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "tests/alternatives/fixtures/AlternativesProbe.json",
                 fs::path(resources) / "Game2D/Probe/AlternativesProbe.json", fs::copy_options::overwrite_existing);
        RegisterAlternativePanels();
        platform::registerComponent<AlternativesProbe>("AlternativesProbe")
            .field("OpenItemPanelBtn", &AlternativesProbe::OpenItemPanelBtn)
            .field("OpenSubCodesBtn", &AlternativesProbe::OpenSubCodesBtn)
            .field("OpenCameraBtn", &AlternativesProbe::OpenCameraBtn)
            .field("ResultText", &AlternativesProbe::ResultText)
            .field("ItemPanel", &AlternativesProbe::ItemPanel)
            .field("SubCodes", &AlternativesProbe::SubCodes)
            .field("Camera", &AlternativesProbe::Camera);
        accepted.clear();
        pickerList.reset();
    }
    // The probe laid over the editor, on top of everything in it.
    static AlternativesProbe* Place(SceneEditInspectionReport& editor) {
        platform::Node* node = platform::instantiate(kTemplate, &editor.node());
        return node ? node->getComponent<AlternativesProbe>() : nullptr;
    }

    void result(const std::string& text) {
        if (ResultText) ResultText->setText(text);
    }

protected:
    void awake() override {
        using VarnuEnum::ActionEventType;
        const platform::Weak<AlternativesProbe> self(this);
        VeskTrigger::BindEvent(OpenItemPanelBtn, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
            if (self) self->openItemPanel();
        });
        VeskTrigger::BindEvent(OpenSubCodesBtn, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
            if (self) self->openSubCodes();
        });
        VeskTrigger::BindEvent(OpenCameraBtn, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
            if (!self || !self->Camera) return;
            self->Camera->Show([self](std::any name, std::any bytes) {
                Accepted a{std::any_cast<std::string>(name), std::any_cast<std::vector<std::uint8_t>>(bytes)};
                accepted.push_back(a);
                if (self) self->result("Photo stored: " + a.name.substr(0, 8) + "...");
            });
        });
    }

private:
    static SceneEditInspectionReport* editor() {
        return dynamic_cast<SceneEditInspectionReport*>(
            QorVar::unDestoryWrapper ? QorVar::unDestoryWrapper->CurrentScene.get() : nullptr);
    }

    // The power unit's row of the item: the editor's own, or one placed as its grid places rows.
    InspectionItem* itemRow(SceneEditInspectionReport& e) {
        if (InspectionItem* row = e.getInspectionItem(0, pickerItem)) return row;
        platform::Node* node = platform::instantiate(ConstVar::ViewPathInspectionItem.data(), e.TractorTable);
        if (!node) return nullptr;
        node->setName("InspectionItem_" + SceneEditInspectionReport::getIdExtension(0) + "_" + std::to_string(pickerItem));
        auto* row = node->getComponent<InspectionItem>();
        if (!row) return nullptr;
        auto data = std::make_shared<InspectionItemData>();
        data->obj = std::make_shared<inspectionobjectEx2>();
        data->obj->itemid = pickerItem;
        data->obj->name = "Air brake system";
        data->obj->templateid = e.m_templateid;
        data->obj->itemtype = 0;
        data->itemid = pickerItem;
        data->vehicleid = e.m_vehicleid;
        data->truckTrailerInd = 0;
        data->nsc = "1";
        // The sub-codes' types as a caller's texts give them: c and d are major.
        data->defectmm = SubcodeMMGroupEx("11|0|0|;12|0|0|;13|0|1|;14|0|1|", ItemUseType::DEFECT);
        row->BindData(data, nullptr, nullptr, nullptr);
        e._tractorItems.push_back(row);
        return row;
    }

    void openItemPanel() {
        SceneEditInspectionReport* e = editor();
        if (!e || !ItemPanel) return;
        InspectionItem* row = itemRow(*e);
        if (!row || !row->_data) return;
        ItemPanel->Show({{"templateid", e->m_templateid},
                         {"inspectionid", e->m_id},
                         {"vehicleid", e->m_vehicleid},
                         {"notevehicleid", row->_data->vehicleid},
                         {"noitem", 0},
                         {"isreadonly", 0},
                         {"vehiclename", std::string("T-101")},
                         {"data", row->_data}},
                        false, nullptr, nullptr, nullptr);
        result("Item panel opened");
    }

    // The item's catalogue sub-codes as entries, the first ticked, as a caller would list them.
    void openSubCodes() {
        if (!SubCodes) return;
        SceneEditInspectionReport* editor = AlternativesProbe::editor();
        QorApi* api = QorVar::unDestoryWrapper ? QorVar::unDestoryWrapper->CallApi : nullptr;
        if (!editor || !api) return;
        pickerList = std::make_shared<SubCodeDialog::EntryList>();
        for (const checklist_item_subcodesEx& s : api->getItemSubcodesList(pickerItem, editor->m_vehicleid)) {
            auto e = std::make_shared<SubcodeMMEx>();
            e->id = s.subcodeid.value_or(-1);
            e->code = s.subcode.value_or("");
            e->name = s.name.value_or("");
            e->mmType = s.itemtype.value_or(0);
            e->itemid = s.itemid;
            e->isChk = pickerList->empty();
            pickerList->push_back(e);
        }
        SubCodes->node().setActive(true);
        SubCodes->Show(pickerList, 0, nullptr);
        result(std::to_string(pickerList->size()) + " sub-codes listed");
    }
};
