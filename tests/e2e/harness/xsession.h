// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "process.h"

#include <QImage>
#include <QRect>

#include <array>
#include <optional>
#include <string>
#include <vector>

// Xlib's names (Window, None, Bool, Status...) clash with Qt's and GoogleTest's, so they stay
// in xsession.cpp; here a window is its X id.
struct _XDisplay;

namespace e2e {

using WindowId = unsigned long;

struct MotifHints {
    unsigned long flags = 0;
    unsigned long functions = 0;
    unsigned long decorations = 0;
    bool decorationsGiven() const { return (flags & 2) != 0; }
};

// Our own connection to the test's X server ($DISPLAY): finds windows, reads what the window
// manager and the program say about them, takes screenshots, reads the primary selection. In a
// nested Wayland session the screenshots come from the display the compositor's window is on,
// where the Wayland clients show too.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    QSize screenSize() const;

    // The windows the window manager manages (_NET_CLIENT_LIST) that belong to the process,
    // or with kAnyProcess to any (a program may not say its process: xev).
    static constexpr int kAnyProcess = -1;
    std::vector<WindowId> clientWindows(int pid);
    // The first managed, viewable window of any process with this title.
    std::optional<WindowId> findAnyWindow(const std::string& title);
    // The first managed, viewable window of the process whose title is exactly `title`.
    std::optional<WindowId> findWindow(int pid, const std::string& title);
    std::optional<WindowId> waitForWindow(int pid, const std::string& title,
                                          Millis timeout = 10000ms);

    std::string title(WindowId w);
    // WM_CLASS: instance name, class name.
    std::pair<std::string, std::string> wmClass(WindowId w);
    std::optional<int> pid(WindowId w);
    bool exists(WindowId w);
    bool viewable(WindowId w);

    // Position and size of the window itself in root coordinates.
    QRect geometry(WindowId w);
    // What the user sees, in root coordinates: the window and the frame extents the window
    // manager gives its frame window (_NET_FRAME_EXTENTS), or else the top-level ancestor
    // (the window manager's frame, if any), border included.
    QRect outerGeometry(WindowId w);
    // The window manager has put the window in a frame window of its own (metacity and mutter
    // put an undecorated window in none, and leave its _NET_FRAME_EXTENTS as they were).
    bool hasFrameWindow(WindowId w);

    std::vector<std::string> netWmState(WindowId w);
    // What the window manager lets the user do with the window (_NET_WM_ALLOWED_ACTIONS).
    std::vector<std::string> allowedActions(WindowId w);
    // The smallest and largest size the program allows (WM_NORMAL_HINTS), if it gives both.
    std::optional<std::pair<QSize, QSize>> sizeLimits(WindowId w);
    std::optional<std::array<long, 4>> frameExtents(WindowId w); // left, right, top, bottom
    std::optional<MotifHints> motifHints(WindowId w);

    // The window with the keyboard focus, or the top-level window holding it.
    bool hasFocus(WindowId topLevel);
    // Makes a group of the keymap (a layout of several, counted from 0) the active one; false
    // if the server did not.
    bool lockKeyboardGroup(int group);

    // Pixels of the screen in root coordinates, as RGB32.
    QImage grab(const QRect& area);

    // The text of the PRIMARY selection, if someone owns it.
    std::optional<std::string> primarySelection(Millis timeout = 2000ms);

    // WM_STATE as the window manager sets it: 1 normal, 3 iconic; none once withdrawn.
    std::optional<long> wmState(WindowId w);
    // The cursor the server shows, as its serial: each cursor a client makes has one of its
    // own, named or not (Qt 6.8's and KWin's have no name).
    unsigned long cursorSerial();
    // Where the server last saw the pointer, in root coordinates.
    QPoint pointer();
    // True while some client holds the pointer (a menu just closed may still hold it for a
    // moment, and a press then goes to that client instead of where the pointer is).
    bool pointerGrabbed();
    // The process's icon as the XEmbed tray host (trayer's "panel") holds it.
    std::optional<WindowId> trayIcon(int pid);
    // A menu of the process open on the screen: a viewable override-redirect window that is
    // no tooltip.
    std::optional<WindowId> openMenu(int pid);
    // The program's top-level windows as X sees them, for a failure's message: id, map state,
    // override-redirect, geometry and window types.
    std::string describeTopLevels(int pid);
    // A menu on the screen that belongs to no window of the process: a desktop shell's menu,
    // a viewable override-redirect window typed as a pop-up or drop-down menu.
    std::optional<WindowId> foreignMenu(int pid);
    // The part of the screen that the desktop's panels leave to windows (_NET_WORKAREA).
    std::optional<QRect> workArea();
    // The window the window manager says is active (_NET_ACTIVE_WINDOW), if any.
    std::optional<WindowId> activeWindow();
    // Waits until the window manager has handled what reached the X server before this call:
    // it answers a request for the frame extents of a window of ours, which it handles in turn
    // (_NET_REQUEST_FRAME_EXTENTS). False if it never answers: openbox does, KWin 5.27 not.
    bool windowManagerRoundTrip();

private:
    std::vector<WindowId> children(WindowId w);
    std::vector<std::string> atomNames(WindowId w, const char* property);
    unsigned long atom(const char* name);
    std::optional<std::vector<unsigned long>> cardinals(WindowId w, const char* property,
                                                        unsigned long type);
    std::string stringProperty(WindowId w, const char* property, unsigned long type);
    WindowId topLevel(WindowId w);

    _XDisplay* m_display = nullptr;
    _XDisplay* m_screen = nullptr; // where the screen is grabbed
    WindowId m_root = 0;
    WindowId m_selectionWindow = 0;
};

// The compositor of the nested Wayland session the tests run in (scripts/e2e-env --wayland:
// "gnome", "plasma" or "sway"), or empty on X11.
std::string WaylandCompositor();

// Real pointer and keyboard input through the XTEST extension (xdotool without --window),
// the way a user's devices produce it. Qt ignores synthetic (XSendEvent) input. In a nested
// Wayland session it goes to the compositor's window ($KESTRIMO_E2E_INPUT_DISPLAY), which
// sits at (0,0): its coordinates are the session's.
namespace input {
void Click(QPoint rootPos, int button = 1, int repeat = 1);
void Press(QPoint rootPos, int button = 1);
void Release(QPoint rootPos, int button = 1);
void Key(const std::string& keysym);
// The pointer moves with no button held.
void Move(QPoint rootPos);
// A press at `from`, one motion to `to` and the release there, one right behind the other.
void Flick(QPoint from, QPoint to, int button = 1);
// Each character as its key (with Shift where the layout needs it).
void Type(const std::string& text);
} // namespace input

} // namespace e2e
