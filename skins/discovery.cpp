// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "discovery.h"

#include "files/folders.h"
#include "framework/error.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <optional>
#include <utility>

namespace skins {

namespace {

// Only the ASCII letters change case here: a Unicode rule would turn the dotless "ı" into "I"
// and let "tıc.wav" pass as "TIC".
char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool SameNameIgnoringCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode()))
            return false;
    return true;
}

// folder (ending in "/") + the entry called name, or else the best entry of that name in any
// case (FindSkinFile); a null text where there is neither.
QString FindEntry(const QString& folder, const QString& name, bool wantFolder) {
    if (files::EntryExists(folder + name))
        return folder + name;
    // Entries of the kind wanted first, then byte order.
    const auto rank = [&](const files::FolderEntry& entry) {
        return std::pair(entry.isFolder != wantFolder, files::EncodeFileName(entry.name));
    };
    std::optional<files::FolderEntry> best;
    for (const files::FolderEntry& entry : files::ListFolder(folder))
        if (SameNameIgnoringCase(entry.name, name) && (!best || rank(entry) < rank(*best)))
            best = entry;
    return best ? folder + best->name : QString();
}

} // namespace

QString FindSkinFile(const QString& skinDir, const QString& name) {
    const QString asked = skinDir + name;
    if (name.isEmpty() || files::EntryExists(asked))
        return asked;
    // The skin folder's own name may differ in case too ("DEFAULT" for "Default").
    QString dir = skinDir;
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const qsizetype slash = dir.lastIndexOf(u'/');
    QString found;
    if (slash >= 0 && slash + 1 < dir.size())
        found = FindEntry(dir.left(slash + 1), dir.mid(slash + 1), true);
    found = FindEntry(found.isNull() ? skinDir : found + u'/', name, false);
    return found.isNull() ? asked : found;
}

bool IsSkinFolder(const QString& programDir, const QString& name) {
    QCoreApplication::processEvents();
    static const QString kPrefixes = QStringLiteral("|MIN|CAS|FLA|GOO|BOM|TIC|DEA|");
    bool valid = true;
    // The name is decoded from the file system's bytes; a non-ASCII character among the first
    // three matches no prefix, whatever its encoding, and neither does an undecodable byte.
    for (const files::FolderEntry& entry : files::ListFolder(programDir + name)) {
        if (entry.name.startsWith(u'.') || entry.isFolder)
            continue;
        QString key = entry.name.left(3);
        for (QChar& c : key)
            c = QChar(AsciiUpper(c.unicode()));
        if (!kPrefixes.contains(u'|' + key + u'|'))
            valid = false;
    }
    return valid;
}

void CheckComponentName(const QString& name, const QStringList& taken) {
    bool identifier = !name.isEmpty() && (IsAsciiLetter(name[0]) || name[0] == u'_');
    for (QChar c : name)
        identifier = identifier && (IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_');
    if (!identifier)
        throw framework::Error((QStringLiteral("''") + name +
                                QStringLiteral("'' n'est pas un nom de composant correct"))
                                   .toStdString());
    for (const QString& other : taken)
        if (SameNameIgnoringCase(name, other))
            throw framework::Error(
                (QStringLiteral("Un composant nommé ") + name + QStringLiteral(" existe déjà"))
                    .toStdString());
}

QChar NextKeyCharacter(QChar key) {
    const QChar next(static_cast<char16_t>(key.unicode() + 1));
    return next == u':' ? QChar(u'A') : next;
}

SkinShortcut::SkinShortcut(QChar key, const std::function<bool(QChar)>& layoutHasPlainKey) {
    const char16_t c = key.unicode();
    if (c >= u'1' && c <= u'9')
        m_kind = Kind::Digit;
    else if (IsAsciiLetter(key))
        m_kind = Kind::Letter;
    else if (c != u'^' && layoutHasPlainKey(key)) // "^" alone is the Ctrl prefix, no key
        m_kind = Kind::Character;
    if (m_kind != Kind::None) {
        m_key = QChar(AsciiUpper(c));
        m_text = QString(m_key);
    }
}

bool SkinShortcut::matches(const QKeyEvent& event) const {
    constexpr auto kRefused = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                              Qt::MetaModifier | Qt::GroupSwitchModifier | Qt::KeypadModifier;
    if (event.modifiers() & kRefused)
        return false;
    switch (m_kind) {
    case Kind::Digit:
        return desktop::MainBlockDigit(event) == m_key.digitValue();
    case Kind::Letter:
        return desktop::LetterKey(event) == m_key.unicode();
    case Kind::Character:
        return !desktop::MainBlockDigit(event) && event.text() == m_key;
    case Kind::None:
        break;
    }
    return false;
}

} // namespace skins
