#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "data/checklist_item.h"
#include "data/department.h"
#include "data/inspectionobjectEx2.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Dropdown.h"
#include "scenes/report_editor/EditorPanels.h"

class SceneEditInspectionReport;

// The dialog that adds checklist items from outside the report's template, sliding in over
// the report editor: the live items of one category at a time, without the template's items
// and without maintenance items. Ticked rows are appended to the editor's pending added items
// (once per item), and the editor is called back to rebuild its grid. In the category "other"
// (any letter case) each added item comes with its power unit's sub-codes marked as defects,
// dated now, and listed unrepaired. Ticks are dropped when the category changes. Main thread
// only.
class MaintenanceItemsControl : public AddItemPanel {
public:
    using ShowParams = EditorPanels::ShowParams;

    // ---- Template fields
    platform::ui::Dropdown* CheckListItemCategoryDrop = nullptr;
    platform::Node* CancelBtn = nullptr;
    platform::Node* SaveBtn = nullptr;

    ShowParams _showParams;
    std::optional<int> m_templateid;
    std::string m_inspectionid;
    // The report's power unit.
    std::optional<int> m_vehicleid;
    // The ids of the template's items, comma-separated.
    std::string m_existitems;
    std::vector<department> m_departments;
    std::vector<checklist_item> _itemList;
    // The item rows of the ticked rows, shared with their rows' dropdowns.
    std::vector<std::shared_ptr<inspectionobjectEx2>> _selectitemList;
    VeskCallBack::CallBackFunction _saveEnd;

    static constexpr const char* kRowPath = "Game2D/Controls/MaintenanceItem/MaintenanceItem";
    static constexpr const char* kRowName = "MaintenanceItem";
    static constexpr const char* kOtherCategory = "other";
    static constexpr const char* kAddedText = "New item added.";
    static constexpr const char* kNothingSelectedText = "No item selected.";

    // Keys "templateid", "vehicleid" (ints), "inspectionid", "existitems" (texts), each may be
    // absent. saveEnd runs after items were added.
    void Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) override;
    void Hide();
    // Adds the ticked items not added before, calls back and closes; false, with a toast and
    // nothing changed (the dialog stays open), when there is none.
    bool SaveSelect();
    void initItemsGroup();
    void initCategory();
    // The rows of the category; the ticks of the one shown before are dropped.
    void initMainitenanceItems(std::optional<int> categoryid);
    // The show parameter of the key; an empty value when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;

    static void RegisterComponents();

protected:
    void awake() override;

private:
    void onSelect(bool ticked, const std::shared_ptr<inspectionobjectEx2>& obj);
    // The "other" category's marks: every sub-code the safety code names (all without a
    // name), or the item's pseudo sub-code, checked and dated now.
    void markOtherSubcodes(std::vector<inspectionobjectEx2>& rows) const;
    platform::Routine reloadRows(int generation);
    int generation_ = 0;
};
