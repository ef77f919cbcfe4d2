// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowdrag.h"

#include "desktop/x11window.h"
#include "framework/guard.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

// How far the pointer travels with the button held before the window moves: a tap, or a
// click that trembles a little, moves nothing.
constexpr int kMoveThreshold = 3;
// How often the button's state is read while a drag waits for its release.
constexpr int kButtonWatchMs = 10;

} // namespace

WindowDrag::WindowDrag(QWidget* window, const QList<QWidget*>& surfaces, const QAction* magnet)
    : QObject(window), m_window(window), m_magnet(magnet) {
    m_buttonWatch.setInterval(kButtonWatchMs);
    connect(&m_buttonWatch, &QTimer::timeout, this,
            [this] { framework::Guard([this] { watchButton(); }); });
    for (QWidget* surface : surfaces)
        surface->installEventFilter(this);
}

// A second press during a drag changes nothing, but is no press of the surface's either.
bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    framework::Guard(
        [&] { press(static_cast<QWidget*>(watched), static_cast<const QMouseEvent*>(event)); });
    return true;
}

// The application's filter installed last runs first: this one is installed as each drag
// begins, so it comes before the window's own (its Esc quits; here it ends the follow).
bool WindowDrag::Watch::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_drag.m_window)
        return false;
    bool taken = true; // one that failed half-way is not handed on
    framework::Guard([&] { taken = m_drag.dragEvent(event); });
    return taken;
}

void WindowDrag::setState(State state) {
    const bool watching = m_state != State::Idle;
    m_state = state;
    if (watching == (state != State::Idle))
        return;
    if (watching)
        QCoreApplication::instance()->removeEventFilter(&m_watch);
    else
        QCoreApplication::instance()->installEventFilter(&m_watch);
}

// --- Dragging -----------------------------------------------------------------------------------

void WindowDrag::press(QWidget* surface, const QMouseEvent* event) {
    if (m_state != State::Idle)
        return;
    m_surface = surface;
    m_button = event->button();
    m_pressedAt = event->globalPosition().toPoint();
    m_pressInFrame = m_pressedAt - desktop::OuterRect(m_window).topLeft();
    setState(State::Pressed);
    m_buttonWatch.start();
}

bool WindowDrag::dragEvent(QEvent* event) {
    if (m_state == State::Idle)
        return false;
    if (m_state == State::Following)
        return followEvent(event);

    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pointer = mouse->globalPosition().toPoint();
        if (!(mouse->buttons() & m_button))
            dragEnded(); // a release we never saw
        else if (m_state == State::Pressed &&
                 (pointer - m_pressedAt).manhattanLength() >= kMoveThreshold)
            beginMove(pointer);
        else if (m_state == State::ManualMove)
            desktop::MoveOuterTo(m_window, pointer - m_pressInFrame);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == m_button)
            dragEnded();
        return true;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click: its own handler runs (the clock's font).
        return false;
    case QEvent::MouseButtonPress:
        // The drag's own button down again: it was let go, and the release went to the window
        // manager's move before our next look at the button. That drag is over, and this
        // press is the player's next one.
        if (static_cast<QMouseEvent*>(event)->button() != m_button)
            return true;
        dragEnded();
        return m_state == State::Following && followEvent(event);
    default:
        return false;
    }
}

// Qt's startSystemMove asks for the left button, whatever is held; the window manager would
// then wait for a left release that never comes. Other buttons move the window by hand, and so
// does a left button released already, with the release still on its way to us (a flick): the
// window manager's move begun now would outlive that release, and the window would stick to
// the pointer; ours follows the motions queued before it, and ends there.
void WindowDrag::beginMove(QPoint pointer) {
    // A Wayland client can neither place its window nor hold the pointer: the compositor moves
    // it (xdg_toplevel.move), whatever the button, and keeps the release. The drag is then
    // over for us.
    if (desktop::IsWayland()) {
        m_buttonWatch.stop();
        m_surface = nullptr;
        setState(State::Idle);
        if (QWindow* handle = m_window->windowHandle())
            handle->startSystemMove();
        return;
    }
    if (m_button == Qt::LeftButton && desktop::ButtonHeld(Qt::LeftButton) != false) {
        m_movePointer = pointer;
        m_moveStart = desktop::OuterRect(m_window).topLeft();
        m_movedBySystem = false;
        if (desktop::StartSystemMove(m_window->windowHandle(), m_pressedAt)) {
            setState(State::SystemMove);
            return;
        }
    }
    setState(State::ManualMove);
    m_buttonWatch.stop(); // the grab brings the release, after every motion before it
    if (m_surface)
        m_surface->grabMouse();
    desktop::MoveOuterTo(m_window, pointer - m_pressInFrame);
}

// The window manager's move takes the pointer, so the release goes to it, not to us; and a
// press whose release we missed must not leave a drag pending.
void WindowDrag::watchButton() {
    if (m_state != State::Pressed && m_state != State::SystemMove) {
        m_buttonWatch.stop();
        return;
    }
    if (m_state == State::SystemMove && desktop::OuterRect(m_window).topLeft() != m_moveStart)
        m_movedBySystem = true;
    if (desktop::ButtonHeld(m_button) == false)
        dragEnded();
}

void WindowDrag::dragEnded() {
    m_buttonWatch.stop();
    if (m_state == State::ManualMove && m_surface)
        m_surface->releaseMouse();
    // Released before the window manager's move took the pointer, or before it saw a motion:
    // that move may never start, or outlive the release, or end where it began (KWin puts the
    // pointer back where the press was). It is called off, and the window goes where the drag
    // had taken the pointer.
    bool movedBySystem = m_state == State::SystemMove;
    if (movedBySystem && !m_movedBySystem &&
        desktop::OuterRect(m_window).topLeft() == m_moveStart) {
        desktop::CancelSystemMove(m_window->windowHandle());
        desktop::MoveOuterTo(m_window, m_movePointer - m_pressInFrame);
        movedBySystem = false;
    }
    m_surface = nullptr;
    // The follow moves the window itself and holds the pointer, which a Wayland client cannot:
    // there the magnet does nothing.
    if (m_magnet->isChecked() && !desktop::IsWayland()) {
        toggleMagnetEvent();
        // A synthesised press after the drag: the window follows the pointer until a click.
        if (MagnetEvent == MagnetEventKind::LeftDown) {
            startFollowing(movedBySystem);
            return;
        }
    }
    setState(State::Idle);
}

void WindowDrag::toggleMagnetEvent() {
    MagnetEvent = MagnetEvent == MagnetEventKind::LeftDown ? MagnetEventKind::LeftUp
                                                           : MagnetEventKind::LeftDown;
}

// --- The magnet's follow ------------------------------------------------------------------------

void WindowDrag::startFollowing(bool afterSystemMove) {
    setState(State::Following);
    m_followPressed = false;
    m_followStart.reset();
    m_window->setMouseTracking(true);
    m_window->grabMouse();
    // Esc ends the follow, wherever the keyboard focus was; under XWayland the window, active
    // since the drag's press, keeps the keyboard without a grab. The compositor learns nothing
    // of an X keyboard grab: KWin then drops the window's activation as the grab ends, and the
    // keys after the follow went to no window.
    if (!desktop::IsXWayland())
        m_window->grabKeyboard();
    holdInput(50);
    // After the window manager's move, under XWayland, the release may come only with the next
    // motion, at its place, and Qt drops that motion as no move: the window catches up with the
    // pointer now. (Elsewhere the pointer is still where that move left the window.)
    if (afterSystemMove)
        follow(QCursor::pos());
}

// Right after its move the window manager may still hold the pointer, and then our grab fails
// without a word from Qt; ask again until it holds, or the follow has ended.
void WindowDrag::holdInput(int attemptsLeft) {
    QWindow* window = m_window->windowHandle();
    if (m_state != State::Following || !window || attemptsLeft <= 0)
        return;
    const bool mouse = window->setMouseGrabEnabled(true);
    const bool keyboard = desktop::IsXWayland() || window->setKeyboardGrabEnabled(true);
    if (mouse && keyboard)
        return;
    QTimer::singleShot(20, this, [this, attemptsLeft] {
        framework::Guard([this, attemptsLeft] { holdInput(attemptsLeft - 1); });
    });
}

void WindowDrag::endFollowing() {
    setState(State::Idle);
    m_window->releaseMouse();
    m_window->releaseKeyboard();
    m_window->setMouseTracking(false);
    // The click ends the magnet's own drag, which ends like any other.
    if (m_magnet->isChecked())
        toggleMagnetEvent();
}

void WindowDrag::follow(QPoint pointer) {
    const QPoint outer = desktop::OuterRect(m_window).topLeft();
    if (!m_followStart)
        m_followStart = outer;
    if (pointer - m_pressInFrame != outer)
        desktop::MoveOuterTo(m_window, pointer - m_pressInFrame);
}

bool WindowDrag::followEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_followPressed = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_followPressed)
            endFollowing();
        return true;
    case QEvent::KeyPress:
        // As with the window manager's own move: Esc ends it where it began.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        endFollowing();
        if (m_followStart)
            desktop::MoveOuterTo(m_window, *m_followStart);
        return true;
    default:
        return false;
    }
}

} // namespace app
