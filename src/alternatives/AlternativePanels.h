#pragma once

// Registers the spare panels' component types with the template reader (the three spare camera
// panels, the sub-code picker and its row, the second item-defect panel), after those of the
// layers below. Nothing in the app uses them, so only the places that show them call this.
// Calling again changes nothing.
void RegisterAlternativePanels();
