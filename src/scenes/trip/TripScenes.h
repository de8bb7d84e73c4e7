#pragma once

// Registers the check-out and the trip screens' components with the template reader.
void RegisterTripScenes();
