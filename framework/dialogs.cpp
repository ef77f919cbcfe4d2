// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs.h"

#include "termination.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

namespace framework {

int TitleBarWidth(const QString& title) {
    // GNOME's title font, "Cantarell Bold 11", is the largest of the common ones.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(std::max(font.pointSize(), 11));
    // The icon and the close box take about a title bar's height each, plus the frame's edges.
    constexpr int kBesideTheTitle = 96;
    return QFontMetrics(font).horizontalAdvance(title) + kBesideTheTitle;
}

void SetDialogFrame(QDialog& dialog) {
    const Qt::WindowFlags type = dialog.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    const Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint |
                                  (dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    if (dialog.windowFlags() != flags)
        dialog.setWindowFlags(flags);
    if (dialog.minimumSize() == dialog.maximumSize())
        return;
    dialog.adjustSize();
    // A layout that sets the dialog's smallest and largest size (QInputDialog's) would undo
    // the fixed size below at its next activation.
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setFixedSize(std::max(dialog.width(), TitleBarWidth(dialog.windowTitle())),
                        dialog.height());
}

int ExecModal(QDialog& dialog) {
    // The program is ending: no new dialog waits for an answer.
    if (TerminationRequested())
        return QDialog::Rejected;
    SetDialogFrame(dialog);
    // Application-modal would block every other window of the program, the tray icon's
    // among them.
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void CentreOnScreen(QWidget* window, QSize size) {
    if (!size.isValid())
        size = window->size();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QRect(QPoint(), size).center());
}

bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // Set here: some platform themes replace Qt's own texts.
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setMaxLength(255);
        field->selectAll();
    }
    SetDialogFrame(dialog);
    CentreOnScreen(&dialog);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace framework
