#include "scenes/trip/TripScenes.h"

#include "scenes/trip/SceneCheckVehicle.h"
#include "scenes/trip/VehicleItem.h"

void RegisterTripScenes() {
    VehicleItem::RegisterComponents();
    SceneCheckVehicle::RegisterComponents();
}
