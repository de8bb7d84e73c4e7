/*
 * Asks the host whether the dialog shows, and on destruction leaves each live list.
 */
#include "widgets/AlertView.h"

#include "host/UiTool.h"

bool AlertView::IsAlert() { return UiTool::IsVisiable(&node()); }

void AlertView::onDestroy() {
    for (const auto& list : CheckAlertVisiable::Live())
        if (CheckAlertVisiable* l = list.get()) l->Remove(this);
}
