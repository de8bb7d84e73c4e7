#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/inspectionreportEx2.h"
#include "data/t_user.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "host/SceneBase.h"
#include "operations/QorSqliteTool+Queries.h"
#include "platform/Routine.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"

class HistoryNotesControl;
class VeskDropDown;
class VeskInputField;
class QorApi;

// The report list of one unit: the unit dropdown (the user's units in use first, then the
// user's group by unit number; a search and a show-all toggle widen or narrow it), the unit's
// reports edited in the last 14 days with what each allows (view, PDF, read-only form, edit or
// delete a draft, confirm repairs), New report, the offer to join the newest completed report
// of a unit checked out to the user as an additional driver, and the unit's notes history.
// Main thread only.
class SceneInspectionReport : public SceneBase {
public:
    // ---- Template fields
    platform::Node* NewReportBtn = nullptr;
    platform::Node* VehicleSearchBtn = nullptr;
    platform::Node* AdditionalDriverBtn = nullptr;
    platform::Node* NotesHistoryBtn = nullptr;
    platform::Node* NotesHistoryBtn1 = nullptr;
    VeskDropDown* DeviceDropdown = nullptr;
    platform::ui::Dropdown* DateDropdown = nullptr;
    VeskInputField* VehicleNameInput = nullptr;
    platform::ui::Toggle* ToggleShowAll = nullptr;
    platform::Node* AddBar = nullptr;
    ::HistoryNotesControl* HistoryNotesControl = nullptr;

    std::optional<t_user> _user;
    std::optional<int> m_vehicleid;
    std::vector<inspectionreportEx2> reportList;
    bool _hasInitCheckout = false;
    std::string m_inspectionid;
    std::optional<int> m_templateid = -1;

    // The key of the one option of an empty unit list.
    static constexpr int kNoUnitKey = -1000;
    // The list's period: whatever _requestData is given and the period dropdown shows, the
    // list covers the last 14 days.
    static inline const std::string kListPeriod = std::to_string(QorSqliteTool::TimeFilter::kLastFourteenDays);
    static constexpr const char* kRowPath = "Game2D/Controls/Report/ReportItem";
    static constexpr const char* kRowIdentifier = "cellReportItem";
    static constexpr const char* kNoUnitSelectText = "No unit select!";
    static constexpr const char* kOutOfServiceText =
        "This unit is out of service.  New inspection cannot be performed.";
    static constexpr const char* kDeleteFailedText = "Delete failture.";
    static constexpr const char* kDeleteSuccessText = "Delete success.";
    static constexpr const char* kConfirmQuestion = "Are you sure that all repairs are completed?";
    static constexpr const char* kConfirmFailedText = "Confirm failed!";
    static constexpr const char* kConfirmSuccessText = "Confirm Success!";
    static constexpr const char* kConfirmSyncFailedText = "Confirm Success,Synchronization failed";

    void InitEnd() override;

    void initDevices(const std::optional<std::string>& filterName);
    void initcurcheckout();
    // Selects the unit's option when the list has it (without the change handler).
    void selectUnit(const std::optional<int>& vehicleid);
    void _requestData(std::optional<int> unitId, const std::string& period);
    platform::Routine _reloadList(int generation);
    void _confimReportRepair(const inspectionreportEx2& report);

    // The unit dropdown's entries, in order: the candidates in use by the account first (in
    // candidate order), then the rest by unit number. With an empty filter, show-all off and a
    // known user, only units in use by the account or of the user's group remain; a group that
    // is empty or not a whole number matches no unit. A non-empty filter keeps the units whose
    // name contains it, ignoring case.
    static std::vector<v_vehicleinfoEx> UnitOptions(const std::vector<v_vehicleinfo>& inUse,
                                                    const std::vector<v_vehicleinfoEx>& candidates,
                                                    const std::string& filter, bool showAll,
                                                    const std::optional<t_user>& user, const std::string& account);

    // The current load: every _requestData takes a new one, and a row build of an older one
    // stops at its next step.
    int loadGeneration() const { return loadGeneration_; }

    static void RegisterComponents();

private:
    void firstLoad();
    void newReport();
    void joinAsAdditionalDriver();
    void openNotesHistory();
    void searchUnits();
    void showAllChanged();
    void dateChanged();
    void workOutOffer(const std::string& account);
    std::string dateValue() const;
    std::string selectedUnitText() const;
    QorApi* api() const;

    void viewReport(const inspectionreportEx2& report);
    void openForm(const inspectionreportEx2& report);
    void editReport(const inspectionreportEx2& report);
    void deleteReport(const inspectionreportEx2& report);
    void confirmReport(const inspectionreportEx2& report);

    int loadGeneration_ = 0;
};
