/*
 * Tracks the live list components in one static register and works out whether a listed dialog is
 * showing. A component enters the register in awake and leaves it in onDestroy, which lets dialogs
 * reach it through Live. The dialog pointers are not owned, so a dialog has to be removed before
 * it dies.
 */
#include "host/CheckAlertVisiable.h"

#include <algorithm>

namespace {
std::vector<platform::Weak<CheckAlertVisiable>>& liveLists() {
    static std::vector<platform::Weak<CheckAlertVisiable>> lists;
    return lists;
}
}  // namespace

// Purges dead entries first, so callers see live ones at the moment of the call; the reference
// shows later changes too.
const std::vector<platform::Weak<CheckAlertVisiable>>& CheckAlertVisiable::Live() {
    std::erase_if(liveLists(), [](const platform::Weak<CheckAlertVisiable>& l) { return !l; });
    return liveLists();
}

void CheckAlertVisiable::awake() { liveLists().emplace_back(this); }

void CheckAlertVisiable::onDestroy() {
    std::erase_if(liveLists(), [this](const platform::Weak<CheckAlertVisiable>& l) { return !l || l.get() == this; });
}

void CheckAlertVisiable::Add(IAlertView* alertView) {
    if (!alertView || std::find(AlertList.begin(), AlertList.end(), alertView) != AlertList.end()) return;
    AlertList.push_back(alertView);
}

void CheckAlertVisiable::Remove(IAlertView* alertView) {
    if (!alertView) return;
    std::erase(AlertList, alertView);
}

void CheckAlertVisiable::CheckAlert() {
    isAlerting_ = false;
    // Counting down keeps the indexes valid, as an erase shifts just the entries already visited.
    // With size 3, i takes 2, 1, 0.
    for (std::size_t i = AlertList.size(); i-- > 0;) {
        if (!AlertList[i]) {
            AlertList.erase(AlertList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Once one dialog shows, no other is asked, but the loop goes on to drop nulls: for [null,
        // showing], index 1 sets the flag and index 0 is erased.
        if (!isAlerting_) isAlerting_ = AlertList[i]->IsAlert();
    }
}
