/*
 * Registers the report list scene, the history notes panel and their rows by forwarding to each
 * type's own static RegisterComponents.
 */
#include "scenes/login/ReportListComponents.h"

#include "scenes/login/HistoryNoteItem.h"
#include "scenes/login/HistoryNotesControl.h"
#include "scenes/login/ReportItem.h"
#include "scenes/login/SceneInspectionReport.h"

void RegisterReportListComponents() {
    SceneInspectionReport::RegisterComponents();
    ReportItem::RegisterComponents();
    HistoryNotesControl::RegisterComponents();
    HistoryNoteItem::RegisterComponents();
}
