#pragma once

// Registers the user settings' component types (the settings panel, the signature pad and its
// drawing surface, the password panel) with the template reader.
void RegisterSettingsComponents();
