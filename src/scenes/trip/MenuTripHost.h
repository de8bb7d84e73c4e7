#pragma once
#include <memory>

#include "scenes/login/SceneIndex.h"
#include "scenes/trip/TripCompletion.h"

// The main menu as the host of the trip completion: its current unit is the first unit in use
// its unit check found, the account edits, and its unit check runs again afterwards (the
// Complete-trip button hides when no unit is left in use).
class MenuTripHost : public TripCompletionHost {
public:
    explicit MenuTripHost(SceneIndex& menu) : menu_(&menu) {}
    SceneBase& Scene() override { return *menu_; }
    std::optional<int> CurrentVehicleId() override { return menu_->m_vehicleid; }
    std::string CurrentVehicleName() override { return menu_->m_vehicleName; }
    std::string EditBy() override { return menu_->Account().value_or(""); }
    void Refresh() override { menu_->checkUnitInUse(); }

    // Installs the menu's Complete-trip button: the question, then the completion.
    static void Install() {
        SceneIndex::CompleteTrip = [](SceneIndex& menu) {
            TripCompletion::On(menu, std::make_shared<MenuTripHost>(menu)).Ask();
        };
    }

private:
    SceneIndex* menu_;
};
