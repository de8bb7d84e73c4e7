#pragma once

// Shows the system-cursor service's state (platform/SystemCursor.h) as the window's cursor: a
// picture becomes an SDL colour cursor with its hot spot, no picture the default cursor. The
// window installs it when it opens and removes it when it closes.
namespace platform::render {

void installWindowCursor();
void removeWindowCursor();

}  // namespace platform::render
