#pragma once

// Registers the report list's scene, its rows and the notes-history panel with the template
// reader (after the widgets' types, which their templates use).
void RegisterReportListComponents();
