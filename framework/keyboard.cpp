/*
 * Reads a digit from the position of the key pressed, and tells whether the layout in use types a
 * character without a modifier. Both functions use the same range of key codes: the first accepts
 * only those keys, the second skips them.
 */
#include "keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace framework {
namespace {

// XKB key codes (evdev codes + 8) of the main block's keys 1 ... 9 and 0, on every layout.
constexpr quint32 kKeyCode1 = 10, kKeyCode0 = 19;

} // namespace

std::optional<int> MainBlockDigit(const QKeyEvent& event) {
    if (const quint32 code = event.nativeScanCode(); code != 0) {
        if (code < kKeyCode1 || code > kKeyCode0)
            return std::nullopt;
        // The 0 key follows 9: code 10 gives 1, 18 gives 9, 19 gives 0.
        return code == kKeyCode0 ? 0 : static_cast<int>(code - kKeyCode1 + 1);
    }
    // Without a scan code the key value decides, so the keypad's digits must be refused by their
    // modifier.
    if ((event.modifiers() & Qt::KeypadModifier) || event.key() < Qt::Key_0 ||
        event.key() > Qt::Key_9)
        return std::nullopt;
    return event.key() - Qt::Key_0;
}

bool LayoutHasPlainKey(QChar c) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return QStringLiteral("`-=[]\\;',./").contains(c);
    // Keysyms of Latin-1 characters are their codes; the others are 0x1000000 + the code.
    const auto wanted =
        static_cast<KeySym>(c.unicode() < 0x100 ? c.unicode() : 0x1000000 + c.unicode());
    XkbStateRec state{};
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    int first = 0, last = 0;
    XDisplayKeycodes(display, &first, &last);
    for (int code = first; code <= last; ++code) {
        // A French layout types "-" unshifted on the 6 key, which MainBlockDigit already reads as
        // a digit.
        if (code >= static_cast<int>(kKeyCode1) && code <= static_cast<int>(kKeyCode0))
            continue;
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), group, 0) == wanted)
            return true;
    }
    return false;
}

} // namespace framework
