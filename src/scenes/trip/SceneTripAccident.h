#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/driver_accident.h"
#include "host/SceneBase.h"
#include "platform/Routine.h"

// The accidents recorded for the unit in use, newest first, with New, Edit and Delete. A
// delete asks first and marks the stored row deleted, so the next synchronisation carries it.
class SceneTripAccident : public SceneBase {
public:
    // ---- Template fields
    platform::Node* NewAccidentBtn = nullptr;

    // ---- State
    std::string m_driver;
    std::string m_edit_by;
    std::optional<int> m_vehicleid;
    std::vector<driver_accident> accidentList;

    static constexpr const char* kRowName = "AccidentItem";
    static constexpr const char* kRowTemplate = "Game2D/Controls/TripAccident/AccidentItem";

    void InitEnd() override;
    void loadList();
    void editAccident(const driver_accident& accident);
    // Asks, then marks the accident deleted and reads the list again.
    void deleteAccident(const driver_accident& accident);
    // Marks the stored accident with that qorguid deleted: delete_dt and the edit stamps now,
    // changed for upload (local_status 2; one still waiting to go up as new stays new). False
    // when the statement failed or the accident has no qorguid.
    static bool SoftDeleteAccident(const driver_accident& accident, const std::string& edit_by);

    static void RegisterComponents();

protected:
    void start() override;

private:
    platform::Routine buildList(int generation);
    int generation_ = 0;
};
