#pragma once

// Registers the sign-in screen and the main menu with the template reader.
void RegisterLoginScenes();
