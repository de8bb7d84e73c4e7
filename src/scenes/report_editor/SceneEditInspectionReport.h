#pragma once
#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/InspectionItemData.h"
#include "data/KeptConnection.h"
#include "data/Reverser.h"
#include "data/VeskCallBack.h"
#include "data/request_objectEx.h"
#include "data/inspection_notesEx.h"
#include "data/inspection_object.h"
#include "data/inspection_report2.h"
#include "data/inspection_object.h"
#include "data/inspection_templateEx.h"
#include "data/inspectionobjectEx2.h"
#include "data/t_report_additional_info.h"
#include "data/t_user.h"
#include "data/tempObj.h"
#include "data/template_object.h"
#include "data/trailerEx.h"
#include "data/vehicle.h"
#include "host/SceneBase.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_editor/EditorPanels.h"
#include "scenes/report_editor/oldsel.h"

class DatePicker;
class InspectionItem;
class QorApi;
class SubCodeDialog;
class VeskDropDown;
class VeskInputField;

// The report editor ("SceneEditReport"): the one screen on which a report is created,
// continued as a draft, looked at read-only (mode 1) or amended after completion (mode 2). One
// instance owns all editor state while the scene is loaded: the header form, the chosen units,
// and the changes not yet saved. The checklist grid, the unit, trailer and template choice and
// the saves add their members to this class in files of their own; where they are not there
// yet, the members they own are the seams named below. Main thread only.
class SceneEditInspectionReport : public SceneBase {
public:
    // ---- Template fields: buttons
    platform::Node* CancelBtn = nullptr;
    platform::Node* SaveBtn = nullptr;
    platform::Node* SaveDraftBtn = nullptr;
    platform::Node* CompleteNewBtn = nullptr;
    platform::Node* AdditionalDriverBtn = nullptr;
    platform::Node* AddItemBtn = nullptr;
    platform::Node* CheckAllItemBtn = nullptr;
    platform::Node* CameraBtn = nullptr;
    platform::Node* AddNotesBtn = nullptr;
    // ---- Section toggles and the element lists they show and hide
    platform::ui::Toggle* ExpandToggle = nullptr;
    platform::ui::Toggle* ExpandTralier1Toggle = nullptr;
    platform::ui::Toggle* ExpandTralier2Toggle = nullptr;
    std::vector<platform::Node*> ExpandItems;
    std::vector<platform::Node*> ExpandTralier1Items;
    std::vector<platform::Node*> ExpandTralier2Items;
    // Never shown by a section toggle.
    std::vector<platform::Node*> AlwaysHidenItems;
    // Hidden in modes 1 and 2.
    std::vector<platform::Node*> DeficiencyHidenItems;
    // The checklist parts, hidden while the Scan type is on.
    std::vector<platform::Node*> NormalGames;
    // ---- Header form
    VeskDropDown* VehicleNameDrop = nullptr;
    VeskInputField* CompanyNameInput = nullptr;
    VeskInputField* AddressInput = nullptr;
    VeskDropDown* StatusDrop = nullptr;
    platform::Node* TypeToggleGroup = nullptr;
    platform::ui::Toggle* DefautToggle = nullptr;
    platform::ui::Toggle* ScanToggle = nullptr;
    platform::Node* CameraPanel = nullptr;
    VeskInputField* CameraPathInput = nullptr;
    platform::Node* TripToggleGroup = nullptr;
    platform::ui::Toggle* PreTripToggle = nullptr;
    platform::ui::Toggle* PostTripToggle = nullptr;
    VeskInputField* OdometerInput = nullptr;
    VeskInputField* HourInput = nullptr;
    VeskInputField* TimeInput = nullptr;
    platform::Node* TimeInputBar = nullptr;
    ::DatePicker* TimeInputPicker = nullptr;
    VeskDropDown* LocationDrop = nullptr;
    VeskInputField* LocationInput = nullptr;
    VeskInputField* CvipInput = nullptr;
    VeskInputField* CvipDateInput = nullptr;
    VeskDropDown* OperatorNameDrop = nullptr;
    VeskDropDown* EmployeeInputDrop = nullptr;
    VeskDropDown* InspectorDrop = nullptr;
    // The power unit's plate, jurisdiction, height and width.
    VeskInputField* TralierText = nullptr;
    VeskInputField* JurText = nullptr;
    VeskInputField* HText = nullptr;
    VeskInputField* WText = nullptr;
    // Trailer 1 and trailer 2: plate input, dropdown, filter list with its arrow, licence label,
    // jurisdiction, sizes and the mask over the section toggle.
    platform::Node* Tralier1Tf = nullptr;
    VeskInputField* Tralier1Input = nullptr;
    VeskDropDown* Tralier1Drop = nullptr;
    VeskDropDown* Tralier1DropTemp = nullptr;
    platform::Node* Tralier1DropTempArrow = nullptr;
    platform::ui::Text* Tralier1Name = nullptr;
    VeskInputField* Jur1Text = nullptr;
    VeskInputField* H1Text = nullptr;
    VeskInputField* W1Text = nullptr;
    platform::Node* Trailer1ToggleMask = nullptr;
    platform::Node* Tralier2Tf = nullptr;
    VeskInputField* Tralier2Input = nullptr;
    VeskDropDown* Tralier2Drop = nullptr;
    VeskDropDown* Tralier2DropTemp = nullptr;
    platform::Node* Tralier2DropTempArrow = nullptr;
    platform::ui::Text* Tralier2Name = nullptr;
    VeskInputField* Jur2Text = nullptr;
    VeskInputField* H2Text = nullptr;
    VeskInputField* W2Text = nullptr;
    platform::Node* Trailer2ToggleMask = nullptr;
    VeskDropDown* TemplateDrop = nullptr;
    // The checklist grid's parents, one per unit.
    platform::Node* TractorTable = nullptr;
    platform::Node* Trailer1Table = nullptr;
    platform::Node* Trailer2Table = nullptr;
    // The defect summary: no defects, minor, major.
    platform::ui::Toggle* DefectToggle = nullptr;
    platform::ui::Toggle* MinorToggle = nullptr;
    platform::ui::Toggle* MajorToggle = nullptr;
    platform::Node* DangerTipsText = nullptr;
    platform::Node* HistoryPanel = nullptr;
    // The report's change history and its notes; both show their text as typed (no mark-up).
    platform::ui::Text* HistoryText = nullptr;
    platform::ui::Image* CameraImage = nullptr;
    platform::Node* ItemsDivContainer = nullptr;
    platform::Node* ItemsRoot = nullptr;
    platform::Node* AddNotesBar = nullptr;
    VeskInputField* NotesInput = nullptr;
    platform::ui::Text* NotesText = nullptr;
    // The spacer under the inspection-time calendar.
    platform::Node* pickerBottomHelper = nullptr;

    // ---- Editor state
    std::string m_driver;
    std::optional<int> m_templateid = -1;
    std::optional<int> m_vehicleidNote;
    std::optional<int> m_clear;
    std::string m_inspectionid = "-1";
    std::optional<int> m_isreadonly;
    std::optional<int> m_noitem = -1;
    std::string m_edit_by;
    std::string m_id = "-1";
    std::vector<trailerEx> licdata1, licdata2;
    std::optional<double> oldHour = 0.0, oldOdometer = 0.0;
    std::vector<inspectionobjectEx2> _tractorTruckList;
    std::vector<inspectionobjectEx2> _tractorTruckListByInspection;
    std::vector<inspectionobjectEx2> _trailer1InspectionItemList, _trailer2InspectionItemList;
    std::vector<std::optional<int>> _curtemplateitemids, _trailer1itemids, _trailer2itemids;
    int m_tractoritem_count = 0, m_traileritem_count = 0;
    int m_tractoritem_enroute_count = 0, m_traileritem_enroute_count = 0;
    std::string m_maintitle;
    std::vector<t_user> m_alloperinfo;
    std::optional<double> m_odometer, m_hour;
    std::optional<std::string> m_location;
    std::optional<int> m_vehicleid = -1;
    std::optional<int> m_vehicleid1 = -1, m_vehicleid2 = -1;
    bool _initEnd = false;
    bool _isOpeningDrop = false;
    std::optional<t_report_additional_info> reportAdditionalInfo;
    std::vector<std::optional<int>> trailerids;
    int m_hasopenitem = 0;
    int _reportType = 0;
    std::vector<std::string> _localVehicleIds;
    std::vector<vehicle> _localVehicles;
    std::vector<inspection_notesEx> _tempInsepectionNotes;
    std::vector<inspectionobjectEx2> _tempInsepectionItems;
    std::optional<inspection_templateEx> _truckTemplate, _trailer1Template, _trailer2Template;
    // The checklist rows placed by the grid: the power unit's, the trailer part's (a trailer
    // template's items shown in the power unit's table), trailer 1's and trailer 2's. Rows are
    // children of the scene and live as long as it does.
    std::vector<InspectionItem*> _tractorItems, _tralierItems, _tralier1Items, _tralier2Items;
    // The D toggles of all bound rows.
    std::vector<platform::ui::Toggle*> _dDefectToggles;

    // ---- The panels over the editor, set by its template (null where it names none)
    ItemDetailPanel* ItemDetailControl = nullptr;
    ItemNotesPanel* NotesControl = nullptr;
    AddItemPanel* SelectMaintenanceItemDialog = nullptr;
    HelpNotesPanel* SelectHelpNotesDialog = nullptr;
    NewNotePanel* NewNoteControl = nullptr;
    // The earlier sub-code picker: declared, never set or read (the item panel picks sub-codes
    // with its own rows).
    SubCodeDialog* SelectSubCodeDialog = nullptr;

    // ---- Texts of this screen
    static constexpr const char* kDraftText = "Draft";
    static constexpr const char* kCompletedText = "Completed";
    static constexpr int kStatusDraft = 1;
    static constexpr int kStatusCompleted = 2;
    static constexpr const char* kSaveDraftQuestion = "Do you want to save report draft before exit?";
    static constexpr const char* kSaveQuestion = "Do you want to save report before exit?";
    static constexpr const char* kReportNotFoundText = "Report not found.";
    static constexpr const char* kNotesTitle = "Add Report Notes: please write a notes.";
    static constexpr const char* kNotesEmptyText = "notes can not be null";
    static constexpr const char* kTimeTitle = "Time of Inspection";
    static constexpr const char* kTitlePrefix = "Inspection Report ";

    // ---- The scene and its modes
    void InitEnd() override;
    void InitEnd1();
    void initdata(const std::string& tmpid);
    // Always false: it asks a question or leaves the scene itself.
    bool beforExit() override;
    void ClearTempData();
    bool isNewInspection() const;
    void inituserinfo();
    void initTractorTableByinspectionid(const std::string& inspectionid);
    void triggerrestore(int excludeInd);
    // The locks of read-only (1) and amend (2) mode over the form as it stands.
    void applyMode1();
    void applyMode2();
    void onExpandToggle(bool isOn);
    void onExpandTralier1Toggle(bool isOn);
    void onExpandTralier2Toggle(bool isOn);

    // ---- The header form
    static platform::ui::DropdownOption* getCurrentDropOption(const platform::ui::Dropdown* dropDown);
    static std::optional<int> getCurrentDropIntKey(const platform::ui::Dropdown* dropDown);
    static std::optional<std::string> getCurrentDropStrKey(const platform::ui::Dropdown* dropDown);
    static std::any getCurrentDropDataKey(const platform::ui::Dropdown* dropDown);
    static std::optional<std::string> getCurrentDropStrValue(const platform::ui::Dropdown* dropDown);
    void InitOper(const std::string& seloper);
    void InitEmployee(const std::string& seloper, const std::string& selemployee);
    void InitDevices(std::optional<int> selvehicleid);
    void InitLocation(const std::optional<std::string>& sellocation);
    void InitAssignInspector(const std::string& selinspector);
    void OnSelectLocation(int val);
    void OnChangeReportType(bool isOn);
    void OnOpenCamera();
    void SetInspectionTimeEnabled(bool enabled);
    void SetTrailer1Enabled(bool enabled);
    void SetTrailer2Enabled(bool enabled);
    // The report notes dialog, its check before it closes, and the notes as shown: the trailing
    // "<br/>" dropped, every other one a line break.
    void onAddNotes();
    bool takeReportNote(const std::string& text);
    static std::string NotesDisplayText(const std::string& notes);
    // A new report's additional-information row (created now by the account, not yet stored).
    static t_report_additional_info NewAdditionalInfo(const std::string& inspectionid, const std::string& account);
    void onTimeInputClick();
    void onTimeDialogResult(const std::string& text);
    void onTimePicked(const std::string& text);
    void onPickerShownOrHidden();
    // The spacer that lets the open calendar fit inside the scrolling form.
    static float PickerSpacerHeight(float containerHeight, float containerY, float contentHeight, float barY,
                                    float barHeight);
    void onCameraImageClick();
    void loadScanPhoto(VeskCallBack::CallBackFunction loaded);
    void onTrailerInputClick(int slot);
    void onTrailerInputEndEdit(int slot);
    void onTrailerFilterCancel(int slot);

    // ---- The form's choices and row-wide actions: the unit choice applies the unit of
    // VehicleNameDrop (+UnitChoice.cpp), the trailer choice fills its slots and opens the filter
    // lists (+Trailers.cpp), Add item opens the add-item dialog (+Pending.cpp), Check all and the
    // defect summary work over the active rows (CheckAllItem.cpp).
    void InitSelectVehicle(int val);
    void OnSelectVehicle(int val);
    void InitLic1(std::optional<int> selid, const std::string& input_lic1 = "");
    void InitLic2(std::optional<int> selid, const std::string& input_lic2 = "");
    void ShowTempLic1(VeskCallBack::CallBackByOneObj callback);
    void ShowTempLic2(VeskCallBack::CallBackByOneObj callback);
    void onAddItem();
    void CheckAllItem();
    // The summary toggles from the active rows' defects: Major for a row with D on and a checked
    // major entry, Minor for any other row with D on, No defects when there is neither.
    void checkDefectAll();
    // The active rows of the four lists, in that order.
    std::vector<InspectionItem*> activeItems() const;

    // ---- The checklist grid's item states
    // The row name's unit part: "1" power unit (and any other index), "2" trailer items of the
    // power unit's table, "2_1" trailer 1, "2_2" trailer 2.
    static std::string getIdExtension(std::optional<int> truckTrailerInd);
    // Whose template a row comes from: a trailer's, when that trailer's template is the row's
    // and the power unit's is another; else the power unit's.
    VehicleType getVehicleType(const inspectionobjectEx2& obj) const;
    // The state of one row for one unit (0, 3, 1 or 2), from the open request of the item (new
    // reports) or the row's stored columns of that unit. The caller sets vehicleType.
    std::shared_ptr<InspectionItemData> addTractorTableTr1(const inspectionobjectEx2& obj,
                                                           const std::vector<std::string>& noteditemsarr,
                                                           const std::vector<request_objectEx>& arropeniteminspobjs,
                                                           std::optional<int> vehicleid, int truckTrailerInd);
    // The notes flag of a row without request or report notes: 1 for a pending new note of the
    // item on that unit, else the stored notes' colour.
    int getitemcolorval(const std::optional<std::string>& inspobjectid, std::optional<int> itemid,
                        std::optional<int> itemtype, std::optional<int> vehicleid) const;

    // ---- The checklist grid's build
    // Rebuilds the rows of every unit for the selected power unit and template; callBack runs
    // when the rows are placed.
    void refreshItemList(VeskCallBack::CallBackFunction callBack, bool isAddItem = false);
    // Builds every item state of the power unit and the set trailers at once, then places the
    // rows over the next frames (one per frame, units 0, 3, 1, 2), orders the tables and lays
    // the form out; callBack runs after that. A later rebuild stops this one's placement: its
    // callBack is then dropped and the spinner its caller raised for it is lowered instead.
    void initTractorTable(std::optional<int> vehicleid, std::optional<int> templateid,
                          VeskCallBack::CallBackFunction callBack, bool isAddItem = false);
    // One unit's placement pass: a row per state, reused by name, else a spare of the unit's
    // old rows renamed, else made from the row template; rows no state needs are deactivated.
    platform::Routine _reloadTractors(std::vector<std::shared_ptr<InspectionItemData>> datas,
                                      VeskCallBack::CallBackFunction callBack, int unit, int generation);
    // The placement chain of one rebuild: the four passes, the table orders, the relayout.
    platform::Routine placeRows(std::vector<std::shared_ptr<InspectionItemData>> tractorStates,
                                std::vector<std::shared_ptr<InspectionItemData>> trailerStates,
                                std::vector<std::shared_ptr<InspectionItemData>> trailer1States,
                                std::vector<std::shared_ptr<InspectionItemData>> trailer2States,
                                VeskCallBack::CallBackFunction callBack, int generation);
    // A unit's row list (0, 3, 1, 2) and its table.
    std::vector<InspectionItem*>& gridRows(int unit);
    platform::Node* gridTable(int unit) const;
    // Each active row of the table whose item id comes next in ids becomes its last child.
    void orderTable(platform::Node* table, const std::vector<std::vector<std::optional<int>>*>& ids) const;
    // The item panel for a row (its D toggle or name), the notes panel (its notes button), and
    // the panel's previous, next and position callbacks, among the active rows of its table.
    void showItemDetail(const std::shared_ptr<InspectionItemData>& data);
    void viewNotes(const std::shared_ptr<InspectionItemData>& data);
    void showPrevItem(const std::shared_ptr<InspectionItemData>& data);
    void showNextItem(const std::shared_ptr<InspectionItemData>& data);
    void updatePrevNext(const std::shared_ptr<InspectionItemData>& data);
    EditorPanels::ShowParams itemDetailParams(const std::shared_ptr<InspectionItemData>& data) const;
    // The C and R toggles of every row bound since the last rebuild (D is above), each once.
    std::vector<platform::ui::Toggle*> _cDefectToggles, _rDefectToggles;
    // The generation of the last rebuild; a placement that belongs to an older one stops.
    int gridGeneration_ = 0;
    // The one connection of a rebuild's row queries (the states built at its start, each row's
    // binding), closed when its placement ends.
    QorSqliteTool::KeptConnection gridConnection_;
    // The pass that is placing rows now: its unit and the rows it has placed so far, so that
    // a rebuild starting meanwhile keeps them in the unit's list (none is lost in the table).
    int placingUnit_ = -1;
    std::vector<InspectionItem*> placingRows_;
    // Ends the placement that runs (its rows kept in its unit's list) and takes a new
    // generation, so the older chain stops at its next step.
    void stopPlacement();
    // Rows deactivated by clearItemList, by unit index (0, 1, 2, 3), for the unit's next pass.
    std::array<std::vector<InspectionItem*>, 4> clearedRows_;
    // Empties the grid: every row deactivated, the row and toggle lists, the item ids and the
    // counters emptied; a placement still running stops.
    void clearItemList();
    // The row template's resource path.
    static constexpr const char* kRowTemplate = "Game2D/Controls/EditReport/InspectionItem";

    // ---- The power unit's choice and odometer fetch
    // InitSelectVehicle and OnSelectVehicle are above. The header fill for the unit in force:
    // a new report's odometer, hours and unit details from the unit's local row, the readings
    // from this visit's fetch when there is one.
    void _applaySelectVehicle(int val);
    // Starts the fetch of the unit's readings (a request of this scene, 15 s) and handles its
    // reply, which is applied to the unit in force when it arrives: that unit is recorded as
    // fetched, the header filled and the templates reloaded.
    void fetchOdometerAndHour();
    void onOdometerReply(const std::string& reply, const std::string& requestId);
    static constexpr const char* kRemoveTrailerFirstText = "Please remove all trailer first.";

    // ---- The template choice
    // Fills TemplateDrop with the unit's templates, selects seltemplateid (the first entry when
    // it is not listed), runs the choice once and then binds it to the dropdown.
    void InitTemplate(std::optional<int> vehicleid, std::optional<int> seltemplateid);
    // The dropdown's current template: pending changes discarded, the Check all button for a
    // new report on a Forced_all_check template, the rows rebuilt 0.1 s later, a new report on
    // a Pre_checked template ticked once they are. A unit without templates clears the grid.
    void onSelectTemplate(int value);
    static constexpr const char* kNoTemplateText = "no template for current vehicle!";

    // ---- The pending-change store
    // The last stored state of each row widget, by the widget's name, in the order the names
    // were first stored; only deleteTempChanges and ClearTempData remove records.
    std::vector<tempObj> _tempObjs;
    // Stores one value under the widget name myid in the record property myname (exact name);
    // a property the record lacks, or a value of another kind, changes nothing.
    void saveChangeForReport(const std::string& myid, const std::string& myname, const std::any& myvalue);
    // The state of one row widget (nothing for none).
    void saveChangeForReportItem(InspectionItem* item);
    // The state of every row widget of the grid.
    void saveChangeForReport();
    // Puts every stored state back into the active row widget of its name and repaints it; the
    // marks stored before the row's last edit stay locked.
    void restoreChangeForReport();
    // Drops the states of trailer 1's (1) or trailer 2's (2) row widgets; other values nothing.
    void deleteTempChanges(int trailerInd);
    // The row widget of an item on a unit (0 power unit, 3 trailer part, 1 and 2 the trailers).
    InspectionItem* getInspectionItem(std::optional<int> truckTrailerInd, std::optional<int> itemid) const;
    // The first open request object of the item (two missing ids are equal), or none.
    static std::optional<request_objectEx> getinspobjectinfo(const std::vector<request_objectEx>& arropeniteminspobjs,
                                                             std::optional<int> itemid);
    // The real sub-codes of a defect text: entries whose id is a number above 0; empty entries
    // and ids that are no number do not count.
    static int hasitemsubcodes(const std::optional<std::string>& mysubcodemm);
    // The notes check of Complete and the amend save: true when a defective active row has
    // neither a stored note, request or report notes, nor a pending note.
    bool hasNoDeftypenotes();
    // "itemid;vehicleid" of each defective active row without stored, request or report notes.
    // A report id that is not a number of 0 or more counts as a new report.
    std::vector<std::string> getSelDefectTypeItemids();
    // Whether the notes hold one of the key's item and vehicle (any note, for a key that is not
    // two parts).
    static bool getitemnotes(const std::vector<inspection_notesEx>& lstobjs, const std::string& tmp_itemid);
    static constexpr const char* kSelectTemplateFirstText = "Please select a template first.";
    // The selection snapshot and the en-route split of the rows: complete members of the editor
    // that no flow of the app calls.
    std::optional<oldsel> _tempOldSelect = oldsel();
    void getoldsel();
    // Puts the snapshot's toggles back without events, leaving trailer 1's (1) or trailer 2's
    // (2) widgets alone.
    void restoreoldsel(int excludeInd);
    // One unit's defect text split by the report's creation time: the main codes, "|", the
    // codes found en route ("nosubcode" for a defective item without sub-codes).
    static std::string checkEnroute(const std::optional<std::string>& mysubcodemm,
                                    const std::optional<DateTime>& create_dt, const std::optional<std::string>& nc);
    // {"enroute":[...],"maintable":[...]}: the rows copied by when their units' defects were found.
    static std::string getEnrouteItems(const inspection_report& reportinfoobj,
                                       const std::vector<inspectionobjectEx2>& itemsinfo);
    static std::string getnscItemCode(const std::string& tmpnsc);
    static std::optional<inspection_object> findInspectionobjectFromArray(const std::vector<inspection_object>& jsarr,
                                                                         std::optional<int> itemid,
                                                                         std::optional<int> templateid);
    int loaditemsubcodes(std::optional<int> itemid, int showType) const;
    void addautonotes(const std::optional<std::string>& tp_inspobjectid, std::optional<int> tp_vehicleid,
                      std::optional<int> tp_itemid, std::optional<int> tp_itemtype, std::optional<int> tp_templateid);
    void SetCheckedD(std::optional<int> truckTrailerInd, std::optional<int> itemid, bool isChecked);
    void SetCheckedC(std::optional<int> truckTrailerInd, std::optional<int> itemid, bool isChecked);
    std::vector<std::optional<int>> getOthertypeitemids() const;
    bool hasNoOthertypenotes() const;
    void checkallnewnotes();
    void setNewItemsEnable();
    static constexpr const char* kAutoNoteText = "Please use the \"Show all notes\" option to review notes on this item.";

    // ---- The trailer choice
    // Trailers in the dropdowns after the recent ones: by name, ignoring case.
    Reverser<trailerEx> _nameAsc{"name", ReverserInfo::Direction::ASC};
    // Value events of Tralier1Drop and Tralier2Drop; the choice is read from the dropdown.
    void onSelectLic1(int value);
    void onSelectLic2(int value);
    void HideTempLic1Arrow();
    void HideTempLic2Arrow();
    // The trailers set on the form (0, 1 or 2), counted from the two dropdowns.
    int getLicCount() const;
    static constexpr const char* kTrailerUsedAsTruckText = "The trailer is used as truck. Please set other trailer.";
    static constexpr const char* kTrailerUsedAsTrailer1Text =
        "The trailer is used as trailer1. Please set other trailer.";
    static constexpr const char* kTrailerUsedAsTrailer2Text =
        "The trailer is used as trailer2. Please set other trailer.";
    static constexpr const char* kTrailer1NotEmptyText =
        "Trailer 1 cannot be set to empty when trailer 2 is already defined.  Please clear trailer 2 before clearing "
        "trailer 1.";
    static constexpr const char* kSetTrailer1FirstText = "Please set trailer 1 first.";
    // {0} the trailer's name, {1} the driver who has it.
    static constexpr const char* kTrailerCheckedOutQuestion =
        "Trailer {0} has already been checked out by {1}.   Are you sure you want to check out this trailer?";
    static constexpr const char* kNoTrailer1Label = "Trailer Name.1";
    static constexpr const char* kNoTrailer2Label = "Trailer Name.2";
    static constexpr const char* kTrailerLabelPrefix = "License ";
    // The trailer choice's steps for one slot (1 or 2).
    void initLic(int slot, std::optional<int> selid);
    void showTempLic(int slot, VeskCallBack::CallBackByOneObj callback);
    void onTempLicChosen(int slot);
    void askOrApplyLic(int slot, std::optional<int> key);
    void restoreLic(int slot);
    void applyLic(int slot, std::optional<int> key);
    void showTrailer(int slot, const trailerEx* trailer);

    // ---- The saves
    // Save draft, Complete, and the amend save of a completed report (mode 2). Each shows its
    // outcome itself and leaves the scene after a save that stored the report.
    void onSave();
    void onSaveDraft();
    void OnSaveComplated();
    // The save of a new report or a draft with that status (1 Draft, 2 Completed); imageName is
    // the scan photo, "" for a checklist report.
    void saveDraft(const std::string& imageName, int status);

    // The decimal fields of the form as one save reads them (an empty field is 0).
    struct SaveNumbers {
        double odometer = 0, hour = 0;
        double hight0 = 0, width0 = 0, hight1 = 0, width1 = 0, hight2 = 0, width2 = 0;
    };
    // The fields read; none, with the label of the first field that holds no number in
    // badField, when one does not.
    std::optional<SaveNumbers> readSaveNumbers(std::string& badField) const;
    // The report record of the form as it stands (inspectionid m_id, status from StatusDrop).
    inspection_report newReportRecord(const SaveNumbers& numbers, const std::string& imageName) const;
    // The item rows of the checklist (_tractorTruckList), then those of getNewInspObjectList1.
    std::vector<inspection_object> getInspectionObject() const;
    // The rows of the added items and of the trailers' extra items, all not yet stored.
    std::vector<inspection_object> getNewInspObjectList1() const;
    // One template row per added item.
    std::vector<template_object> getNewTemplateObjList1() const;
    // A stored copy of every pending new note.
    std::vector<inspection_notes> newNoteRecords() const;
    // The rows that count as done for Complete and the amend save: in the power unit's table
    // (both lists) hidden rows count; in the trailers' tables only shown ones; a shown row
    // counts when checked, defective or allowed to stay unchecked.
    int countCheckedItems() const;
    // The number of rows the completeness rule asks for with trailerCount trailers set.
    int requiredCheckedItems(int trailerCount) const;
    // Whether the additional information (report notes, drivers) differs from its stored row.
    bool additionalInfoChanged() const;
    // The steps of a save after its deferral: the readings and their question, then the
    // location rule and the report save; the PDF question after the synchronisation; the amend
    // save's checks and save.
    struct SaveState {
        SaveNumbers numbers;
        std::string imageName;
        int status = 0;
        bool changeOdometer = false, changeHour = false;
    };
    // The toast after the synchronisation that follows a save, by its result code, and whether
    // it is shown as an error; "0" and "5" (nothing was due) are a success.
    struct SyncOutcome {
        std::string text;
        bool error = false;
    };
    static SyncOutcome syncOutcome(const std::string& code);
    void saveChecked(const std::string& imageName, int status);
    void saveRecords(const SaveState& state);
    void offerPdf(const std::string& reportId);
    void amendChecked();

    static constexpr const char* kNotesMissingText = "Please add notes to all items with a defect.";
    static constexpr const char* kCheckAllText = "Please check all items before completing the report.";
    static constexpr const char* kNoPhotoText = "Please add a photo of the paper report.";
    static constexpr const char* kNumberText = "Please enter a number for {0}.";
    static constexpr const char* kSmallerReadingQuestion =
        "You have input an odometer or hour with value smaller than the previous input.  Are you sure this is correct?";
    static constexpr const char* kLocationBlankText = "Location of inspection cannot be blank";
    static constexpr const char* kSaveFailureText = "Save failure.";
    static constexpr const char* kReportSavedText = "Report saved.";
    static constexpr const char* kReportSavedMajorText =
        "Report saved. This unit has major defects and cannot be checked out.  Please use another unit.";
    static constexpr const char* kNothingChangedText = "No item has been changed.";
    static constexpr const char* kSaveSuccessText = "Save success.";
    static constexpr const char* kPdfQuestion = "Do you want to download a pdf version of the report?";


    static void RegisterComponents();

private:
    QorApi* api() const;
    void bindControls();
    void newReportDefaults();
    bool loadStoredReport();
    void lockUnderContent(int mode);
    void relayoutForm();
    platform::Node* rootNode() const;
    void bindTrailerSlot(int slot);
    void setTrailerSectionLabel(platform::ui::Toggle* toggle, const std::string& text);
    platform::ui::Toggle* trailerToggle(int slot) const;
    VeskInputField* trailerInput(int slot) const;
    VeskDropDown* trailerDrop(int slot) const;
    VeskDropDown* trailerDropTemp(int slot) const;
    bool built_ = false;
};
