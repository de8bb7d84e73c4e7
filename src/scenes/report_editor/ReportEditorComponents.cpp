#include "scenes/report_editor/ReportEditorComponents.h"

#include "scenes/report_editor/SceneEditInspectionReport.h"

void RegisterReportEditorComponents() { SceneEditInspectionReport::RegisterComponents(); }
