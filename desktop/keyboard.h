// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>

#include <optional>

class QKeyEvent;

namespace desktop {

// The digit 0...9 of the main block's digit key pressed, whatever character the layout gives
// that key (on a French layout the key of 1 types "&"); none for any other key, the keypad's
// included. Qt on Linux passes the key's XKB key code as the native scan code; where an event
// has none (a test's, another platform's), the key Qt names counts.
std::optional<int> MainBlockDigit(const QKeyEvent& event);

// The capital 'A' ... 'Z' of the letter key pressed: the Latin letter the layout types with it
// (on a French layout the key of a US Q types "a"); on a layout of another script (Russian,
// Greek, Hebrew...), the letter that key types in the keymap's first Latin layout, or on a US
// keyboard where the keymap has none. None for any other key, a Latin layout's "," or "é" key
// included. Read from the X server's keymap by the key's XKB key code; where the event has none
// or there is no X server, the key Qt names counts.
std::optional<char16_t> LetterKey(const QKeyEvent& event);

// Whether a key of the current keyboard layout, other than the main block's digit keys, types
// the character without any modifier: the key that has that character for its name. Read from
// the X server's keymap; without one, the keys of a US layout.
bool LayoutHasPlainKey(QChar c);

} // namespace desktop
