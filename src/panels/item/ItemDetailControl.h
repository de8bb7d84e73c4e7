#pragma once
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMEx.h"
#include "data/VeskCallBack.h"
#include "data/checklist_item_subcodesEx.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_editor/EditorPanels.h"

class InspectionItem;
class MyToggleGroup;
class SceneEditInspectionReport;
class SubCodeDataItem;

// The defect panel of one checklist item on one unit, over the report editor. It lists the
// item's defect sub-codes in three containers: the defect list (marked, and repaired, sub-codes
// of both tabs) and the selection lists of the unmarked ones, one on the Minor tab (minor and
// maintenance codes) and one on the Major tab. An item without catalogue sub-codes shows one
// pseudo sub-code, id 0, named after the item. Which container a row lies in is its marked
// state; the rows keep working copies of their entries, and Save or Back turns them back into
// the item's defect and repair texts, its NSC text and flags, in the row widget's state and the
// editor's pending changes. Nothing reaches the database here. The panel reaches the editor as
// the current scene; without it the editor's parts do nothing (logged). Main thread only.
class ItemDetailControl : public ItemDetailPanel {
public:
    // ---- Template fields
    platform::Node* PrevBtn = nullptr;
    platform::Node* NextBtn = nullptr;
    platform::ui::Text* ItemText = nullptr;
    MyToggleGroup* ItemTypeGroup = nullptr;
    platform::ui::Toggle* MinorToggle = nullptr;
    platform::ui::Toggle* MajorToggle = nullptr;
    platform::Node* TypeToggleMask = nullptr;
    platform::Node* MinorContainer = nullptr;
    platform::Node* MinorSelListTable = nullptr;
    platform::Node* MinorAddDefectBtn = nullptr;
    platform::Node* DefectListTable = nullptr;
    platform::Node* RemoveDefectBtn = nullptr;
    platform::Node* RepaireDefectBtn = nullptr;
    platform::Node* DefectStatusText = nullptr;
    platform::Node* MajorContainer = nullptr;
    platform::Node* MajorSelListTable = nullptr;
    platform::Node* MajorAddDefectBtn = nullptr;
    platform::Node* ViewNotesBtn = nullptr;
    platform::Node* AddNotesBtn = nullptr;
    platform::Node* AddNotesBtnMask = nullptr;
    platform::Node* PhotoBtn = nullptr;
    platform::Node* PhotoBtnMask = nullptr;
    platform::Node* ViewHelpNotesBtn = nullptr;
    platform::Node* ItemContentMask = nullptr;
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
    // 1 read-only, 2 amend (edits like the editable modes), anything else editable.
    std::optional<int> m_isreadonly;

    // The item's sub-codes in catalogue order, or the one pseudo entry.
    std::vector<checklist_item_subcodesEx> _subCodesList;
    // The defect state of every sub-code as loaded (type, checked, date, lock).
    std::vector<SubcodeMMEx> _dsubCodesMMList;
    // The repair state as loaded: one entry per sub-code checked in the loaded defect text.
    std::vector<SubcodeMMEx> _rsubCodesMMList;
    VeskCallBack::CallBackFunction _saveEnd;
    VeskCallBack::CallBackByOneObj _prevCallback;
    VeskCallBack::CallBackByOneObj _nextCallback;
    // The rows placed for the current item, in the order they were placed.
    std::vector<SubCodeDataItem*> _selectsubCodesItemList;
    // Spare rows, reused by name or for another sub-code.
    std::vector<SubCodeDataItem*> _tempsubCodesItemList;
    EditorPanels::ShowParams _showParams;
    // The state the row widget shows: one object, changed by both.
    std::shared_ptr<InspectionItemData> _data;
    bool _shouldLayoutMinor = false;
    bool _shouldLayoutMajor = false;
    // Rows start selected (the panel was opened by an added item's D toggle).
    bool _isFromCheckD = false;
    // Marked major sub-codes left unrepaired by the last save.
    int _majorCount = 0;

    // ---- Texts of this panel
    static constexpr const char* kRowName = "SubCodeDataItem";
    static constexpr const char* kRowPath = "Game2D/Controls/EditReport/SubCodeDataItem";
    static constexpr const char* kMinorToggleName = "Minor";
    static constexpr const char* kTitlePrefix = "Vehicle:";
    static constexpr const char* kNotesButtonText = "View Notes <color='red'>({0})</color>";
    static constexpr const char* kItemNameTitle = "Item Name";
    static constexpr const char* kNoDefectToast =
        "You have not marked defect for this item {0}.  Please select a defect subcode.";
    static constexpr const char* kNoDefectQuestion =
        "You have not marked defect for this item {0}.  Do you want to mark it as defect? ";
    static constexpr const char* kCannotRemoveToast = "The code <color='red'>{0}</color> cannot be removed from the defect list";
    static constexpr const char* kAlreadyRepairedToast = "The code <color='red'>{0}</color> is already repaired";
    static constexpr const char* kRepairQuestion = "Is it a repaired or no issue?";
    static constexpr const char* kRepairedButton = "Repaired";
    static constexpr const char* kNoIssueButton = "No issue";
    static constexpr const char* kUndoRepairQuestion = "Do you want to undo this repair?";
    static constexpr const char* kCannotReverseToast =
        "The repair status for code <color='red'>{0}</color> cannot be reversed.  Please add a notes to indicate why "
        "it should not have a repaired status.";
    static constexpr const char* kSavedToast = "Saved";
    static constexpr const char* kSavedMajorToast =
        "Saved.You have identified a major defect. The unit cannot be used if the major defect is not repaired or the "
        "affected trailer is not replaced.";
    static constexpr const char* kNotesRequiredToast = "Notes required for defect item.  Please add notes.";

    // ---- Opening and loading
    void Show(EditorPanels::ShowParams showParams, bool isFromCheckD, VeskCallBack::CallBackFunction saveEnd,
              VeskCallBack::CallBackByOneObj prevCallback, VeskCallBack::CallBackByOneObj nextCallback) override;
    void ReloadData(EditorPanels::ShowParams showParams) override;
    // Calls back with a boxed bool: true when the Minor tab is to be shown first.
    void loadData(VeskCallBack::CallBackByOneObj callBack);
    // The show parameter; an empty value when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;
    // The catalogue merged with the item's texts; nsccode, defectid, repairid and create_dt are
    // not used.
    std::vector<SubcodeMMEx> loaditemsubcodes_for_sel(const std::string& current_dsubcodemm, const std::string& nsccode,
                                                      const std::string& defectid, std::optional<int> itemid,
                                                      std::optional<int> templateid, const std::string& create_dt);
    std::vector<SubcodeMMEx> loaditemsubcodes_for_repair(const std::string& current_dsubcodemm,
                                                         const std::string& current_rsubcodemm,
                                                         const std::string& nsccode, const std::string& repairid,
                                                         std::optional<int> itemid, std::optional<int> templateid,
                                                         const std::string& create_dt);
    // Shows one tab; its rows are placed the first time it is shown after a load.
    void typeChange(bool isMinor, bool relayout);
    void Hide();
    // Destroys every row of the three lists; nothing calls it.
    void hideAllItems();
    // Does nothing; nothing calls it.
    void RefreshStatus() {}

    // ---- Notes, photo, help, item name
    // The pending new notes of this item on this unit's vehicle, its stored notes and the
    // notes of its requests.
    int NotesCount();
    void RefreshNoteBtnTitle(int count) override;
    // shortName: the bare file name of a photo just taken, or "" for none.
    void AddNote(const std::string& shortName);
    void viewNotes(const std::shared_ptr<InspectionItemData>& data);
    void CheckHasDefectedBeforeNotes() override;
    platform::Node* PrevButton() const override { return PrevBtn; }
    platform::Node* NextButton() const override { return NextBtn; }
    // The defect states as loaded.
    std::vector<SubcodeMM> DefectSubcodes() const override {
        return std::vector<SubcodeMM>(_dsubCodesMMList.begin(), _dsubCodesMMList.end());
    }

    // ---- Editing the lists
    // Moves the selected rows of a selection list to the defect list; opens the new-note panel
    // after, unless isFromAddNotes.
    void AddSelectMinorToDefectList(bool isFromAddNotes);
    void AddSelectMajorToDefectList(bool isFromAddNotes);
    void RemoveSelectFromDefectList();
    void RepaireSelectInDefectList();
    // The rows' callbacks: a tap on the select mask, a tap on the repair badge.
    void onRowSelected(bool isOn, SubCodeDataItem* row);
    void onRowRepairTapped(SubCodeDataItem* row);

    // ---- The save
    void SaveSelect();
    void tempSaveSelSubcode();
    void tempSaveRepairSubcode();
    // The last entry of the text with this id (and, when bOnlyReturnChecked, a second field
    // that is a number above 0); "" when there is none.
    static std::string getFromExistingSubcodemm(const std::string& mysubcodemm, std::optional<int> subcodeid,
                                                bool bOnlyReturnChecked);

    // The text with "{0}" replaced by the value.
    static std::string withValue(const char* pattern, const std::string& value);

    // Where a row lies.
    bool inDefectList(const SubCodeDataItem* row) const;
    bool inMinorList(const SubCodeDataItem* row) const;
    bool inMajorList(const SubCodeDataItem* row) const;
    bool isReadOnly() const { return m_isreadonly == 1; }

    // ---- Shared with the second item panel (src/alternatives/ItemDetailControl1)
    // A defect entry "id|1|type|date" ("|0|" when unchecked) and a new repair entry
    // "id|status|type|account|date".
    static std::string DefectEntry(int id, bool checked, int type, const std::string& date);
    static std::string RepairEntry(int id, int status, int type, const std::string& account, const std::string& date);
    // The NSC text up to its first "/", or all of it.
    static std::string NscBase(const std::optional<std::string>& nsc);
    // How many entries of a defect text are checked (their second field is "1").
    static int MarkedCount(const std::string& defectText);
    // The parameters the new-note and notes-list panels get for an item on a unit.
    static EditorPanels::ShowParams NoteParams(const InspectionItemData& data, const std::string& inspectionid,
                                               std::optional<int> templateid, std::optional<int> notevehicleid,
                                               std::optional<int> vehicleid);
    // The editor's camera for a note's photo; photoTaken gets the accepted photo's bare name.
    static void OpenCameraForNote(SceneEditInspectionReport& scene, std::function<void(const std::string&)> photoTaken);
    static void OpenHelpNotes(SceneEditInspectionReport& scene, const std::shared_ptr<InspectionItemData>& data);
    // The full item name in a box with "OK".
    static void ShowItemNameBox(platform::Node* parent, const std::string& name);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine _reloadItemList(bool isMinor, VeskCallBack::CallBackFunction callBack);
    void addSelectedToDefectList(platform::Node* list, bool isFromAddNotes);
    std::vector<SubCodeDataItem*> selectedIn(const platform::Node* list) const;
    SceneEditInspectionReport* editor(const char* what) const;
    platform::Node* boxParent() const;
    void openCamera();
    void openHelp();
    void showItemName();
    // Each load and hide takes a new one; a row routine of an older one stops at its next step.
    int loadGeneration_ = 0;
    // The tabs whose placing routine runs, and the rows it is placing: the other tab's routine
    // skips those names, as it skips the rows already placed.
    // The load generation of each tab's running routine (Minor 0, Major 1), -1 for none.
    int placing_[2] = {-1, -1};
    std::set<std::string> placingNames_;
};
