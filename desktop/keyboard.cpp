// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <string_view>

namespace desktop {
namespace {

// XKB key codes (evdev codes + 8) of the main block's keys 1 ... 9 and 0, on every layout.
constexpr quint32 kKeyCode1 = 10, kKeyCode0 = 19;
// The three rows of letter keys, from a US keyboard's Q to its M, and the letters a US layout
// types there ("." for none).
constexpr quint32 kKeyCodeQ = 24, kKeyCodeM = 58;
constexpr std::string_view kUsLetters = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";

// None where the application object is no GUI one (qGuiApp would be a bad cast there).
Display* X11Display() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

std::optional<char16_t> KeysymLetter(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<char16_t>(u'A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<char16_t>(u'A' + (sym - XK_A));
    return std::nullopt;
}

// The letter a key types without modifiers in a group (layout) of the keymap.
std::optional<char16_t> GroupLetter(const XkbDescRec& keymap, quint32 code, int group) {
    if (code < keymap.min_key_code || code > keymap.max_key_code ||
        group >= XkbKeyNumGroups(&keymap, code))
        return std::nullopt;
    return KeysymLetter(XkbKeySymEntry(&keymap, code, 0, group));
}

// Whether a group of the keymap types Latin letters with its letter keys.
bool IsLatinGroup(const XkbDescRec& keymap, int group) {
    for (quint32 code = kKeyCodeQ; code <= kKeyCodeM; ++code)
        if (GroupLetter(keymap, code, group))
            return true;
    return false;
}

// The X server's keymap as it is at the press of that time: the layouts may change while the
// game runs, which Xlib's own copy of the keymap does not see under Qt. Read once a press, for
// every shortcut that asks.
const XkbDescRec* KeymapAtPress(Display* display, quint64 timestamp) {
    struct Free {
        void operator()(XkbDescPtr keymap) const { XkbFreeKeyboard(keymap, 0, True); }
    };
    static std::unique_ptr<XkbDescRec, Free> keymap;
    static quint64 readAt = 0;
    if (!keymap || readAt != timestamp) {
        keymap.reset(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
        readAt = timestamp;
    }
    return keymap.get();
}

} // namespace

std::optional<int> MainBlockDigit(const QKeyEvent& event) {
    if (const quint32 code = event.nativeScanCode(); code != 0) {
        if (code < kKeyCode1 || code > kKeyCode0)
            return std::nullopt;
        return code == kKeyCode0 ? 0 : static_cast<int>(code - kKeyCode1 + 1);
    }
    if ((event.modifiers() & Qt::KeypadModifier) || event.key() < Qt::Key_0 ||
        event.key() > Qt::Key_9)
        return std::nullopt;
    return event.key() - Qt::Key_0;
}

std::optional<char16_t> LetterKey(const QKeyEvent& event) {
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return static_cast<char16_t>(u'A' + (event.key() - Qt::Key_A));
    const quint32 code = event.nativeScanCode();
    Display* display = X11Display();
    const XkbDescRec* keymap =
        code && display ? KeymapAtPress(display, event.timestamp()) : nullptr;
    // The event's state holds the group it was typed in; a Latin one typed no letter here.
    if (!keymap || IsLatinGroup(*keymap, XkbGroupForCoreState(event.nativeModifiers())))
        return std::nullopt;
    for (int group = 0; group < XkbNumKbdGroups; ++group)
        if (IsLatinGroup(*keymap, group))
            return GroupLetter(*keymap, code, group);
    if (code < kKeyCodeQ || code > kKeyCodeM || kUsLetters[code - kKeyCodeQ] == '.')
        return std::nullopt;
    return static_cast<char16_t>(kUsLetters[code - kKeyCodeQ]);
}

// FIXME: reads Xlib's cached keymap, which goes stale when the layout changes while the game
// runs (LetterKey reads the server's); the shortcuts after Z then follow the layout at start.
bool LayoutHasPlainKey(QChar c) {
    Display* display = X11Display();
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
        if (code >= static_cast<int>(kKeyCode1) && code <= static_cast<int>(kKeyCode0))
            continue;
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), group, 0) == wanted)
            return true;
    }
    return false;
}

} // namespace desktop
