#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/SubcodeMM.h"
#include "data/VeskCallBack.h"
#include "data/checklist_item_subcodesEx.h"
#include "data/triphelp.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "scenes/report_editor/EditorPanels.h"

// The inspection guidance of one checklist item, sliding in over the report editor from the
// item defect panel: one row per help entry of the item (safety code, name, type word,
// category, the help text of the vehicle's department, else the default one) and the item's
// sub-codes grouped under bold Minor and Major headings, each in the group the defect panel
// currently gives it. Read-only. Main thread only.
class HelpNotesDialog : public HelpNotesPanel {
public:
    // ---- Template fields
    platform::Node* CancelBtn = nullptr;
    platform::Node* HelpNoteTable = nullptr;

    std::vector<triphelp> _itemHelpList;
    std::string _itemSubcodeStr;
    std::shared_ptr<InspectionItemData> _data;
    VeskCallBack::CallBackFunction _saveEnd;

    static constexpr const char* kMinorHeading = "<b>Minor</b>\r\n";
    static constexpr const char* kMajorHeading = "<b>Major</b>\r\n";
    static constexpr const char* kRowPath = "Game2D/Controls/EditReport/HelpNoteItem";
    static constexpr const char* kRowName = "HelpNoteItem";

    // Without an item or a vehicle id the dialog shows no rows and no summary.
    void Show(std::optional<int> itemid, std::optional<int> vehicleid, std::shared_ptr<InspectionItemData> data,
              VeskCallBack::CallBackFunction saveEnd) override;
    void Hide();

    // The summary of the item's sub-codes (catalogue order): each under the Minor or the Major
    // heading by the type of the first entry of the panel's list with its id, else its default
    // type; maintenance counts as minor. Minor lines end with a line break, an empty line parts
    // the groups, and the last major line has none; "" without sub-codes.
    static std::string SubcodeSummary(const std::vector<checklist_item_subcodesEx>& subcodes,
                                      const std::vector<SubcodeMM>& panelSubcodes);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine reloadRows(int generation);
    int generation_ = 0;
};
