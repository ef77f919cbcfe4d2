// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xsession.h"

#include "process.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// Windows come and go while we look at them (an error box closing, a program ending): an
// error on a vanished window is an answer ("not there"), not a reason to abort.
int g_lastError = 0;
// Xlib's default handler ends the program on such an error. Callers set g_lastError to 0 before a
// request that waits for its reply, and read it right after: an error left from an earlier call
// would otherwise spoil the answer.
int IgnoreErrors(Display*, XErrorEvent* event) {
    g_lastError = event->error_code;
    return 0;
}

// In a nested Wayland session (scripts/e2e-env --wayland) the compositor is a window of this
// display: input goes there, and the screen is seen there as the user sees it; the windows
// themselves are on the session's Xwayland ($DISPLAY). Empty elsewhere.
std::string InputDisplay() {
    const char* display = std::getenv("KESTRIMO_E2E_INPUT_DISPLAY");
    return display ? display : "";
}

// The position of the mask's lowest set bit: 0xff0000 gives 16. A zero mask gives 0 instead of
// looping forever.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

XSession::XSession() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error(
            "cannot open the X display; run the tests through scripts/e2e-env");
    // The handler holds for the whole process, so it also covers the second connection opened
    // below and the one in MoveFirst.
    XSetErrorHandler(IgnoreErrors);
    m_root = DefaultRootWindow(m_display);
    // This window is not mapped. It exists to receive the selection's text as a property in
    // primarySelection().
    m_selectionWindow =
        XCreateWindow(m_display, m_root, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    // Window queries go through m_display, and pixels are read through m_screen. Outside a nested
    // session both are the same connection.
    m_screen = m_display;
    if (const std::string input = InputDisplay(); !input.empty()) {
        m_screen = XOpenDisplay(input.c_str());
        if (!m_screen)
            throw std::runtime_error("cannot open the input display " + input);
    }
}

XSession::~XSession() {
    XDestroyWindow(m_display, m_selectionWindow);
    // A shared connection must be closed once, not twice.
    if (m_screen != m_display)
        XCloseDisplay(m_screen);
    XCloseDisplay(m_display);
}

QSize XSession::screenSize() const {
    return {DisplayWidth(m_display, DefaultScreen(m_display)),
            DisplayHeight(m_display, DefaultScreen(m_display))};
}

// False creates the atom if the server does not know it yet, so asking for a property nobody has
// set is no error.
unsigned long XSession::atom(const char* name) {
    return XInternAtom(m_display, name, False);
}

// Reads a property made of 32-bit items, up to 1024 of them. No value means that the window is
// gone or the property is missing or of another type; an empty list means that it is there and
// holds nothing.
std::optional<std::vector<unsigned long>> XSession::cardinals(WindowId w, const char* property,
                                                              unsigned long type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    g_lastError = 0;
    const int rc = XGetWindowProperty(m_display, w, atom(property), 0, 1024, False, type,
                                      &actualType, &format, &count, &after, &data);
    std::optional<std::vector<unsigned long>> result;
    // For a missing property the call still succeeds, with type None and format 0, so the type and
    // format have to be checked as well.
    if (rc == Success && g_lastError == 0 && actualType == type && format == 32) {
        // Format 32 comes back as an array of C longs.
        const auto* values = reinterpret_cast<unsigned long*>(data);
        result.emplace(values, values + count);
    }
    if (data)
        XFree(data);
    return result;
}

// Reads up to 4096 four-byte units, 16384 bytes, of a text property. A failure and an empty text
// look the same to the caller. Zero bytes inside the text are kept, which wmClass() needs.
std::string XSession::stringProperty(WindowId w, const char* property, unsigned long type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(m_display, w, atom(property), 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        result.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return result;
}

std::vector<WindowId> XSession::clientWindows(int pid) {
    std::vector<WindowId> result;
    // The window manager keeps this list on the root window. Menus and tooltips bypass the manager
    // and are not in it: openMenu() looks for those among the root's children.
    const auto clients = cardinals(m_root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!clients)
        return result;
    for (WindowId w : *clients)
        if (pid == kAnyProcess || this->pid(w) == pid)
            result.push_back(w);
    return result;
}

// Like findWindow(), but for a window of whatever process, including one that gives no process id.
std::optional<WindowId> XSession::findAnyWindow(const std::string& title) {
    if (const auto clients = cardinals(m_root, "_NET_CLIENT_LIST", XA_WINDOW))
        for (WindowId w : *clients)
            if (this->title(w) == title && viewable(w))
                return w;
    return std::nullopt;
}

std::optional<WindowId> XSession::findWindow(int pid, const std::string& title) {
    // A window that is listed but not yet viewable is passed over, so waitForWindow() keeps
    // polling until it can be seen.
    for (WindowId w : clientWindows(pid))
        if (this->title(w) == title && viewable(w))
            return w;
    return std::nullopt;
}

std::optional<WindowId> XSession::waitForWindow(int pid, const std::string& title, Millis timeout) {
    std::optional<WindowId> found;
    WaitUntil([&] { return (found = findWindow(pid, title)).has_value(); }, timeout);
    return found;
}

std::string XSession::title(WindowId w) {
    // The UTF-8 title comes first; WM_NAME serves windows that set just the older property.
    std::string name = stringProperty(w, "_NET_WM_NAME", atom("UTF8_STRING"));
    if (name.empty())
        name = stringProperty(w, "WM_NAME", XA_STRING);
    return name;
}

// WM_CLASS holds two texts, each ended by a zero byte: "a\0B\0" gives {"a", "B"}. Without a zero
// byte the whole text is the first of the pair.
std::pair<std::string, std::string> XSession::wmClass(WindowId w) {
    const std::string raw = stringProperty(w, "WM_CLASS", XA_STRING);
    const auto nul = raw.find('\0');
    if (nul == std::string::npos)
        return {raw, {}};
    std::string cls = raw.substr(nul + 1);
    if (!cls.empty() && cls.back() == '\0')
        cls.pop_back();
    return {raw.substr(0, nul), cls};
}

// The process id as the window itself states it. Without one the result is empty, which compares
// unequal to each number, so such a window does not match a search by process.
std::optional<int> XSession::pid(WindowId w) {
    const auto values = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
    if (!values || values->empty())
        return std::nullopt;
    return static_cast<int>(values->front());
}

// Asking for the attributes waits for the server's reply, so an error for a vanished window has
// arrived by the time it is checked.
bool XSession::exists(WindowId w) {
    XWindowAttributes attributes;
    g_lastError = 0;
    return XGetWindowAttributes(m_display, w, &attributes) != 0 && g_lastError == 0;
}

// IsViewable needs the window and all its ancestors to be mapped, so a client inside an unmapped
// frame does not count.
bool XSession::viewable(WindowId w) {
    XWindowAttributes attributes;
    g_lastError = 0;
    return XGetWindowAttributes(m_display, w, &attributes) != 0 && g_lastError == 0 &&
           attributes.map_state == IsViewable;
}

QRect XSession::geometry(WindowId w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, w, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which may be the manager's frame,
    // so the window's origin is translated to root coordinates. The size leaves out the frame.
    XTranslateCoordinates(m_display, w, m_root, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// Climbs to the ancestor that is a direct child of the root: the frame if the window manager drew
// one around the window, otherwise the window itself. If a window vanishes on the way, the last
// one reached is returned.
WindowId XSession::topLevel(WindowId w) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &count))
            return w;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

QRect XSession::outerGeometry(WindowId w) {
    // The frame the window manager says it drew: metacity's and mutter's frame windows also
    // hold borders that only catch the pointer for resizing, and show nothing.
    if (const auto extents = frameExtents(w); extents && hasFrameWindow(w)) {
        // The property's order is left, right, top, bottom, while adjusted() takes left, top,
        // right, bottom. A 400x300 window at (100, 100) with extents 1, 1, 25, 1 gives 402x326 at
        // (99, 75).
        const auto& [left, right, top, bottom] = *extents;
        return geometry(w).adjusted(static_cast<int>(-left), static_cast<int>(-top),
                                    static_cast<int>(right), static_cast<int>(bottom));
    }
    const WindowId top = topLevel(w);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, top, &attributes))
        return {};
    // Without usable extents the top-level window is measured. Its position is that of the
    // border's outer corner, but its size leaves the border out, so the border is added on both
    // sides.
    const int border = attributes.border_width;
    return {attributes.x, attributes.y, attributes.width + 2 * border,
            attributes.height + 2 * border};
}

bool XSession::hasFrameWindow(WindowId w) {
    return topLevel(w) != w;
}

std::vector<std::string> XSession::netWmState(WindowId w) {
    return atomNames(w, "_NET_WM_STATE");
}

std::vector<std::string> XSession::allowedActions(WindowId w) {
    return atomNames(w, "_NET_WM_ALLOWED_ACTIONS");
}

std::vector<std::string> XSession::atomNames(WindowId w, const char* property) {
    std::vector<std::string> names;
    // A missing property gives an empty list, the same as one with no atoms.
    if (const auto atoms = cardinals(w, property, XA_ATOM))
        for (unsigned long a : *atoms) {
            char* name = XGetAtomName(m_display, a);
            names.emplace_back(name ? name : "?");
            if (name)
                XFree(name);
        }
    return names;
}

std::optional<std::pair<QSize, QSize>> XSession::sizeLimits(WindowId w) {
    XSizeHints hints{};
    long supplied = 0;
    // Both limits have to be set by the program: a hint that is not flagged holds no meaningful
    // numbers, so one alone gives no answer.
    g_lastError = 0;
    if (!XGetWMNormalHints(m_display, w, &hints, &supplied) || g_lastError ||
        !(hints.flags & PMinSize) || !(hints.flags & PMaxSize))
        return std::nullopt;
    return std::pair{QSize(hints.min_width, hints.min_height),
                     QSize(hints.max_width, hints.max_height)};
}

// In the order left, right, top, bottom. Empty until the window manager has set the property.
std::optional<std::array<long, 4>> XSession::frameExtents(WindowId w) {
    const auto values = cardinals(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (!values || values->size() < 4)
        return std::nullopt;
    return std::array<long, 4>{static_cast<long>((*values)[0]), static_cast<long>((*values)[1]),
                               static_cast<long>((*values)[2]), static_cast<long>((*values)[3])};
}

std::optional<MotifHints> XSession::motifHints(WindowId w) {
    // The property's type is an atom with the same name as the property. The first three values
    // are used, and a shorter property is refused.
    const Atom type = atom("_MOTIF_WM_HINTS");
    const auto values = cardinals(w, "_MOTIF_WM_HINTS", type);
    if (!values || values->size() < 3)
        return std::nullopt;
    return MotifHints{(*values)[0], (*values)[1], (*values)[2]};
}

bool XSession::lockKeyboardGroup(int group) {
    XkbLockGroup(m_display, XkbUseCoreKbd, static_cast<unsigned int>(group));
    XkbStateRec state = {};
    // The lock request has no reply of its own. Asking for the state afterwards makes the server
    // handle it first, and shows whether the group in effect is the wanted one.
    return XkbGetState(m_display, XkbUseCoreKbd, &state) == Success && state.group == group;
}

bool XSession::hasFocus(WindowId topLevelWindow) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // PointerRoot (the focus follows the pointer) and None are special values, not windows whose
    // parents could be asked for.
    if (focus == PointerRoot || focus == 0)
        return false;
    // Qt may give the focus to the window itself or to a child of it.
    for (Window w = focus; w && w != m_root;) {
        if (w == topLevelWindow)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // The walk ends at the root or at a failed query.
        w = parent;
    }
    return false;
}

namespace {

// Copies the pixels of `drawable` at `from` (its own coordinates) into `image` at `to`.
bool CopyPixels(Display* display, unsigned long drawable, const QRect& from, QImage& image,
                QPoint to) {
    g_lastError = 0;
    XImage* x =
        XGetImage(display, drawable, from.x(), from.y(), static_cast<unsigned>(from.width()),
                  static_cast<unsigned>(from.height()), AllPlanes, ZPixmap);
    // Makes sure that an error has reached the handler before g_lastError is read, and is not
    // taken for one of a later call.
    XSync(display, False);
    if (!x || g_lastError) {
        if (x)
            XDestroyImage(x);
        return false;
    }
    // The channels' places and ranges come from the image's masks, so other depths work too: with
    // a red mask of 0xf800 the shift is 11 and the maximum 31.
    const int rs = Shift(x->red_mask), gs = Shift(x->green_mask), bs = Shift(x->blue_mask);
    const unsigned long rmax = x->red_mask >> rs, gmax = x->green_mask >> gs,
                        bmax = x->blue_mask >> bs;
    const auto scale = [](unsigned long v, unsigned long max) {
        // Stretches a narrower channel to 0..255, so that 31 of 31 becomes 255; 8-bit channels
        // pass unchanged.
        return static_cast<int>(max == 255 ? v : v * 255 / max);
    };
    for (int y = 0; y < from.height(); ++y) {
        // Writes whole QRgb values, so `image` needs a 32-bit format and has to hold the target
        // area; neither is checked here.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + to.y()));
        for (int xx = 0; xx < from.width(); ++xx) {
            const unsigned long p = XGetPixel(x, xx, y);
            line[xx + to.x()] =
                qRgb(scale((p & x->red_mask) >> rs, rmax), scale((p & x->green_mask) >> gs, gmax),
                     scale((p & x->blue_mask) >> bs, bmax));
        }
    }
    XDestroyImage(x);
    return true;
}

} // namespace

// The result has the size of `area` even where that reaches off the screen. Those parts stay
// black, so a caller's coordinates inside the area remain valid.
QImage XSession::grab(const QRect& area) {
    const QRect screen(QPoint(0, 0), screenSize());
    // XGetImage refuses an area that leaves the root window, so it is cut first. An area starting
    // at x = -10 is read from 0 and drawn at 0 - (-10) = 10 in the image.
    const QRect clipped = area.intersected(screen);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (clipped.isEmpty())
        return image;
    if (!CopyPixels(m_screen, DefaultRootWindow(m_screen), clipped, image,
                    clipped.topLeft() - area.topLeft()))
        throw std::runtime_error("XGetImage failed");
    if (m_screen == m_display)
        return image;
    // The compositor's window shows the Wayland clients too, but also the pointer, which a
    // nested compositor may draw itself (mutter does). Xwayland's root holds no picture of its
    // windows, each of which has its own: they are laid over it, bottom to top, as X shows
    // them without the pointer.
    for (WindowId w : children(m_root)) {
        XWindowAttributes a;
        g_lastError = 0;
        // Windows that have vanished or are not shown are skipped, and so are InputOnly ones,
        // which have no pixels to read.
        if (!XGetWindowAttributes(m_display, w, &a) || g_lastError || a.map_state != IsViewable ||
            a.c_class != InputOutput)
            continue;
        // x and y are the border's outer corner, while the width and height leave the border out.
        const QRect outer(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
        const QRect part = outer.intersected(clipped);
        // A window's own coordinates start inside its border: root x 105 in a window at 100 with a
        // border of 2 is 105 - 100 - 2 = 3. If the window goes away before the copy, the pixels
        // already in the image stay.
        if (!part.isEmpty())
            CopyPixels(m_display, w, part.translated(-a.x - a.border_width, -a.y - a.border_width),
                       image, part.topLeft() - area.topLeft());
    }
    return image;
}

std::optional<std::string> XSession::primarySelection(Millis timeout) {
    const Atom target = atom("UTF8_STRING");
    const Atom property = atom("KESTRIMO_E2E_SELECTION");
    // Text left from an earlier request must not be taken for this answer.
    XDeleteProperty(m_display, m_selectionWindow, property);
    // The selection's owner, another program, writes the text into the property and then sends
    // SelectionNotify. It does so in its own time, hence the polling below.
    XConvertSelection(m_display, XA_PRIMARY, target, property, m_selectionWindow, CurrentTime);
    XFlush(m_display);
    XEvent event;
    bool answered = false;
    WaitUntil(
        [&] {
            answered = XCheckTypedWindowEvent(m_display, m_selectionWindow, SelectionNotify,
                                              &event) == True;
            return answered;
        },
        timeout);
    // The event's property is None when the owner refuses or nobody owns a selection.
    if (!answered || event.xselection.property == 0)
        return std::nullopt;
    std::string text = stringProperty(m_selectionWindow, "KESTRIMO_E2E_SELECTION", target);
    XDeleteProperty(m_display, m_selectionWindow, property);
    return text;
}

// The window manager sets WM_STATE on the client windows it manages, so an empty result also marks
// frames and unmanaged windows; trayIcon() relies on that.
std::optional<long> XSession::wmState(WindowId w) {
    const auto values = cardinals(w, "WM_STATE", atom("WM_STATE"));
    if (!values || values->empty())
        return std::nullopt;
    return static_cast<long>(values->front());
}

// The serial changes with the cursor image, so two different values show that the cursor changed
// in between. 0 means that no image could be had.
unsigned long XSession::cursorSerial() {
    XFixesCursorImage* cursor = XFixesGetCursorImage(m_display);
    if (!cursor)
        return 0;
    const unsigned long serial = cursor->cursor_serial;
    XFree(cursor);
    return serial;
}

// In stacking order, the lowest first; grab() depends on it to paint upper windows over lower
// ones. Empty if the window has gone.
std::vector<WindowId> XSession::children(WindowId w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<WindowId> result;
    if (XQueryTree(m_display, w, &root, &parent, &list, &count) && list)
        result.assign(list, list + count);
    if (list)
        XFree(list);
    return result;
}

// In root coordinates of m_display, so in a nested session this is where Xwayland believes the
// pointer to be.
QPoint XSession::pointer() {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

bool XSession::pointerGrabbed() {
    // Our own grab succeeds only while nobody else holds one; it is let go at once.
    const int result = XGrabPointer(m_display, m_root, False, 0, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(m_display, CurrentTime);
        // Waits until the server has let the grab go, so that this check does not get in the way
        // of the next press.
        XSync(m_display, False);
    }
    return result != GrabSuccess;
}

std::optional<WindowId> XSession::trayIcon(int pid) {
    // trayer's panel holds one socket window per icon, and the icon's own window inside it.
    // The panel is the client window with that name: a frame window drawn around it (mutter
    // 48's) may carry the name too, and has no WM_STATE.
    std::vector<WindowId> todo = children(m_root);
    // Searches the whole window tree, since a window manager may have put the panel inside a
    // frame. Windows that vanish meanwhile just have no children.
    while (!todo.empty()) {
        const WindowId w = todo.back();
        todo.pop_back();
        if (stringProperty(w, "WM_NAME", XA_STRING) == "panel" && wmState(w)) {
            for (WindowId socket : children(w))
                for (WindowId icon : children(socket))
                    if (this->pid(icon) == pid && viewable(icon))
                        return icon;
            // Once the panel is found, an icon missing from it is missing altogether, and the rest
            // of the tree is not searched.
            return std::nullopt;
        }
        const auto below = children(w);
        todo.insert(todo.end(), below.begin(), below.end());
    }
    return std::nullopt;
}

std::optional<WindowId> XSession::openMenu(int pid) {
    const unsigned long tooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    // The lowest window comes first, so with a submenu open above its menu, the menu is returned.
    for (WindowId w : children(m_root)) {
        XWindowAttributes attributes;
        g_lastError = 0;
        // Menus set override_redirect to bypass the window manager, which tells them from the
        // program's ordinary windows. Tooltips do so too, and are sorted out by type below.
        if (!XGetWindowAttributes(m_display, w, &attributes) || g_lastError ||
            attributes.map_state != IsViewable || !attributes.override_redirect ||
            this->pid(w) != pid)
            continue;
        // Qt does not always type a menu's window as a menu: seen as _NET_WM_WINDOW_TYPE_NORMAL.
        const auto types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        // A window without a type counts as a menu.
        if (!types || std::find(types->begin(), types->end(), tooltip) == types->end())
            return w;
    }
    return std::nullopt;
}

// Text for a failure's message: one line for each of the root's children that states this process
// id, viewable or not, so a menu that openMenu() passed over can be looked up.
std::string XSession::describeTopLevels(int pid) {
    std::ostringstream out;
    for (WindowId w : children(m_root)) {
        XWindowAttributes a;
        g_lastError = 0;
        if (!XGetWindowAttributes(m_display, w, &a) || g_lastError || this->pid(w) != pid)
            continue;
        // "map 2" is a viewable window, and "or 1" one with override_redirect set. The stream goes
        // back to decimal after the window's number.
        out << "0x" << std::hex << w << std::dec << " map " << a.map_state << " or "
            << a.override_redirect << " " << a.width << "x" << a.height << "+" << a.x << "+" << a.y
            << " types";
        if (const auto types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM))
            for (unsigned long t : *types)
                if (char* name = XGetAtomName(m_display, t)) {
                    out << " " << name;
                    XFree(name);
                }
        out << "\n";
    }
    return out.str();
}

std::optional<WindowId> XSession::foreignMenu(int pid) {
    const std::array<unsigned long, 3> menus = {atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"),
                                                atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                                                atom("_NET_WM_WINDOW_TYPE_MENU")};
    for (WindowId w : children(m_root)) {
        XWindowAttributes attributes;
        g_lastError = 0;
        // A window that gives no process id counts as foreign.
        if (!XGetWindowAttributes(m_display, w, &attributes) || g_lastError ||
            attributes.map_state != IsViewable || !attributes.override_redirect ||
            this->pid(w) == pid)
            continue;
        const auto types = cardinals(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        // Stricter than openMenu(): a menu type is required here, as other programs may show
        // unmanaged windows of many kinds.
        if (types && std::find_first_of(types->begin(), types->end(), menus.begin(), menus.end()) !=
                         types->end())
            return w;
    }
    return std::nullopt;
}

std::optional<WindowId> XSession::activeWindow() {
    const auto active = cardinals(m_root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // The property may be there and hold None while no window is active.
    if (!active || active->empty() || active->front() == None)
        return std::nullopt;
    return active->front();
}

bool XSession::windowManagerRoundTrip() {
    // The window manager is asked for the frame extents that this window, which is not mapped,
    // would get, and answers by setting a property on it. As the manager takes its events in
    // order, the answer shows that it has got past those that reached it before.
    const Window probe = XCreateSimpleWindow(m_display, m_root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    // Requests to the window manager go to the root window with these two masks, which is how the
    // manager receives them.
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(m_display);
    const bool answered =
        WaitUntil([&] { return cardinals(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).has_value(); });
    XDestroyWindow(m_display, probe);
    XSync(m_display, False);
    return answered;
}

std::optional<QRect> XSession::workArea() {
    const auto area = cardinals(m_root, "_NET_WORKAREA", XA_CARDINAL);
    // The property holds x, y, width and height for each desktop in turn; the first desktop's four
    // are used.
    if (!area || area->size() < 4)
        return std::nullopt;
    return QRect(static_cast<int>((*area)[0]), static_cast<int>((*area)[1]),
                 static_cast<int>((*area)[2]), static_cast<int>((*area)[3]));
}

std::string WaylandCompositor() {
    const char* compositor = std::getenv("KESTRIMO_E2E_WAYLAND");
    return compositor ? compositor : "";
}

namespace input {
namespace {

// One call is one xdotool process, and its arguments may chain several actions. The functions
// below use that to put a motion and a button event into one run.
void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    // Put in front of the command, this gives "env DISPLAY=... xdotool ...", so just this child
    // talks to the compositor's display, and the tests' own environment is left alone.
    if (const std::string input = InputDisplay(); !input.empty())
        args.insert(args.begin(), {"env", "DISPLAY=" + input});
    // A timeout comes back as -1 and so throws too: a lost input would otherwise show up later as
    // a puzzling failure of the test.
    if (RunCommand(args) != 0) {
        std::string command;
        for (const auto& a : args)
            command += a + " ";
        throw std::runtime_error("failed: " + command);
    }
}

std::vector<std::string> MoveTo(QPoint p) {
    return {"mousemove", std::to_string(p.x()), std::to_string(p.y())};
}

// In a nested Wayland session the compositor passes a motion on to Xwayland in a frame of its
// own, and a press that comes with it may reach Xwayland while its pointer is still where it
// was: over an X window the pointer is moved first, then pressed once Xwayland sees it there.
// (Over a Wayland client alone, a panel, Xwayland never sees it.)
void MoveFirst(QPoint p) {
    if (InputDisplay().empty())
        return;
    Xdotool(MoveTo(p));
    // Opened on first use and kept for the rest of the run, since these functions have no XSession
    // to borrow a connection from.
    static Display* const display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    int x = 0, y = 0;
    // Translating a point from the root to the root leaves it unchanged; what counts is `child`,
    // the top-level X window under it. With none there, waiting for Xwayland's pointer would be in
    // vain.
    if (!XTranslateCoordinates(display, root, root, p.x(), p.y(), &x, &y, &child) || child == 0)
        return;
    // The result is not used: after a second without agreement the press goes ahead, and the
    // test's own checks decide.
    WaitUntil(
        [&] {
            Window root = 0, child = 0;
            int x = 0, y = 0, winX = 0, winY = 0;
            unsigned int mask = 0;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &winX, &winY,
                          &mask);
            return QPoint(x, y) == p;
        },
        1000ms);
}

} // namespace

void Click(QPoint rootPos, int button, int repeat) {
    MoveFirst(rootPos);
    auto args = MoveTo(rootPos);
    // The clicks of a repeat come 40 ms apart in one run, close enough to count as a double or
    // triple click; starting a process for each could take too long.
    args.insert(args.end(), {"click", "--repeat", std::to_string(repeat), "--delay", "40",
                             std::to_string(button)});
    Xdotool(args);
}

// The button stays down after this returns, until Release() is called with the same button.
void Press(QPoint rootPos, int button) {
    MoveFirst(rootPos);
    auto args = MoveTo(rootPos);
    args.insert(args.end(), {"mousedown", std::to_string(button)});
    Xdotool(args);
}

// The pointer moves to rootPos with the button still held, so after a Press() elsewhere this ends
// a drag there.
void Release(QPoint rootPos, int button) {
    MoveFirst(rootPos);
    auto args = MoveTo(rootPos);
    args.insert(args.end(), {"mouseup", std::to_string(button)});
    Xdotool(args);
}

// The key goes to whichever window holds the keyboard, so the caller has to wait for the right
// focus first.
void Key(const std::string& keysym) {
    Xdotool({"key", keysym});
}

// Does not wait for Xwayland to see the pointer there, unlike the functions that use MoveFirst().
void Move(QPoint rootPos) {
    Xdotool(MoveTo(rootPos));
}

// The press, the motion and the release go out in one xdotool run, with no process start between
// them, so the program gets them in quick succession. Press(), Move() and Release() leave time
// between the steps instead.
void Flick(QPoint from, QPoint to, int button) {
    MoveFirst(from);
    auto args = MoveTo(from);
    args.insert(args.end(), {"mousedown", std::to_string(button)});
    const auto motion = MoveTo(to);
    args.insert(args.end(), motion.begin(), motion.end());
    args.insert(args.end(), {"mouseup", std::to_string(button)});
    Xdotool(args);
}

void Type(const std::string& text) {
    // The "--" ends the options, so a text that begins with a dash is typed and not read as an
    // option.
    Xdotool({"type", "--delay", "20", "--", text});
}

} // namespace input
} // namespace e2e
