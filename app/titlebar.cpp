// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "titlebar.h"

#include "desktop/x11window.h"
#include "framework/guard.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace app {

namespace {

// How long the window manager may take to let a window go and to frame it again.
constexpr int kTitleSwitchMs = 4000;

// Runs a step of the switch after `ms` milliseconds, as long as `context` lives.
void Later(QObject* context, int ms, std::function<void()> step) {
    QTimer::singleShot(ms, context, [step = std::move(step)] { framework::Guard(step); });
}

} // namespace

TitleBar::TitleBar(QWidget* window) : QObject(window), m_window(window) {}

// A fixed size, and a close box as the only button: the window is never resized or maximised.
// (Qt takes a close box for a title bar, and would drop FramelessWindowHint for it.)
void TitleBar::applyFlags(bool titled) {
    const Qt::WindowFlags flags =
        Qt::Window | Qt::WindowStaysOnTopHint |
        (titled ? Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                : Qt::FramelessWindowHint);
    if (m_window->windowFlags() != flags)
        m_window->setWindowFlags(flags);
    m_window->setFixedSize(kClientSize);
}

// Window managers keep the frame of a mapped window whose decorations change (metacity and
// mutter keep the title bar's room, empty, and shrink the window into what is left). So the
// window is withdrawn, and mapped again with its new decorations once the window manager has
// let it go.
void TitleBar::setTitleBar(bool titled) {
    const bool switching = !m_titleDeadline.hasExpired();
    m_titled = titled;
    m_minimisedInSwitch = false;
    const unsigned generation = ++m_titleGeneration;
    // Hidden (not yet shown, or "Cacher"): the next showing maps it with the new flags.
    if (!m_window->isVisible() && !switching) {
        applyFlags(titled);
        return;
    }
    if (!desktop::IsX11()) {
        // No window manager's frame to wait for; Qt learns its own after the show.
        const QPoint corner = m_window->frameGeometry().topLeft();
        applyFlags(titled);
        m_window->show();
        const auto place = [this, corner] {
            const QWindow* window = m_window->windowHandle();
            const QMargins frame = window ? window->frameMargins() : QMargins();
            m_window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), kClientSize));
        };
        place();
        Later(this, 150, [place, generation, this] {
            if (generation == m_titleGeneration)
                place();
        });
        return;
    }
    // A switch still under way keeps the corner it started from.
    if (!switching)
        m_corner = desktop::OuterRect(m_window).topLeft();
    m_titleDeadline.setRemainingTime(kTitleSwitchMs);
    m_window->hide();
    waitForWithdrawal(generation);
}

void TitleBar::waitForWithdrawal(unsigned generation) {
    if (generation != m_titleGeneration)
        return;
    if (desktop::IsWithdrawn(m_window->windowHandle()) || m_titleDeadline.hasExpired()) {
        remap();
        return;
    }
    Later(this, 10, [this, generation] { waitForWithdrawal(generation); });
}

void TitleBar::remap() {
    applyFlags(m_titled);
    desktop::MoveOuterTo(m_window, m_corner, m_titled ? m_titledFrame : QMargins());
    m_window->show();
    m_settledChecks = 0;
    m_nextRequest.setRemainingTime(100);
    fitFrame(m_titleGeneration);
}

// Once the window manager has framed the window (or not), the frame is known, and so where the
// window goes for the outer corner to stay; ask for that place (and the window's own size,
// should the window manager have changed it) until X shows it, and hold a moment to be sure
// the window manager has done with it.
void TitleBar::fitFrame(unsigned generation) {
    if (generation != m_titleGeneration)
        return;
    // Minimised meanwhile (F2 right after F3): raising or activating it now would undo that.
    // Asked of us, not read from Qt's window state: mutter 48 may leave WM_STATE at Iconic on
    // the window we withdrew, which Qt takes for a minimise until the window is managed again.
    if (m_minimisedInSwitch) {
        m_titleDeadline = QDeadlineTimer();
        return;
    }
    QWindow* window = m_window->windowHandle();
    const bool late = m_titleDeadline.hasExpired();
    const auto again = [this, generation](int ms) {
        Later(this, ms, [this, generation] { fitFrame(generation); });
    };
    const QMargins frame = desktop::WindowFrame(m_window);
    if (!late && (!desktop::IsManaged(window) || (frame.top() > 0) != m_titled)) {
        again(20);
        return;
    }
    if (m_titled)
        m_titledFrame = frame;
    if (desktop::OuterRect(m_window) == QRect(m_corner, kClientSize.grownBy(frame)) &&
        m_window->size() == kClientSize) {
        if (m_settledChecks++ == 0) {
            // A fresh map may come up below the others, and without the keyboard.
            desktop::KeepAbove(window);
            m_window->raise();
            m_window->activateWindow();
        }
        if (m_settledChecks < 3 && !late)
            again(50);
        else
            m_titleDeadline = QDeadlineTimer(); // done
        return;
    }
    m_settledChecks = 0;
    if (late) {
        m_titleDeadline = QDeadlineTimer();
        return;
    }
    if (m_nextRequest.hasExpired()) {
        if (m_window->size() != kClientSize)
            m_window->resize(kClientSize);
        desktop::MoveOuterTo(m_window, m_corner, frame);
        m_nextRequest.setRemainingTime(100);
    }
    again(20);
}

void TitleBar::minimise() {
    m_minimisedInSwitch = true;
    QWindow* window = m_window->windowHandle();
    if (!m_titled || !window) {
        m_window->showMinimized();
        return;
    }
    // Offered for this one request: the window manager reads the hint before the request,
    // and a window that is already minimised keeps that state when it is taken back.
    desktop::SetMinimiseAllowed(window, true);
    m_window->showMinimized();
    m_minimiseDeadline.setRemainingTime(2000);
    takeBackMinimise();
}

void TitleBar::takeBackMinimise() {
    QWindow* window = m_window->windowHandle();
    if (!window)
        return;
    if (!desktop::IsIconic(window) && !m_minimiseDeadline.hasExpired()) {
        Later(this, 20, [this] { takeBackMinimise(); });
        return;
    }
    desktop::SetMinimiseAllowed(window, false);
}

} // namespace app
