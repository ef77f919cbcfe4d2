// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/keyboard.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;

namespace skins {

// The path of a skin file: skinDir + name (skinDir ends in "/"). Skins made on Windows may
// name their files in any case (MINE1.BMP), so where skinDir + name does not exist, the skin
// folder is looked up in its parent and the file in the folder by the entry whose name matches
// without regard to ASCII case. Among several such entries, one of the kind asked for (a folder
// for the skin folder, anything else for the file) wins, then the first in byte order, so the
// choice never depends on the order of the listing. Where nothing matches, skinDir + name.
QString FindSkinFile(const QString& skinDir, const QString& name);

// Lets queued events be handled, then tells whether the folder programDir + name may be offered
// as a skin: every file directly in it (names beginning with "." and subfolders passed over)
// must begin with one of the skin files' prefixes. Empty or unlistable folders are valid.
bool IsSkinFolder(const QString& programDir, const QString& name);

// The component-name rules a skin item's name is held to. Throws framework::Error with
// "''<name>'' n'est pas un nom de composant correct" or "Un composant nommé <name> existe déjà".
void CheckComponentName(const QString& name, const QStringList& taken);

// The key character after the given one: "1" ... "9", then "A" ... "Z", then the following codes.
QChar NextKeyCharacter(QChar key);
// The one-key shortcut of a skin item, from its key character:
//   "1" ... "9"   the main block's digit key, whatever the layout types with it, never the keypad;
//   "A" ... "Z"   the key that types the letter, or on a layout of another script the key of
//                 that letter in the keymap's first Latin layout (desktop::LetterKey); a
//                 lower-case letter shares its capital's key, and the item that comes first in
//                 the menu (the capital's) answers;
//   "^"           none;
//   any other     the key that types it without modifiers on the current layout
//                 (layoutHasPlainKey), if there is one.
// A shortcut answers only to its key pressed without Shift, Ctrl or Alt (nor Meta or AltGr).
// Qt's own shortcuts cannot tell a physical key, so the main window matches presses here.
class SkinShortcut {
public:
    explicit SkinShortcut(QChar key, const std::function<bool(QChar)>& layoutHasPlainKey =
                                         desktop::LayoutHasPlainKey);
    // What the menu shows beside the item; empty where there is no shortcut.
    const QString& text() const { return m_text; }
    bool matches(const QKeyEvent& event) const;

private:
    enum class Kind { None, Digit, Letter, Character };
    Kind m_kind = Kind::None;
    QChar m_key; // the digit, the capital letter or the character
    QString m_text;
};

} // namespace skins
