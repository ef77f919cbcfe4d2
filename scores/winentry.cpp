// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "winentry.h"

#include "scorefile.h"
#include "tscore.h"

#include "framework/dialogs.h"
#include "scores/shortdate.h"

#include <QMessageBox>
#include <QPushButton>

namespace scores {

// Asks the questions of the score commands and applies the answers to the score file. WinEntry
// keeps a strict order of name, date, append and window, because the Hall of Fame reads the file
// when it is shown and must find the new line there. The prompts and the date come through
// ScoreEnvironment, whose defaults include AskName and ConfirmClear.
QString AskName(QWidget* parent) {
    QString name = QStringLiteral("Boss");
    framework::InputQuery(parent, QStringLiteral("Vous avez gagné !!!"),
                          QStringLiteral("Bravo !! Entrez votre nom (15 cars.)"), name);
    return name;
}

bool ConfirmClear(QWidget* parent) {
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Avertissement"),
                        QStringLiteral("Voulez-vous vraiment effacer les scores"),
                        QMessageBox::Yes | QMessageBox::No, parent);
    warning.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    warning.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    warning.setDefaultButton(QMessageBox::Yes);
    // Esc and the close box answer No, so dismissing the warning clears nothing, while Enter takes
    // the default button, Yes.
    warning.setEscapeButton(QMessageBox::No);
    framework::SetDialogFrame(warning);
    framework::CentreOnScreen(&warning);
    return framework::ExecModal(warning) == QMessageBox::Yes;
}

void WinEntry(QWidget* parent, ScoreFile& file, TScore& hallOfFame, const WinFacts& facts,
              const ScoreEnvironment& environment) {
    const QString name = environment.askName(parent);
    // The date of the moment the name was given.
    const QString date = scores::ShortDate(environment.today());
    file.appendLine(ScoreLine(name, date, facts.clockText, facts.mineCountText));
    framework::ExecModal(hallOfFame);
}

void ClearScores(QWidget* parent, ScoreFile& file, const ScoreEnvironment& environment) {
    if (environment.confirmClear(parent))
        file.clear();
}

} // namespace scores
