// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace scores {

// The score file "KestrimoInI.txt" beside the program: one line per won game, oldest first,
// each ending in CR LF and holding four fields joined by "|":
//   name|date|clock|mines      e.g. "BOSS|14/12/2024| 01:23|10"
// The clock keeps its leading space. Lines are only ever appended, or all cleared at once.
// Copies of the game running at once on one file each append or clear under the file's lock
// (TextFile::lock), so that every line lands whole.
class ScoreFile {
public:
    static QString fileName() { return QStringLiteral("KestrimoInI.txt"); }

    // The score-file step of start-up. The path is set first and kept even when the creation
    // fails. A missing file is created empty; an existing one is left as it is. A folder of
    // that name counts as no file, so its creation fails ("Accès au fichier refusé").
    void createIfMissing(const QString& programDir);
    const QString& path() const { return m_path; }

    // Appends one line and CR LF; never creates the file. A last line left without a line end
    // (a file edited by hand) first gets one, so that two lines never merge.
    void appendLine(const QString& line);
    // Empties the file, creating it when missing.
    void clear();

private:
    QString m_path;
};

// The name as the file keeps it: its first 15 characters, with only a-z upper-cased (so "é"
// stays), and "|" written as "¦" so that a name never shifts the columns of its line. Only its
// first line counts, so that it never splits its line either.
QString ScoreName(const QString& entered);

// The line of one won game, without its line end.
QString ScoreLine(const QString& entered, const QString& date, const QString& clockText,
                  const QString& mineCountText);

} // namespace scores
