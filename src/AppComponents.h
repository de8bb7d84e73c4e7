#pragma once
// Every component type of the app, each layer's after those of the layers below it: what the
// program registers at start and the scene tests register the same way.
#include "panels/item/ItemPanelComponents.h"
#include "panels/item/NotesPanelComponents.h"
#include "scenes/login/LoginScenes.h"
#include "scenes/report_list/ReportListComponents.h"
#include "scenes/report_view/ReportViewComponents.h"
#include "scenes/settings/SettingsComponents.h"
#include "scenes/report_editor/ReportEditorComponents.h"
#include "scenes/trip/TripScenes.h"
#include "widgets/WidgetComponents.h"

inline void RegisterAppComponents() {
    RegisterWidgetComponents();
    RegisterLoginScenes();
    RegisterSettingsComponents();
    RegisterReportListComponents();
    RegisterReportViewComponents();
    RegisterReportEditorComponents();
    RegisterItemPanelComponents();
    RegisterNotesPanelComponents();
    RegisterTripScenes();
}
