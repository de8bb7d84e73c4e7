/*
 * Runs the registration of the report scene and of each row widget included above, so that one
 * call makes them all known to the template reader. A widget added to this view needs its own
 * RegisterComponents call in the list.
 */
#include "scenes/report_view/ReportViewComponents.h"

#include "scenes/report_view/DriverItem.h"
#include "scenes/report_view/EditItemBase.h"
#include "scenes/report_view/EditTractorItem.h"
#include "scenes/report_view/EditTrailerItem.h"
#include "scenes/report_view/NewTractorItem.h"
#include "scenes/report_view/RepaireItem.h"
#include "scenes/report_view/SceneMyReport.h"
#include "scenes/report_view/TractorItem.h"
#include "scenes/report_view/TrailerItem.h"

void RegisterReportViewComponents() {
    SceneMyReport::RegisterComponents();
    TractorItem::RegisterComponents();
    TrailerItem::RegisterComponents();
    RepaireItem::RegisterComponents();
    DriverItem::RegisterComponents();
    EditItemBase::RegisterComponents();
    EditTractorItem::RegisterComponents();
    EditTrailerItem::RegisterComponents();
    NewTractorItem::RegisterComponents();
}
