#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/VeskCallBack.h"
#include "data/inspection_report.h"
#include "data/inspectionreportEx.h"
#include "data/t_user.h"
#include "host/MyScrollRect.h"
#include "host/SceneBase.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/report_view/ReportViewMarks.h"

// The completed-report view (scene "SceneMyReport"): one saved inspection report as a
// read-only printed form. The header (company, trip type, time, odometer, hours, location,
// CVIP, the units' plates), the defect marks, the maintenance request numbers, the check-item
// tables of the power unit and the trailers (each a main and an en-route table), the repairs
// with the repairers' signatures, the additional drivers', inspector's, driver's and
// repairs-review signatures, the notes, the photographed paper report of a scan report, and
// the PDF button. Nothing on it is saved: every mark is set without notifying and made
// non-interactive. Opened with "inspectionreportEx" (a report row) or "vehicleid" and
// "inspectionid", and "templateid".
class SceneMyReport : public SceneBase {
public:
    // ---- Template fields
    platform::ui::Text* CompanyName = nullptr;
    platform::ui::Toggle* PreTripToggle = nullptr;
    platform::ui::Toggle* PostTripToggle = nullptr;
    platform::ui::Text* TimeText = nullptr;
    platform::ui::Text* DateText = nullptr;
    platform::ui::Text* Odometertext = nullptr;
    platform::ui::Text* HourText = nullptr;
    platform::ui::Text* LocationText = nullptr;
    platform::ui::Text* CvipText = nullptr;
    platform::ui::Text* CvipDateText = nullptr;
    platform::ui::Text* TralierText = nullptr;
    platform::ui::Text* JurText = nullptr;
    platform::ui::Text* HwText = nullptr;
    platform::ui::Text* Tralier1Text = nullptr;
    platform::ui::Text* Jur1Text = nullptr;
    platform::ui::Text* Hw1Text = nullptr;
    platform::ui::Text* Tralier2Text = nullptr;
    platform::ui::Text* Jur2Text = nullptr;
    platform::ui::Text* Hw2Text = nullptr;
    platform::ui::Text* RequestNum = nullptr;
    platform::ui::Toggle* DefectToggle = nullptr;
    platform::ui::Toggle* MinorToggle = nullptr;
    platform::ui::Toggle* MajorToggle = nullptr;
    platform::ui::Text* DriverNameText = nullptr;
    platform::ui::Image* InspectorSignImage = nullptr;
    platform::ui::Image* DriverSignImage = nullptr;
    platform::ui::Image* DriverFMCSignImage = nullptr;
    platform::ui::Text* DriverFMCDateText = nullptr;
    platform::Node* CheckItems_Tractor = nullptr;
    platform::Node* CheckItems_Tractor_Enroute = nullptr;
    MyScrollRect* CheckItems_Trailer = nullptr;
    MyScrollRect* CheckItems_Trailer_Enroute = nullptr;
    platform::Node* TrailerTable = nullptr;
    platform::Node* TrailerEnrouteTable = nullptr;
    platform::ui::Toggle* RepairCorrectedToggle = nullptr;
    platform::ui::Toggle* RepairNoNeedCorrectedToggle = nullptr;
    platform::Node* RepairesContainer = nullptr;
    platform::Node* AdditionalDriversTf = nullptr;
    platform::Node* NotesBar = nullptr;
    platform::ui::Text* NotesText = nullptr;
    platform::Node* PDFBtn = nullptr;
    std::vector<platform::Node*> ScanHideItems;
    platform::ui::Image* CameraImage = nullptr;

    // ---- State
    std::string m_inspectionid;
    std::optional<int> _templateid;
    std::optional<inspectionreportEx> _reportEx;
    std::optional<int> m_vehicleid;
    std::optional<DateTime> m_inspection_time;
    std::string m_inspector_account;
    std::string m_inspector_name;
    std::string m_inspector_sign;
    std::string m_driver_account;
    std::string m_driver_sign;
    int m_liccount = 0;
    std::vector<RepaireInfo> _repaireInfos;

    // Where the row templates live.
    static constexpr const char* kRowFolder = "Game2D/Controls/MyReport/";
    static constexpr const char* kDriverRowIdentifier = "additionalDriverItem";

    void InitEnd() override;
    // Loads the report and fills the form; the rows follow one per frame.
    void initData();
    // Fills the header from the report row; a scan report shows its photographed form instead
    // of the unit rows, the figures and the corrected mark.
    void setreportinfo(const inspection_report& reportinfo, const std::string& inspector_name,
                       const std::string& inspector_sign, const std::string& driver_sign,
                       const std::optional<DateTime>& inspection_time);
    // Shows or hides one unit's header row: 1 trailer 1, 2 trailer 2, anything else the power unit.
    void showOrHide(int type, bool show);
    // The no-defect, minor and major marks from the item rows.
    void checkDefectAll(const std::vector<inspectionobjectEx2>& allobj);

    platform::Routine _reloadAdditionalDrivers(std::vector<t_user> users, VeskCallBack::CallBackFunction callback);
    platform::Routine _reloadTractors(std::vector<inspectionObjectItemData> rows,
                                      VeskCallBack::CallBackFunction callback, bool isEnroute);
    platform::Routine _reloadTrailers(std::vector<inspectionObjectItemData> rows,
                                      VeskCallBack::CallBackFunction callback, bool isEnroute);
    platform::Routine _reloadRepaires(std::vector<RepaireInfo> infos, VeskCallBack::CallBackFunction callback);

    static void RegisterComponents();

protected:
    void start() override;

private:
    void readParameters();
    void showTrailerColumns(bool trailer1, bool trailer2);
    void runRowChain(std::vector<t_user> drivers, std::vector<inspectionobjectEx2> items);

    bool initEnded_ = false;
    bool initDataWaiting_ = false;
    // The rows of the one load, handed from initData to the row chain.
    std::vector<inspectionObjectItemData> tractorRows_, trailerRows_, tractorEnrouteRows_, trailerEnrouteRows_;
};
