#include "guard.h"

#include "error.h"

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
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kestrimo"), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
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
