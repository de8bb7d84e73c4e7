#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/Reverser.h"
#include "data/t_user.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "host/MyScrollRect.h"
#include "host/SceneBase.h"
#include "platform/Routine.h"
#include "platform/Signal.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The check-out: the unit the account has in use, the units it may take (its own, its group's,
// its default and recent ones, or all), sortable by unit and category with the recent units
// first, searchable by name; the status, repair and booking questions, the local check-out,
// the server's notice, then back to the menu with the check-out marker set.
class SceneCheckVehicle : public SceneBase {
public:
    // ---- Template fields
    platform::Node* CheckOutBtn = nullptr;
    platform::Node* CancelBtn = nullptr;
    platform::ui::Toggle* ToggleSelect = nullptr;
    platform::ui::Text* StatusText = nullptr;
    platform::Node* DevicesContainerRtf = nullptr;
    platform::ui::ToggleGroup* VehicleToggleGroup = nullptr;
    platform::ui::InputField* SearchInput = nullptr;
    platform::Node* SearchBtn = nullptr;
    MyScrollRect* TableScroll = nullptr;
    platform::Node* ShowHistoryBtn = nullptr;
    platform::Node* BookingControl = nullptr;
    platform::ui::Toggle* ToggleShowAll = nullptr;
    platform::ui::Text* VehicleNameTh = nullptr;
    platform::ui::Text* CategoryNameTh = nullptr;
    platform::ui::Dropdown* DeviceDropdown = nullptr;
    platform::Node* DeviceDropdownMask = nullptr;

    // ---- State
    std::optional<v_vehicleinfoEx> _selectVehicleInfo;
    std::optional<v_vehicleinfoEx> _selectCheckoutVehicleInfo;
    Reverser<v_vehicleinfoEx> _categoryAsc{"category", ReverserInfo::Direction::ASC};
    Reverser<v_vehicleinfoEx> _categoryDesc{"category", ReverserInfo::Direction::DESC};
    Reverser<v_vehicleinfoEx> _nameAsc{"unitnumber", ReverserInfo::Direction::ASC};
    Reverser<v_vehicleinfoEx> _nameDesc{"unitnumber", ReverserInfo::Direction::DESC};
    // The direction in force per column: none until that column is first sorted.
    const Reverser<v_vehicleinfoEx>* _currentCategorySort = nullptr;
    const Reverser<v_vehicleinfoEx>* _currentnameSort = nullptr;
    std::string sortName;
    std::optional<t_user> _user;
    std::optional<v_vehicleinfo> useVehicle;
    std::vector<v_vehicleinfoEx> devicesList;
    std::vector<v_vehicleinfoEx> allldevicesList;
    std::vector<v_vehicleinfoEx> allCheckoutHistoryList;
    bool _selectDefault = true;
    Reverser<v_vehicleinfoEx> _edit_dtDesc{"edit_dt", ReverserInfo::Direction::DESC};
    std::optional<int> m_vehicleid = -1;
    std::optional<int> default_vehicleid = -1;

    // Opens the booking panel of a unit (its own code installs it); end: after a change.
    static inline std::function<void(SceneCheckVehicle&, const v_vehicleinfoEx&, std::function<void()> end)>
        OpenBooking;

    void InitEnd() override;

    void checkout();
    void _checkout(bool continueFlag);
    void _checkout1(bool continueFlag);
    void _initData();
    void setDefaultVehicle();
    void _initHistoryDevices();
    void _requestData(bool changeSort);
    void _searchData(bool isFromAll);
    void sort(const std::string& sortProperty, bool needRefreshNull, bool changeSort,
              std::function<void()> beforeRefreshiList);
    void refreshDatasWithBooking(bool changeSort);
    // The recent units first (the step after a header tap's sort and the list request's).
    void historyFirst();

    static void RegisterComponents();

protected:
    void start() override;

private:
    platform::Routine _reloadList();
    void applyOwnUnits(bool withHistory);
    void searchFromInput();
    void fillHistoryDropdown();
    void bookingTapped(const v_vehicleinfoEx& unit);
    void checkoutNoticeAnswered(bool sent, const std::any& reply);

    // A check-out write is under way: the button does nothing until it ends.
    bool checkingOut_ = false;
    platform::ScopedConnection showAllChanged_;
    platform::ScopedConnection dropdownChanged_;
};
