#include "scenes/trip/TripScenes.h"

#include "scenes/trip/CheckInDialogs.h"
#include "scenes/trip/MenuTripHost.h"
#include "scenes/trip/SceneCheckVehicle.h"
#include "scenes/trip/VehicleItem.h"
#include "platform/Templates.h"

void RegisterTripScenes() {
    VehicleItem::RegisterComponents();
    SceneCheckVehicle::RegisterComponents();
    FixDialog::RegisterComponents();
    CheckInVehiclesDialog::RegisterComponents();
    CheckInVehicleItem::RegisterComponents();
    platform::registerComponent<TripCompletion>("TripCompletion");
    MenuTripHost::Install();
}
