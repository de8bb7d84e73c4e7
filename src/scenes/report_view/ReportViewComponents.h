#pragma once

// Registers the completed-report view's scene and its row widgets with the template reader
// (after the widgets' types, which their templates use).
void RegisterReportViewComponents();
