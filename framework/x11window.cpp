#include "x11window.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace framework {

bool IsX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

Display* X11Display() {
    if (!IsX11())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The window's X id, once it has one.
std::optional<::Window> XId(QWindow* window) {
    if (!window || !window->handle())
        return std::nullopt;
    return static_cast<::Window>(window->winId());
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

// WM_STATE's first field (1 normal, 3 iconic, 0 withdrawn), if the property is there.
std::optional<long> WmState(Display* display, ::Window id) {
    const Atom wmState = Intern(display, "WM_STATE");
    const auto items = Property32(display, id, wmState, wmState, 2);
    if (!items || items->empty())
        return std::nullopt;
    return items->front();
}

// Whether the window manager lists the window among those it manages (_NET_CLIENT_LIST);
// none where no window manager keeps the list.
std::optional<bool> ClientListed(Display* display, ::Window id) {
    const auto windows = Property32(display, DefaultRootWindow(display),
                                    Intern(display, "_NET_CLIENT_LIST"), XA_WINDOW, 65536);
    if (!windows)
        return std::nullopt;
    return std::find(windows->begin(), windows->end(), static_cast<long>(id)) != windows->end();
}

// A window manager runs: its check window is on the root window and names itself.
bool HasWindowManager(Display* display) {
    const auto check = Property32(display, DefaultRootWindow(display),
                                  Intern(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1);
    return check && check->size() == 1 && check->front() != None;
}

} // namespace

void ResetInitialStateToNormal(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return;
    XWMHints* hints = XGetWMHints(display, *id);
    if (!hints)
        return;
    if ((hints->flags & StateHint) && hints->initial_state != NormalState) {
        hints->initial_state = NormalState;
        XSetWMHints(display, *id, hints);
        XFlush(display);
    }
    XFree(hints);
}

std::optional<QRect> OuterGeometry(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    const auto logical = [ratio](int x, int y, unsigned int width, unsigned int height) {
        return QRectF(x / ratio, y / ratio, width / ratio, height / ratio).toRect();
    };
    ::Window root = None, child = None;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // The window and the frame the window manager says it drew (metacity's and mutter's frame
    // windows also hold borders that only catch the pointer for resizing, and show nothing).
    if (const auto extents = FrameExtents(window)) {
        if (!XGetGeometry(display, *id, &root, &x, &y, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(display, *id, root, 0, 0, &x, &y, &child))
            return std::nullopt;
        return logical(x, y, width, height) +
               QMargins(extents->left(), extents->top(), extents->right(), extents->bottom());
    }
    // Else the root's child above it: the frame, or the window itself.
    ::Window w = *id;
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
    if (!XGetGeometry(display, w, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    return logical(x, y, width + border * 2, height + border * 2);
}

std::optional<QMargins> FrameExtents(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return std::nullopt;
    // A window the window manager has not put in a frame has none, whatever the property
    // still says: metacity and mutter leave it as it was when they take a frame away.
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(display, *id, &root, &parent, &children, &childCount))
        return std::nullopt;
    if (children)
        XFree(children);
    if (parent == root && IsManaged(window))
        return QMargins();
    const auto v = Property32(display, *id, Intern(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (!v || v->size() != 4)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    const auto side = [&](std::size_t i) { return qRound(static_cast<qreal>((*v)[i]) / ratio); };
    return QMargins(side(0), side(2), side(1), side(3)); // given left, right, top, bottom
}

// metacity and mutter leave WM_STATE at Normal when they let a window go; their client list
// tells.
bool IsManaged(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return true;
    const auto state = WmState(display, *id);
    return state && *state != WithdrawnState && ClientListed(display, *id).value_or(true);
}

bool IsWithdrawn(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return true;
    const auto state = WmState(display, *id);
    return !state || *state == WithdrawnState || !ClientListed(display, *id).value_or(false);
}

bool IsIconic(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    return display && id && WmState(display, *id) == IconicState;
}

void SetMinimiseAllowed(QWindow* window, bool allowed) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return;
    // flags, functions, decorations, input mode, status; functions count where flags has 1.
    constexpr long kFunctionsGiven = 1, kMinimise = 8;
    const Atom motif = Intern(display, "_MOTIF_WM_HINTS");
    auto hints = Property32(display, *id, motif, motif, 5);
    if (!hints || hints->size() != 5 || !((*hints)[0] & kFunctionsGiven))
        return;
    long& functions = (*hints)[1];
    functions = allowed ? functions | kMinimise : functions & ~kMinimise;
    XChangeProperty(display, *id, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints->data()), 5);
    XFlush(display);
}

void KeepAbove(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *id;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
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

void SendMoveResize(Display* display, ::Window id, Atom moveResize, QPoint at, long action) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = moveResize;
    event.xclient.format = 32;
    event.xclient.data.l[0] = at.x();
    event.xclient.data.l[1] = at.y();
    event.xclient.data.l[2] = action;
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace

bool StartSystemMove(QWindow* window, QPoint pressedAt) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return false;
    const Atom moveResize = Intern(display, "_NET_WM_MOVERESIZE");
    if (!MoveOffered(display, moveResize))
        return false;
    // The window manager takes the pointer, which our press holds until we let it go.
    XUngrabPointer(display, CurrentTime);
    constexpr long kMove = 8; // _NET_WM_MOVERESIZE_MOVE
    SendMoveResize(display, *id, moveResize,
                   (QPointF(pressedAt) * window->devicePixelRatio()).toPoint(), kMove);
    return true;
}

void CancelSystemMove(QWindow* window) {
    Display* display = X11Display();
    const auto id = XId(window);
    if (!display || !id)
        return;
    const Atom moveResize = Intern(display, "_NET_WM_MOVERESIZE");
    constexpr long kCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    if (MoveOffered(display, moveResize))
        SendMoveResize(display, *id, moveResize, QPoint(), kCancel);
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

} // namespace framework
