#pragma once
#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/VeskCallBack.h"
#include "data/bookingEx.h"
#include "data/bookingEx1.h"
#include "data/v_vehicleinfo.h"
#include "host/MyScrollRect.h"
#include "host/SubPanel.h"
#include "platform/Routine.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

class DatePicker;

// The bookings of one unit, sliding in over the check-out: the server's list of them (a delete
// button on the account's own, after a question), and a new booking from a start and an end
// date-time. Bookings live on the server only; after every change the check-out downloads its
// booking table again. Main thread only.
class BookingControl : public SubPanel {
public:
    using ShowParams = std::map<std::string, std::any>;

    // ---- Template fields
    platform::Node* SaveNoteBtn = nullptr;
    platform::Node* CancelNoteBtn = nullptr;
    platform::ui::Text* NameText = nullptr;
    platform::ui::Text* StatusText = nullptr;
    platform::ui::InputField* FromDateText = nullptr;
    platform::ui::InputField* EndDateText = nullptr;
    MyScrollRect* TableScroll = nullptr;
    platform::Node* BookingsContainer = nullptr;
    platform::Node* FromTimeInputBar = nullptr;
    DatePicker* FromTimeInputPicker = nullptr;
    platform::ui::LayoutElement* pickerBottomHelper = nullptr;
    platform::Node* EndTimeInputBar = nullptr;
    DatePicker* EndTimeInputPicker = nullptr;

    // ---- State
    VeskCallBack::CallBackFunction _saveEnd;
    ShowParams _showParams;
    v_vehicleinfo _device;
    std::vector<bookingEx> bookingList;
    // The save lock: set by a save, cleared by the server's answer. _clickSpan counts down
    // (seconds, once per fixed step) only as a guard for an answer that never comes.
    bool _isSaving = false;
    float _clickSpan = 2.0f;

    static constexpr const char* kRowName = "BookingCell";
    static constexpr const char* kRowTemplate = "Game2D/Controls/Vehicle/BookingCell";
    // Both fields open this far ahead of now.
    static constexpr int kOpenAheadMinutes = 16;
    // A booking starts at least this far ahead of now.
    static constexpr int kAdvanceMinutes = 15;
    // The guard of the save lock: the add request's own time-out (60 s) and a margin.
    static constexpr float kSaveLockSeconds = 65.0f;
    static constexpr float kFixedStepSeconds = 0.02f;

    // Opens the panel for the unit under "v_vehicleinfo" (a v_vehicleinfo or v_vehicleinfoEx);
    // saveEnd runs after a successful add or delete.
    void Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd);
    void Hide();
    // The show parameter of the key; empty when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;
    void _reloadData(VeskCallBack::CallBackFunction callBack);
    void OnSave();
    // Asks, then deletes an own booking on the server.
    void deleteBooking(const bookingEx& booking);
    // The calendar layout step for one of the two fields.
    void calendarLayout(platform::Node* bar, DatePicker* picker);

    // ---- The rules, apart from the panel
    // A booking date as the fields hold it: exactly "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd HH:mm",
    // whatever the device's locale.
    static std::optional<DateTime> parseBookingTime(const std::string& text);
    // What Save says of the two texts at `now`, in the order of its checks; empty when the
    // booking may be sent.
    static std::string checkBooking(const std::string& from, const std::string& end, const DateTime& now);
    // The spacer's height an open calendar needs below the content, 0 when it fits: content
    // height H, the bar's anchored y B and height Hb, the calendar container's anchored y C and
    // height Hc.
    static float calendarSpacer(float H, float B, float Hb, float C, float Hc);

    static void RegisterComponents();

protected:
    void awake() override;
    void fixedTick() override;

private:
    platform::Routine _reloadList(int generation);
    void closeCalendars();
    void openDateEditor(platform::ui::InputField* field, DatePicker* picker);
    void send(const bookingEx1& booking);
    int generation_ = 0;
};
