#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal dialog of the given type once it is open. A modal dialog runs its own
// loop, so the answer comes from a timer that looks for it; it gives up after a deadline.
template <class Dialog>
void AnswerNextDialog(std::function<void(Dialog*)> answer, int deadlineMs = 5000) {
    auto* poll = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && elapsed->elapsed() < deadlineMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete elapsed;
        if (dialog)
            answer(dialog);
    });
    poll->start(5);
}
