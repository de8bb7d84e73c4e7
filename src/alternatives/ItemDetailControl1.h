#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/SubcodeMMGroup.h"
#include "data/VeskCallBack.h"
#include "data/checklist_item_subcodesEx.h"
#include "host/SubPanel.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_editor/EditorPanels.h"

class MyToggleGroup;
class SceneEditInspectionReport;
class SubCodeDataItem;

// A second defect panel of one checklist item on one unit, beside the live one: the item's
// sub-codes on a Minor tab (minor and maintenance codes) and a Major tab, each with a list of
// selectable codes and a defect list of its own. Add, Remove and Repair act on the selected
// rows of one tab; every repair is recorded as repaired (status 1), and a repaired row's badge
// undoes it after a question. Save (also in read-only mode) writes the rows back as the item's
// defect, repair and NSC texts into the editor's row and its pending changes; nothing reaches
// the database here. It shares the live panel's row widget and its text helpers. The panel
// reaches the editor as the current scene; without it the editor's parts do nothing (logged).
// Main thread only.
class ItemDetailControl1 : public SubPanel {
public:
    // ---- Template fields
    platform::Node* PrevBtn = nullptr;
    platform::Node* NextBtn = nullptr;
    platform::ui::Text* ItemText = nullptr;
    MyToggleGroup* ItemTypeGroup = nullptr;
    platform::ui::Toggle* MinorToggle = nullptr;
    platform::ui::Toggle* MajorToggle = nullptr;
    // Over the two tabs while the item has only one kind of sub-code.
    platform::Node* TypeToggleMask = nullptr;
    platform::Node* MinorContainer = nullptr;
    platform::Node* MinorSelListTable = nullptr;
    platform::Node* MinorAddDefectBtn = nullptr;
    platform::Node* MinorDefectListTable = nullptr;
    platform::Node* MinorRemoveDefectBtn = nullptr;
    platform::Node* MinorRepaireDefectBtn = nullptr;
    // Laid out only; never used.
    platform::Node* MinorDefectStatusText = nullptr;
    platform::Node* MajorContainer = nullptr;
    platform::Node* MajorSelListTable = nullptr;
    platform::Node* MajorAddDefectBtn = nullptr;
    platform::Node* MajorDefectListTable = nullptr;
    platform::Node* MajorRemoveDefectBtn = nullptr;
    platform::Node* MajorRepaireDefectBtn = nullptr;
    platform::Node* MajorDefectStatusText = nullptr;
    platform::Node* ViewNotesBtn = nullptr;
    platform::Node* AddNotesBtn = nullptr;
    platform::Node* AddNotesBtnMask = nullptr;
    platform::Node* PhotoBtn = nullptr;
    platform::Node* PhotoBtnMask = nullptr;
    platform::Node* ViewHelpNotesBtn = nullptr;
    platform::Node* CancelBtn = nullptr;
    platform::Node* SaveBtn = nullptr;

    // ---- The shown item (show parameters)
    std::optional<int> m_templateid;
    std::string m_inspectionid;
    std::optional<int> m_vehicleid;
    std::string m_vehiclename;
    std::optional<int> m_vehicleidNote;
    // Kept, not used.
    std::optional<int> m_noitem;
    // 1 read-only: the notes and photo buttons are covered, nothing else changes.
    std::optional<int> m_isreadonly;

    // The item's sub-codes in catalogue order, or the one pseudo entry.
    std::vector<checklist_item_subcodesEx> _subCodesList;
    // The defect entry of every sub-code as loaded.
    std::vector<SubcodeMMGroup::Entry> _dsubCodesMMList;
    // The repair entries as loaded (only for sub-codes that have one).
    std::vector<SubcodeMMGroup::Entry> _rsubCodesMMList;
    // Kept until Hide; never called.
    VeskCallBack::CallBackByOneObj _saveEnd;
    VeskCallBack::CallBackByOneObj _prevCallback;
    VeskCallBack::CallBackByOneObj _nextCallback;
    // Every row bound since the last load, in binding order.
    std::vector<SubCodeDataItem*> _selectsubCodesItemList;
    EditorPanels::ShowParams _showParams;
    // The item state of the editor's row: one object, changed by both.
    std::shared_ptr<InspectionItemData> _data;
    bool _shouldLayoutMinor = false;
    bool _shouldLayoutMajor = false;
    bool _isFromCheckD = false;
    // Checked major sub-codes the last save left unrepaired.
    int _majorCount = 0;

    // ---- Texts of this panel
    static constexpr const char* kMinorCannotCancelLocked =
        "The code <color='red'>{0}</color> can not cancel this checked, because the status can not changed";
    static constexpr const char* kMajorCannotCancelLocked =
        "<color='red'>{0}</color> can not cancel this checked, because the status can not changed";
    static constexpr const char* kMinorCannotCancelRepaired =
        "The code <color='red'>{0}</color> can not cancel this checked, because it is already repaired,you should "
        "unrepaire it first";
    static constexpr const char* kMajorCannotCancelRepaired =
        "<color='red'>{0}</color> can not cancel this checked, because it is already repaired,you should unrepaire it "
        "first";
    // Item names longer than this many UTF-16 units are cut, with "..." after.
    static constexpr std::size_t kNameUnits = 12;

    // ---- Opening and loading
    void Show(EditorPanels::ShowParams showParams, bool isFromCheckD, VeskCallBack::CallBackByOneObj saveEnd,
              VeskCallBack::CallBackByOneObj prevCallback, VeskCallBack::CallBackByOneObj nextCallback);
    void ReloadData(EditorPanels::ShowParams showParams);
    void Hide();
    // The show parameter; an empty value when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;
    void loadData(VeskCallBack::CallBackFunction callBack);
    void typeChange(bool isMinor, bool relayout);

    // The name as ItemText shows it: its first 12 UTF-16 units (a character outside the BMP is
    // never cut in half), then "..." when the name is longer.
    static std::string ShortName(const std::string& name);

    // ---- Notes, photo, help
    int NotesCount();
    void RefreshNoteBtnTitle(int count);
    // shortName: the bare file name of a photo just taken, or "" for none.
    void AddNote(const std::string& shortName);
    void viewNotes(const std::shared_ptr<InspectionItemData>& data);

    // ---- The two tabs' lists
    void AddSelectMinorToDefectList();
    void RemoveSelectMinorFromDefectList();
    void RepaireSelectMinorInDefectList();
    void AddSelectMajorToDefectList();
    void RemoveSelectMajorFromDefectList();
    void RepaireSelectMajorInDefectList();

    // ---- The save
    void SaveSelect();
    void tempSaveSelSubcode();
    void tempSaveRepairSubcode();

    bool inDefectList(const SubCodeDataItem* row) const;
    bool inSelList(const SubCodeDataItem* row) const;

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine _reloadItemList(bool isMinor, VeskCallBack::CallBackFunction callBack);
    std::vector<SubCodeDataItem*> selectedIn(const platform::Node* list) const;
    void addSelected(platform::Node* from, platform::Node* to);
    void removeSelected(platform::Node* from, platform::Node* to, bool major);
    void repairSelected(platform::Node* from);
    void askUndoRepair(SubCodeDataItem* row);
    SceneEditInspectionReport* editor(const char* what) const;
    platform::Node* boxParent() const;
    void openCamera();
    void openHelp();
    void showItemName();
    platform::RoutineHandle building_[2];
};
