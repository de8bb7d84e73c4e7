// The item defect panel's pieces that the second item panel (src/alternatives/) uses too: the
// sub-code entry texts, the NSC base, the count of checked entries, the note parameters and the
// camera, help and item-name openers.
#include <string_view>
#include <utility>

#include "data/QorSqliteTool.h"
#include "host/VeskViewApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "panels/item/ItemDetailControl.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/CameraView.h"

// Id, flag, type and date: (7, true, 2, D) gives "7|1|2|D". The flag must stay the second field,
// because the lookups and counts read it there.
std::string ItemDetailControl::DefectEntry(int id, bool checked, int type, const std::string& date) {
    return std::to_string(id) + (checked ? "|1|" : "|0|") + std::to_string(type) + "|" + date;
}

// Five fields, with the status in second place so that the defect text's lookup works here too.
// Nothing is escaped, so the account must not contain '|' or ';'.
std::string ItemDetailControl::RepairEntry(int id, int status, int type, const std::string& account,
                                           const std::string& date) {
    return std::to_string(id) + "|" + std::to_string(status) + "|" + std::to_string(type) + "|" + account + "|" + date;
}

// Without a slash, find returns npos and substr gives the whole text. A missing NSC becomes empty
// text.
std::string ItemDetailControl::NscBase(const std::optional<std::string>& nsc) {
    const std::string text = nsc.value_or("");
    return text.substr(0, text.find('/'));
}

// Walks the text by views without building a list: "5|0|2|D;7|1|2|D" gives 1. Only a flag of
// exactly "1" counts, which is what DefectEntry writes for a checked entry.
int ItemDetailControl::MarkedCount(const std::string& defectText) {
    int marked = 0;
    std::string_view rest = defectText;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        const std::size_t first = entry.find('|');
        if (first != std::string_view::npos) {
            // With no second '|' the length becomes huge and substr cuts it at the end of the
            // entry, so "7|1" still gives the flag "1".
            const std::string_view flag = entry.substr(first + 1, entry.find('|', first + 1) - first - 1);
            if (flag == "1") ++marked;
        }
        // The last entry has no ';'. Going on would add 1 to npos, which wraps to 0, and the loop
        // would never advance.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return marked;
}

// The vehicle for the note is the caller's choice: AddNote passes the item's own, viewNotes the
// one the panel was opened with.
EditorPanels::ShowParams ItemDetailControl::NoteParams(const InspectionItemData& data, const std::string& inspectionid,
                                                       std::optional<int> templateid, std::optional<int> notevehicleid,
                                                       std::optional<int> vehicleid) {
    const int itemtype =
        QorSqliteTool::getTypeforItem(data.defectmm.getDsubcodemm(), data.obj ? data.obj->itemtype : std::nullopt);
    return {{"inspobjectid", data.inspobjectid.value_or("")},
            {"inspectionid", inspectionid},
            {"templateid", templateid},
            {"notevehicleid", notevehicleid},
            {"vehicleid", vehicleid},
            {"itemtype", itemtype},
            {"itemid", data.itemid}};
}

void ItemDetailControl::OpenCameraForNote(SceneEditInspectionReport& scene,
                                          std::function<void(const std::string&)> photoTaken) {
    if (!scene.CameraView) return;
    scene.CameraView->Show(
        [photoTaken = std::move(photoTaken)](std::any name, std::any) {
            // The pointer form of the cast gives null for any other type, so a result that is not
            // a string is ignored instead of throwing.
            const auto* text = std::any_cast<std::string>(&name);
            if (text && photoTaken) photoTaken(*text);
        },
        false);
}

void ItemDetailControl::OpenHelpNotes(SceneEditInspectionReport& scene, const std::shared_ptr<InspectionItemData>& data) {
    if (!data || !scene.SelectHelpNotesDialog) return;
    scene.SelectHelpNotesDialog->Show(data->itemid, data->vehicleid, data, nullptr);
}

void ItemDetailControl::ShowItemNameBox(platform::Node* parent, const std::string& name) {
    if (!parent) return;
    VeskViewApi::MessageBox(name, nullptr, parent, nullptr, "OK", "", kItemNameTitle, true, 2);
}
