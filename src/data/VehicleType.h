#pragma once

// Which unit the template of a checklist row belongs to in the report editor.
enum class VehicleType : int { TRUCK = 0, TRAILER1 = 1, TRAILER2 = 2 };
