#pragma once

class QWindow;

namespace framework {

// After a minimise that the window manager has undone, Qt leaves the window's WM_HINTS initial
// state at Iconic, so the next map would come up minimised. Resets it to Normal (X11 only).
void ResetInitialStateToNormal(QWindow* window);

} // namespace framework
