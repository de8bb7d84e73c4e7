/*
 * Ties the check-out, trip, message, help and accident components to the template reader in one
 * call, and connects the check-out to the booking panel. That link is a static hook on
 * SceneCheckVehicle, set once here and shared by its instances.
 */
#include "scenes/trip/TripScenes.h"

#include "scenes/trip/AccidentItem.h"
#include "scenes/trip/BookingCell.h"
#include "scenes/trip/BookingControl.h"
#include "scenes/trip/CheckInDialogs.h"
#include "scenes/trip/MenuTripHost.h"
#include "scenes/trip/MessageItem.h"
#include "scenes/trip/SceneCheckVehicle.h"
#include "scenes/trip/HelpItem.h"
#include "scenes/trip/SceneEditTripAccident.h"
#include "scenes/trip/SceneTrip.h"
#include "scenes/trip/SceneTripAccident.h"
#include "scenes/trip/SceneTripHelp.h"
#include "scenes/trip/VehicleItem.h"
#include "platform/Templates.h"

void RegisterTripScenes() {
    VehicleItem::RegisterComponents();
    SceneCheckVehicle::RegisterComponents();
    FixDialog::RegisterComponents();
    CheckInVehiclesDialog::RegisterComponents();
    CheckInVehicleItem::RegisterComponents();
    // Registered directly because TripCompletion has no RegisterComponents of its own; it exposes
    // no template fields.
    platform::registerComponent<TripCompletion>("TripCompletion");
    MenuTripHost::Install();
    BookingCell::RegisterComponents();
    BookingControl::RegisterComponents();
    MessageItem::RegisterComponents();
    SceneTrip::RegisterComponents();
    HelpItem::RegisterComponents();
    SceneTripHelp::RegisterComponents();
    AccidentItem::RegisterComponents();
    SceneTripAccident::RegisterComponents();
    SceneEditTripAccident::RegisterComponents();
    // The check-out's booking button opens the panel its template carries.
    SceneCheckVehicle::OpenBooking = [](SceneCheckVehicle& scene, const v_vehicleinfoEx& unit, std::function<void()> end) {
        // Null covers both a scene without the booking node and a node without the component.
        BookingControl* panel = scene.BookingControl ? scene.BookingControl->getComponent<BookingControl>() : nullptr;
        // The std::any holds a v_vehicleinfoEx although the key reads v_vehicleinfo; an any_cast
        // must name the exact stored type.
        if (panel) panel->Show({{"v_vehicleinfo", std::any(unit)}}, std::move(end));
    };
}
