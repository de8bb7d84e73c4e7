// The power unit's choice and its odometer fetch.
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/VeskDropDown.h"

void SceneEditInspectionReport::InitSelectVehicle(int) { m_vehicleid = getCurrentDropIntKey(VehicleNameDrop); }

void SceneEditInspectionReport::OnSelectVehicle(int val) { InitSelectVehicle(val); }
