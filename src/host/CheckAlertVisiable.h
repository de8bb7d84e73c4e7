#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

// A dialog that can tell whether it is showing.
class IAlertView {
public:
    virtual ~IAlertView() = default;
    virtual bool IsAlert() = 0;
};

// The host's list of open dialogs. Nothing in the app fills it or asks it yet; dialogs only take
// themselves off it when they are destroyed. It lives with the host, which holds it; the dialogs
// (widgets/AlertView.h) know it only as this list.
class CheckAlertVisiable : public platform::Component {
public:
    std::vector<IAlertView*> AlertList;

    bool IsAlerting() const { return isAlerting_; }
    // Appends the dialog unless it is null or listed already.
    void Add(IAlertView* alertView);
    // Removes the dialog when it is listed.
    void Remove(IAlertView* alertView);
    // IsAlerting becomes whether any listed dialog shows, asking from the last entry back and
    // stopping at the first that does; null entries are dropped on the way.
    void CheckAlert();

    // Every live list (the host has the one there is), so a dialog can leave it without knowing
    // the host.
    static const std::vector<platform::Weak<CheckAlertVisiable>>& Live();

protected:
    void awake() override;
    void onDestroy() override;

private:
    bool isAlerting_ = false;
};
