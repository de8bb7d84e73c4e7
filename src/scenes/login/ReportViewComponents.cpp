#include "scenes/login/ReportViewComponents.h"

#include "scenes/login/DriverItem.h"
#include "scenes/login/RepaireItem.h"
#include "scenes/login/SceneMyReport.h"
#include "scenes/login/TractorItem.h"
#include "scenes/login/TrailerItem.h"

void RegisterReportViewComponents() {
    SceneMyReport::RegisterComponents();
    TractorItem::RegisterComponents();
    TrailerItem::RegisterComponents();
    RepaireItem::RegisterComponents();
    DriverItem::RegisterComponents();
}
