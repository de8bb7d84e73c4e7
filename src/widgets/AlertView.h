#pragma once
#include "host/CheckAlertVisiable.h"
#include "platform/Component.h"

// The base of the shared dialogs (message box, text and date editors, loading views). When it is
// destroyed it leaves the host's list of open dialogs.
class AlertView : public platform::Component, public IAlertView {
public:
    // Active in the hierarchy with no zero axis in its scale: a dialog hidden by scaling it to
    // zero counts as not showing.
    bool IsAlert() override;

protected:
    void onDestroy() override;
};
