/*
 * Keeps the cursor in one shared record, so currentCursor() answers with or without an applier,
 * and hands each new state to the applier if one is set.
 */
#include "platform/SystemCursor.h"

#include "platform/MainThread.h"

namespace platform {

namespace {

struct CursorService {
    CursorState state;
    int changes = 0;
    CursorApplier applier;
};

CursorService& service() {
    static CursorService s;
    return s;
}

}  // namespace

void setCursor(std::shared_ptr<ui::Sprite> picture, Vec2 hotSpot, CursorMode mode) {
    VI_ASSERT_MAIN_THREAD();
    auto& s = service();
    s.state = {std::move(picture), hotSpot, mode};
    ++s.changes;
    if (s.applier) s.applier(s.state);
}

const CursorState& currentCursor() { return service().state; }

int cursorChanges() { return service().changes; }

void resetCursor() {
    auto& s = service();
    s.state = {};
    s.changes = 0;
    if (s.applier) s.applier(s.state);
}

// The current state is not replayed: a new applier is first called by the next setCursor() or
// resetCursor().
void setCursorApplier(CursorApplier applier) { service().applier = std::move(applier); }

}  // namespace platform
