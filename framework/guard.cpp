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
