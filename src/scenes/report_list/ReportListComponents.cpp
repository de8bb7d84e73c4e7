/*
 * Chains the registration functions of the report list's scene, its rows and the notes panel, so
 * that one call covers the four types.
 */
#include "scenes/report_list/ReportListComponents.h"

#include "scenes/report_list/HistoryNoteItem.h"
#include "scenes/report_list/HistoryNotesControl.h"
#include "scenes/report_list/ReportItem.h"
#include "scenes/report_list/SceneInspectionReport.h"

void RegisterReportListComponents() {
    SceneInspectionReport::RegisterComponents();
    ReportItem::RegisterComponents();
    HistoryNotesControl::RegisterComponents();
    HistoryNoteItem::RegisterComponents();
}
