#include "winentry.h"

#include "classiclook.h"
#include "scorefile.h"
#include "tscore.h"

#include "framework/shortdate.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace scores {

QString AskName(QWidget* parent) {
    const QString offered = QStringLiteral("Boss");
    QInputDialog prompt(parent);
    prompt.setWindowTitle(QStringLiteral("Vous avez gagné !!!"));
    prompt.setLabelText(QStringLiteral("Bravo !! Entrez votre nom (15 cars.)"));
    prompt.setTextValue(offered);
    // Set here: some platform themes replace Qt's own texts.
    prompt.setOkButtonText(QStringLiteral("OK"));
    prompt.setCancelButtonText(QStringLiteral("Annuler"));
    if (auto* field = prompt.findChild<QLineEdit*>()) {
        field->setMaxLength(255);
        field->selectAll();
    }
    prompt.adjustSize();
    classic::CentreOnScreen(&prompt);
    return prompt.exec() == QDialog::Accepted ? prompt.textValue() : offered;
}

bool ConfirmClear(QWidget* parent) {
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Avertissement"),
                        QStringLiteral("Voulez-vous vraiment effacer les scores"),
                        QMessageBox::Yes | QMessageBox::No, parent);
    warning.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
    warning.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
    warning.setDefaultButton(QMessageBox::Yes);
    warning.setEscapeButton(QMessageBox::No);
    warning.adjustSize();
    classic::CentreOnScreen(&warning);
    return warning.exec() == QMessageBox::Yes;
}

void WinEntry(QWidget* parent, ScoreFile& file, TScore& hallOfFame, const WinFacts& facts,
              const ScoreEnvironment& environment) {
    const QString name = environment.askName(parent);
    // The date, the clock and the count of the moment the name was given, not of the win.
    const QString date = framework::ShortDate(environment.today());
    const QString clockText = facts.clockText();
    file.AppendLine(ScoreLine(name, date, clockText, facts.mineCountText()));
    hallOfFame.exec();
}

void ClearScores(QWidget* parent, ScoreFile& file, const ScoreEnvironment& environment) {
    if (environment.confirmClear(parent))
        file.Clear();
}

} // namespace scores
