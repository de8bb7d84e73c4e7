#pragma once
#include <functional>
#include <memory>

#include "platform/Node.h"
#include "platform/ui/Texture.h"

// The system's pointer cursor: a picture with its hot spot, or the default cursor. Headless
// the state is only recorded; a window installs an applier that shows it (an SDL colour
// cursor, platform/render/WindowCursor.h). Main thread only.
namespace platform {

enum class CursorMode {
    Auto,            // the system draws it where it can
    ForceSoftware,   // drawn by the app
};

struct CursorState {
    std::shared_ptr<ui::Sprite> picture;  // null: the default cursor
    Vec2 hotSpot;                         // pixels from the picture's top-left corner
    CursorMode mode = CursorMode::Auto;
};

// Sets the cursor; a null picture (or one without pixels) is the default cursor.
void setCursor(std::shared_ptr<ui::Sprite> picture, Vec2 hotSpot, CursorMode mode = CursorMode::Auto);
const CursorState& currentCursor();
// How many times setCursor ran since the last reset; for tests.
int cursorChanges();
// Back to the default cursor with the count at 0 (tests); the applier stays.
void resetCursor();

using CursorApplier = std::function<void(const CursorState&)>;
// Shows every later cursor change; an empty applier only records.
void setCursorApplier(CursorApplier applier);

}  // namespace platform
