// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <Qt>

#include <optional>

class QWidget;
class QWindow;

// What the window manager says about a window, and the few requests made to it directly.
// X11 only: elsewhere (Wayland, offscreen) they answer "nothing known" and do nothing.
namespace desktop {

// The program runs on an X server (xcb), where the rest of these functions work.
bool IsX11();

// The X server is XWayland, inside a Wayland compositor (it names its outputs "XWAYLAND…").
bool IsXWayland();

// The program is a Wayland client (QT_QPA_PLATFORM=wayland): a window can neither place itself
// nor hold the pointer there; the compositor moves it (QWindow::startSystemMove).
bool IsWayland();

// After a minimise that the window manager has undone, Qt leaves the window's WM_HINTS initial
// state at Iconic, so the next map would come up minimised. Resets it to Normal (X11 only).
void ResetInitialStateToNormal(QWindow* window);

// The rectangle the user sees: the window and the frame extents the window manager reports
// (or its frame window, where it reports none). Qt's own idea of it lags behind the window
// manager's moves.
std::optional<QRect> OuterGeometry(QWindow* window);

// The frame extents the window manager has set (_NET_FRAME_EXTENTS); none before it has.
std::optional<QMargins> FrameExtents(QWindow* window);

// The window manager has taken the window on (WM_STATE Normal or Iconic, and in its client
// list), or has let it go again after an unmap. Without X11, managed and withdrawn
// both hold at once: there is nothing to wait for.
bool IsManaged(QWindow* window);
bool IsWithdrawn(QWindow* window);
// WM_STATE Iconic: the window manager has minimised the window.
bool IsIconic(QWindow* window);

// Lets the window manager minimise a window whose Motif hints offer no minimise button, or
// takes that back. mutter refuses to minimise such a window, even when the program asks.
void SetMinimiseAllowed(QWindow* window, bool allowed);

// Asks the window manager to keep the mapped window above the others (_NET_WM_STATE_ABOVE).
void KeepAbove(QWindow* window);

// Hands the window to the window manager's own move, as a press on its title bar would, with
// the left button held since the pointer was at `pressedAt` (Qt's global coordinates): the
// press's spot stays under the pointer. False where no window manager offers the move.
// (Qt's startSystemMove takes the last position it saw instead: a move begun after the
// pointer has travelled would leave the window behind by that much.)
bool StartSystemMove(QWindow* window, QPoint pressedAt);

// Ends the window manager's move begun above, if it is still under way: the window goes back
// where the move began.
void CancelSystemMove(QWindow* window);

// Whether the pointer's button is held down now, in the X server's own view, which is ahead
// of the events Qt has delivered so far. None without X11.
std::optional<bool> ButtonHeld(Qt::MouseButton button);

// A top-level widget as the user sees it, frame included, on any platform.
//
// The window manager's frame: none where it gives no extents; Qt's own idea where there is no
// window manager to ask (offscreen).
QMargins WindowFrame(const QWidget* window);
// The outer rectangle: OuterGeometry, or Qt's own idea of it.
QRect OuterRect(const QWidget* window);
// Puts the outer top-left corner at `topLeft`, by the frame given or else the one seen now.
// Qt places a window by its outer corner from the frame it last heard of, which metacity and
// mutter leave in place when they take the frame away; so the window itself is placed.
void MoveOuterTo(QWidget* window, QPoint topLeft,
                 std::optional<QMargins> knownFrame = std::nullopt);

} // namespace desktop
