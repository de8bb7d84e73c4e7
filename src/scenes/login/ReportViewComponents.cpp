/*
 * Registers the report view scene and its rows for units, repairs, drivers and unit editing by
 * calling each type's own static RegisterComponents. A caller needs this one function and none of
 * the row headers.
 */
#include "scenes/login/ReportViewComponents.h"

#include "scenes/login/DriverItem.h"
#include "scenes/login/EditItemBase.h"
#include "scenes/login/EditTractorItem.h"
#include "scenes/login/EditTrailerItem.h"
#include "scenes/login/NewTractorItem.h"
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
    EditItemBase::RegisterComponents();
    EditTractorItem::RegisterComponents();
    EditTrailerItem::RegisterComponents();
    NewTractorItem::RegisterComponents();
}
