// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace scores {

class ScoreFile;
class TScore;

// The name prompt after a win: "Boss" offered, selected. Returns the field's text when it ends
// with "OK", and "Boss" when it ends any other way ("Annuler", Esc, the close box).
QString AskName(QWidget* parent);
// The warning before the scores are cleared. True only for "&Oui".
bool ConfirmClear(QWidget* parent);

// What the score commands take from the world; tests replace these.
struct ScoreEnvironment {
    std::function<QString(QWidget* parent)> askName = AskName;
    std::function<bool(QWidget* parent)> confirmClear = ConfirmClear;
    std::function<QDate()> today = QDate::currentDate; // local; written as scores::ShortDate
};

// What the score line takes from the main window, read as the won board is revealed: a
// command run while the name is asked (a new game from the tray) resets the clock and may
// change the count.
struct WinFacts {
    QString clockText;
    QString mineCountText;
};

// The rest of a win, after the board is revealed: asks the name, then takes the date, appends
// the line with the won game's facts to the score file and shows the Hall of Fame modally. When the
// append fails it raises, and the Hall of Fame is not shown.
void WinEntry(QWidget* parent, ScoreFile& file, TScore& hallOfFame, const WinFacts& facts,
              const ScoreEnvironment& environment = {});

// "Effacer Scores": after a "&Oui" to the warning, empties the score file (creating it when
// missing). A file that may not be written raises and keeps its lines.
void ClearScores(QWidget* parent, ScoreFile& file, const ScoreEnvironment& environment = {});

} // namespace scores
