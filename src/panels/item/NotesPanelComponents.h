#pragma once

// Registers the item notes panel, the help notes dialog and the add-item dialog with their
// rows (after the report editor's types, which they build on).
void RegisterNotesPanelComponents();
