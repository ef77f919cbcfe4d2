// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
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

// Answers the modal dialogs that a call opens, in order: each new modal window gets the next
// answer. A modal window runs its own loop, so the answers come from a timer that looks for
// it. A window beyond the script is counted as unexpected and rejected, so no test hangs.
class ModalScript : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalScript(std::deque<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(5);
    }

    int unexpected = 0;
    bool done() const { return m_answers.empty(); }

protected:
    // The same window shown again is a new dialog to answer.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == m_current) {
            watched->removeEventFilter(this);
            m_current = nullptr;
        }
        return false;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == m_current)
            return; // not answered yet, or an answer that left it open
        m_current = modal;
        if (!modal)
            return;
        modal->installEventFilter(this);
        if (m_answers.empty()) {
            ++unexpected;
            QMetaObject::invokeMethod(modal, "reject");
            return;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(modal);
    }

    std::deque<Answer> m_answers;
    QPointer<QWidget> m_current;
    QTimer m_poll;
};
