#pragma once

// Registers the panels over the report editor with the template reader (after the editor's
// own types).
void RegisterItemPanelComponents();
