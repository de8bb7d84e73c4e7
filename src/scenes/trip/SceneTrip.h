#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/t_message.h"
#include "data/v_vehicleinfo.h"
#include "host/MyScrollRect.h"
#include "host/SceneBase.h"
#include "platform/Routine.h"
#include "platform/Signal.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

// The driver's hub during a trip: the unit in use (a dropdown when there are several), today's
// unread messages with "Clear", and the trip's actions: complete the trip, its help notes, a
// deficiency report, accidents, the last completed report, the safety-incident page and the
// two schedule documents. Online it first brings the vehicle and message tables up to date.
class SceneTrip : public SceneBase {
public:
    // ---- Template fields
    platform::Node* CompleteBtn = nullptr;
    platform::Node* HelpBtn = nullptr;
    platform::Node* DeficiencyBtn = nullptr;
    platform::Node* AccidentBtn = nullptr;
    platform::Node* SafetyIncidentBtn = nullptr;
    platform::Node* MyInspectionReportBtn = nullptr;
    platform::ui::Text* Schedule1Btn = nullptr;
    platform::ui::Text* Schedule2Btn = nullptr;
    platform::ui::Dropdown* DeviceDropdown = nullptr;
    platform::Node* DevicePanel = nullptr;
    platform::ui::Text* UserStatus = nullptr;
    MyScrollRect* MessageScroll = nullptr;
    std::vector<platform::Node*> CommonBtns;

    // ---- State
    std::optional<int> m_vehicleid;
    std::string m_vehicleName;
    std::string m_inspectionid;
    std::optional<int> m_templateid;
    std::string m_driver;
    std::string m_edit_by;

    static constexpr const char* kMessageRow = "MessageItem";
    static constexpr const char* kMessageTemplate = "Game2D/Controls/Trip/MessageItem";
    static constexpr const char* kSchedule = "Standard_13_Schedule{0}_March_2009.pdf";

    void InitEnd() override;

    // The server refresh of the start step (offline: the local lists only).
    void refresh();
    void _requestData();
    void onVehicleChange(int val);
    // Runs callback when a unit is chosen, else "No unit in use.".
    void checkUnitInUse(const std::function<void()>& callback);
    // Keeps every button of CommonBtns enabled: each unit-bound action checks for a unit itself.
    void setButtonState(bool enable);
    void initMessage();
    void onReadMsg(const std::string& qorguid);
    void openPDF(int type);
    void openSafetyPage();

    // ---- The rules, apart from the screen
    // The units for the dropdown: the power units first, then the trailers and attachments
    // (a category holding "trailer" or "attachments" in any letter case), each in the given order.
    static std::vector<v_vehicleinfo> DropdownOrder(const std::vector<v_vehicleinfo>& units);
    // Whether the address may go to the page viewer: http or https.
    static bool IsWebPage(const std::string& address);
    // The navigation parameters of each button (the scene it opens and what it hands over).
    struct Navigation {
        std::string scene;
        SceneData::Params params;
    };
    Navigation HelpNavigation() const;
    Navigation DeficiencyNavigation() const;
    Navigation AccidentNavigation() const;
    Navigation MyReportNavigation() const;
    bool HasReport() const { return !m_inspectionid.empty() && m_inspectionid != "-1"; }

    static void RegisterComponents();

protected:
    void start() override;

private:
    platform::Routine _reloadMessage(std::vector<t_message> msgs, int generation);
    void fitMessages();
    void go(const Navigation& navigation);
    void completeTrip();
    // The spinner count _requestData took for onVehicleChange to release.
    bool requestHeld_ = false;
    int messageGeneration_ = 0;
    platform::ScopedConnection dropdownChanged_;
};
