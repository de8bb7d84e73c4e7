/*
 * Registers the checklist row and the editor scene, so that templates can name both.
 */
#include "scenes/report_editor/ReportEditorComponents.h"

#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

void RegisterReportEditorComponents() {
    InspectionItem::RegisterComponents();
    SceneEditInspectionReport::RegisterComponents();
}
