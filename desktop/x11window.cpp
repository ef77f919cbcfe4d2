// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x11window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {

bool IsX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool IsXWayland() {
    if (!IsX11())
        return false;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

bool IsWayland() {
    // "wayland", or "wayland-egl" and the like.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

Display* X11Display() {
    if (!IsX11())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// A window as X knows it: none without X11, or before Qt has made its X window.
struct X11Window {
    Display* display;
    ::Window id;
};

std::optional<X11Window> Find(QWindow* window) {
    Display* display = X11Display();
    if (!display || !window || !window->handle())
        return std::nullopt;
    return X11Window{display, static_cast<::Window>(window->winId())};
}

// A property of 32-bit items (X gives them as longs), if the window has it with that type.
std::optional<std::vector<long>> Property32(Display* display, ::Window id, Atom property, Atom type,
                                            long maxItems) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<long>> items;
    if (XGetWindowProperty(display, id, property, 0, maxItems, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && actualType == type) {
        const auto* values = reinterpret_cast<long*>(data);
        items.emplace(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}
Atom Intern(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A request about the window to the window manager, which listens on the root window.
void SendToWindowManager(const X11Window& x, Atom messageType, const std::array<long, 5>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x.id;
    event.xclient.message_type = messageType;
    event.xclient.format = 32;
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x.display);
}

// WM_STATE's first field (1 normal, 3 iconic, 0 withdrawn), if the property is there.
std::optional<long> WmState(const X11Window& x) {
    const Atom wmState = Intern(x.display, "WM_STATE");
    const auto items = Property32(x.display, x.id, wmState, wmState, 2);
    if (!items || items->empty())
        return std::nullopt;
    return items->front();
}

// Whether the window manager lists the window among those it manages (_NET_CLIENT_LIST);
// none where no window manager keeps the list.
std::optional<bool> ClientListed(const X11Window& x) {
    const auto windows = Property32(x.display, DefaultRootWindow(x.display),
                                    Intern(x.display, "_NET_CLIENT_LIST"), XA_WINDOW, 65536);
    if (!windows)
        return std::nullopt;
    return std::find(windows->begin(), windows->end(), static_cast<long>(x.id)) != windows->end();
}

// A window manager runs: its check window is on the root window and names itself.
bool HasWindowManager(Display* display) {
    const auto check = Property32(display, DefaultRootWindow(display),
                                  Intern(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1);
    return check && check->size() == 1 && check->front() != None;
}

} // namespace

void ResetInitialStateToNormal(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return;
    XWMHints* hints = XGetWMHints(x->display, x->id);
    if (!hints)
        return;
    if ((hints->flags & StateHint) && hints->initial_state != NormalState) {
        hints->initial_state = NormalState;
        XSetWMHints(x->display, x->id, hints);
        XFlush(x->display);
    }
    XFree(hints);
}

std::optional<QRect> OuterGeometry(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return std::nullopt;
    Display* display = x->display;
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](int left, int top, unsigned int width, unsigned int height) {
        return QRectF(left / ratio, top / ratio, width / ratio, height / ratio).toRect();
    };
    ::Window root = None, child = None;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // The window and the frame the window manager says it drew (metacity's and mutter's frame
    // windows also hold borders that only catch the pointer for resizing, and show nothing).
    if (const auto extents = FrameExtents(window)) {
        if (!XGetGeometry(display, x->id, &root, &left, &top, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(display, x->id, root, 0, 0, &left, &top, &child))
            return std::nullopt;
        return logical(left, top, width, height) +
               QMargins(extents->left(), extents->top(), extents->right(), extents->bottom());
    }
    // Else the root's child above it: the frame, or the window itself.
    ::Window w = x->id;
    for (;;) {
        ::Window parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        w = parent;
    }
    if (!XGetGeometry(display, w, &root, &left, &top, &width, &height, &border, &depth))
        return std::nullopt;
    return logical(left, top, width + border * 2, height + border * 2);
}

std::optional<QMargins> FrameExtents(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return std::nullopt;
    // A window the window manager has not put in a frame has none, whatever the property
    // still says: metacity and mutter leave it as it was when they take a frame away.
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(x->display, x->id, &root, &parent, &children, &childCount))
        return std::nullopt;
    if (children)
        XFree(children);
    if (parent == root && IsManaged(window))
        return QMargins();
    const auto v =
        Property32(x->display, x->id, Intern(x->display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (!v || v->size() != 4)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    const auto side = [&](std::size_t i) { return qRound(static_cast<qreal>((*v)[i]) / ratio); };
    return QMargins(side(0), side(2), side(1), side(3)); // given left, right, top, bottom
}

// metacity and mutter leave WM_STATE at Normal when they let a window go; their client list
// tells.
bool IsManaged(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return true;
    const auto state = WmState(*x);
    return state && *state != WithdrawnState && ClientListed(*x).value_or(true);
}

bool IsWithdrawn(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return true;
    const auto state = WmState(*x);
    return !state || *state == WithdrawnState || !ClientListed(*x).value_or(false);
}

bool IsIconic(QWindow* window) {
    const auto x = Find(window);
    return x && WmState(*x) == IconicState;
}

void SetMinimiseAllowed(QWindow* window, bool allowed) {
    const auto x = Find(window);
    if (!x)
        return;
    // flags, functions, decorations, input mode, status; functions count where flags has 1.
    constexpr long kFunctionsGiven = 1, kMinimise = 8;
    const Atom motif = Intern(x->display, "_MOTIF_WM_HINTS");
    auto hints = Property32(x->display, x->id, motif, motif, 5);
    if (!hints || hints->size() != 5 || !((*hints)[0] & kFunctionsGiven))
        return;
    long& functions = (*hints)[1];
    functions = allowed ? functions | kMinimise : functions & ~kMinimise;
    XChangeProperty(x->display, x->id, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints->data()), 5);
    XFlush(x->display);
}

void KeepAbove(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return;
    constexpr long kAdd = 1;             // _NET_WM_STATE_ADD
    constexpr long kFromApplication = 1; // the request's source
    const auto above = static_cast<long>(Intern(x->display, "_NET_WM_STATE_ABOVE"));
    SendToWindowManager(*x, Intern(x->display, "_NET_WM_STATE"),
                        {kAdd, above, 0, kFromApplication, 0});
}

namespace {

// Offered by the running window manager: it has said so on the root window.
bool MoveOffered(Display* display, Atom moveResize) {
    const auto supported = Property32(display, DefaultRootWindow(display),
                                      Intern(display, "_NET_SUPPORTED"), XA_ATOM, 4096);
    return supported && HasWindowManager(display) &&
           std::find(supported->begin(), supported->end(), static_cast<long>(moveResize)) !=
               supported->end();
}

void SendMoveResize(const X11Window& x, Atom moveResize, QPoint at, long action) {
    constexpr long kFromApplication = 1; // the request's source
    SendToWindowManager(x, moveResize, {at.x(), at.y(), action, Button1, kFromApplication});
}

} // namespace

bool StartSystemMove(QWindow* window, QPoint pressedAt) {
    const auto x = Find(window);
    if (!x)
        return false;
    const Atom moveResize = Intern(x->display, "_NET_WM_MOVERESIZE");
    if (!MoveOffered(x->display, moveResize))
        return false;
    // The window manager takes the pointer, which our press holds until we let it go.
    XUngrabPointer(x->display, CurrentTime);
    constexpr long kMove = 8; // _NET_WM_MOVERESIZE_MOVE
    SendMoveResize(*x, moveResize, (QPointF(pressedAt) * window->devicePixelRatio()).toPoint(),
                   kMove);
    return true;
}

void CancelSystemMove(QWindow* window) {
    const auto x = Find(window);
    if (!x)
        return;
    const Atom moveResize = Intern(x->display, "_NET_WM_MOVERESIZE");
    constexpr long kCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    if (MoveOffered(x->display, moveResize))
        SendMoveResize(*x, moveResize, QPoint(), kCancel);
}

std::optional<bool> ButtonHeld(Qt::MouseButton button) {
    Display* display = X11Display();
    if (!display)
        return std::nullopt;
    unsigned int mask = 0;
    switch (button) {
    case Qt::LeftButton:
        mask = Button1Mask;
        break;
    case Qt::MiddleButton:
        mask = Button2Mask;
        break;
    case Qt::RightButton:
        mask = Button3Mask;
        break;
    default:
        return std::nullopt;
    }
    ::Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int state = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                       &state))
        return std::nullopt;
    return (state & mask) != 0;
}

// --- A top-level widget's outer rectangle ----------------------------------------------------

QMargins WindowFrame(const QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (IsX11())
        return FrameExtents(handle).value_or(QMargins());
    return handle ? handle->frameMargins() : QMargins();
}

QRect OuterRect(const QWidget* window) {
    return OuterGeometry(window->windowHandle()).value_or(window->frameGeometry());
}

void MoveOuterTo(QWidget* window, QPoint topLeft, std::optional<QMargins> knownFrame) {
    const QMargins f = knownFrame.value_or(WindowFrame(window));
    window->setGeometry(QRect(topLeft + QPoint(f.left(), f.top()), window->size()));
}

} // namespace desktop
