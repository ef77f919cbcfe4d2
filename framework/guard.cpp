#include "guard.h"

#include "error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace framework {
namespace {

ErrorBoxHandler& Handler() {
    static ErrorBoxHandler handler;
    return handler;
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
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kestrimo"), text, QMessageBox::Ok,
                    owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon({});
    box.exec();
}

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Error& e) {
        ShowErrorBox(QString::fromStdString(e.what()));
    }
}

} // namespace framework
