// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scorefile.h"

#include "files/ansi.h"
#include "files/files.h"
#include "files/textfile.h"

#include <QFile>

#include <chrono>

namespace scores {
namespace {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

constexpr qsizetype kNameLength = 15;

// How long a win or a clearing waits for another copy of the game that is writing the file.
// A copy holds it for one short write; one that keeps it this long is stuck (stopped with
// Ctrl+Z in its terminal, on a file system that hangs).
constexpr std::chrono::seconds kLockWait(2);

} // namespace

void ScoreFile::createIfMissing(const QString& programDir) {
    m_path = programDir + fileName();
    const std::string path = LocalPath(m_path);
    if (files::ExistsAndIsNoFolder(path))
        return;
    // Never truncates: another copy may have made the file meanwhile, and written to it.
    files::TextFile file(path);
    file.openOrCreate();
    file.close();
}

void ScoreFile::appendLine(const QString& line) {
    const std::string path = LocalPath(m_path);
    files::TextFile file(path);
    file.append();
    // The last line's end and the new line, checked and written as one step between copies of
    // the game winning at once, so that only one of them ends a hand-edited last line.
    file.lock(kLockWait);
    std::string bytes = files::TextFile::endsInsideALine(path) ? "\r\n" : "";
    bytes += files::ToWindows1252(line);
    bytes += "\r\n";
    file.write(bytes);
    // On the disk before the lock goes: a win is kept through a power cut right after it.
    file.sync();
    file.close();
}

void ScoreFile::clear() {
    files::TextFile file(LocalPath(m_path));
    file.openOrCreate();
    // Emptied under the lock, so never between another copy's check of the last line and its
    // write; and in place, so that a copy waiting for the lock then writes to this very file.
    file.lock(kLockWait);
    file.truncate();
    file.sync();
    file.close();
}

QString ScoreName(const QString& entered) {
    // The name field is one line: of a name pasted with line breaks, only the first line is
    // kept, or the score line would be split in two.
    qsizetype lineEnd = 0;
    while (lineEnd < entered.size() && entered[lineEnd] != u'\r' && entered[lineEnd] != u'\n')
        ++lineEnd;
    // Composed, "é" is one character, as it is one byte in the file.
    QString name = entered.first(lineEnd).normalized(QString::NormalizationForm_C);
    qsizetype end = 0;
    for (qsizetype count = 0; end < name.size() && count < kNameLength; ++count) {
        // A surrogate pair is one character; a lone half is one too, written as "?".
        const bool pair =
            name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    name.truncate(end);
    for (QChar& c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        else if (c == u'|')
            c = QChar(u'¦');
    }
    return name;
}

QString ScoreLine(const QString& entered, const QString& date, const QString& clockText,
                  const QString& mineCountText) {
    return ScoreName(entered) + u'|' + date + u'|' + clockText + u'|' + mineCountText;
}

} // namespace scores
