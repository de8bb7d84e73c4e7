#pragma once

// Gives the scenario runner of `--headless SCRIPT` what only the app knows: its database, its
// toasts and its message boxes.
void RegisterScenarioHooks();
