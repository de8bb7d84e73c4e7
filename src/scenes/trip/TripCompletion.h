#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/tmpvehiclesum.h"
#include "data/v_vehicleinfo.h"
#include "data/vehicle.h"
#include "host/SceneBase.h"
#include "host/SubPanel.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "scenes/trip/CheckInDialogs.h"

// What differs between the screens that complete a trip: the current unit, who edits, and what
// is refreshed after the synchronisation.
class TripCompletionHost {
public:
    virtual ~TripCompletionHost() = default;
    virtual SceneBase& Scene() = 0;
    virtual std::optional<int> CurrentVehicleId() = 0;
    virtual std::string CurrentVehicleName() = 0;
    virtual std::string EditBy() = 0;
    virtual void Refresh() = 0;
    // Whether an offline attempt forgets the readings of an earlier online one.
    virtual bool ClearsReadingsOffline() { return true; }
    // At the start of every attempt, before the units in use are read.
    virtual void AttemptStarts() {}
    // The attempt found no unit in use.
    virtual void NoUnitFound() {}
    // Whether the synchronisation's end line goes to the log file (else the console only).
    virtual bool LogsSyncEnd() { return true; }
};

// Trip completion: every unit the account has in use is checked in with its odometer and hours
// (the server's readings prefill, the local rows are the baseline), the trailers still attached
// go with them, the units are set checked in, then a full synchronisation runs. Lives on the
// scene that started it: leaving the scene abandons the attempt and lets the spinner go.
class TripCompletion : public platform::Component {
public:
    static constexpr const char* FixDialogPath = "Game2D/Controls/Trip/FixDialog";
    static constexpr const char* CheckInVehiclesDialogPath = "Game2D/Controls/Trip/CheckInVehiclesDialog";
    static constexpr const char* CheckInVehicleItemPath = "Game2D/Controls/Trip/CheckInVehicleItem";

    // The flow of the scene (made on first use) with that host.
    static TripCompletion& On(SceneBase& scene, std::shared_ptr<TripCompletionHost> host);

    std::vector<std::string> _localVehicleIds;
    std::vector<vehicle> _localVehicles;
    int loadedCount = 0;
    static inline std::mutex LockLoad;
    std::optional<double> oldOdometer, oldHour;
    std::vector<std::string> _selectVehicles;
    std::vector<tmpvehiclesum> _selectVehicles_OtherInfo;
    std::vector<tmpvehiclesum> _tmpvehiclesums;
    FixDialog* FixDialogPanel = nullptr;
    CheckInVehiclesDialog* CheckInVehiclesDialogPanel = nullptr;

    // The question "Are you sure to mark trip complete?"; OK starts an attempt.
    void Ask();
    void OnComplated();
    void onFixSave1();
    void onFixOK();
    bool alertodometer(std::optional<double> old, double now) const;
    bool alerthour(std::optional<double> old, double now) const;
    void handleComplete(const std::string& vehicleid, std::vector<tmpvehiclesum> vehiclesumlst, SubPanel* subPanel);

    // The number of the current attempt (replies of an earlier one are dropped).
    int Attempt() const { return attempt_; }

protected:
    void onDestroy() override;

private:
    void replied(int attempt, const std::vector<v_vehicleinfo>& units, const std::string& reply,
                 const std::string& requestId);
    void counted(int attempt, const std::vector<v_vehicleinfo>& units);
    void _applayVehicleList(const std::vector<v_vehicleinfo>& units);
    void callfixdialog();
    platform::Routine _reloadCheckInVehicles();
    void ask(const std::string& question, std::function<void()> ok);
    void askThenSave(bool smaller, bool jump, std::function<void()> save);
    void write(const std::string& vehicleid, const std::vector<tmpvehiclesum>& list, SubPanel* subPanel);
    void syncEnded(const std::string& code, const DateTime& startedAt, SubPanel* subPanel);
    void hold();
    void release();
    void hide(SubPanel* panel);
    FixDialog* fixDialog();
    CheckInVehiclesDialog* checkInDialog();
    vehicle baseline(std::optional<int> vehicleid) const;

    std::shared_ptr<TripCompletionHost> host_;
    int attempt_ = 0;
    int held_ = 0;
};
