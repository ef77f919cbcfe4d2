// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "guard.h"

#include "dialogs.h"
#include "error.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace framework {
namespace {

ErrorBoxHandler& Handler() {
    static ErrorBoxHandler handler;
    return handler;
}

QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window))
            return window;
    return nullptr;
}

} // namespace

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    Handler() = std::move(handler);
}

void ShowErrorBox(const QString& message) {
    const QString text = QString::fromStdString(ErrorBoxText(message.toStdString()));
    if (Handler()) {
        Handler()(text);
        return;
    }
    // Above whichever window raised it; the main window and the Hall of Fame stay on top.
    // An error of a tray command may come while no window of the program is active: the box
    // then belongs to the main window, which it blocks.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    if (!owner)
        owner = MainWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kestrimo"), text, QMessageBox::Ok,
                    owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon({});
    ExecModal(box);
}

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Error& e) {
        ShowErrorBox(QString::fromStdString(e.what()));
    }
}

} // namespace framework
