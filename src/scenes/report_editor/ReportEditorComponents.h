#pragma once

// Registers the report editor's scene with the template reader (after the widgets' types,
// which its template uses).
void RegisterReportEditorComponents();
