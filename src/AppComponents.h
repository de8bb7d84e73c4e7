#pragma once
// Every component type of the app, each layer's after those of the layers below it: what the
// program registers at start and the scene tests register the same way.
#include "scenes/login/ReportViewComponents.h"
#include "widgets/WidgetComponents.h"

inline void RegisterAppComponents() {
    RegisterWidgetComponents();
    RegisterReportViewComponents();
}
