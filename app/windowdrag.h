// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <optional>

class QAction;
class QEvent;
class QMouseEvent;
class QWidget;

namespace app {

// The main window dragged by its surfaces, and stuck to the pointer by the magnet after a drag.
class WindowDrag : public QObject {
    Q_OBJECT
public:
    // `surfaces` are the window's widgets a press drags it by; `magnet` is the check mark that
    // switches the magnet on.
    WindowDrag(QWidget* window, const QList<QWidget*>& surfaces, const QAction* magnet);

    // The left-button event the magnet synthesises next alternates between these two.
    enum class MagnetEventKind { LeftDown, LeftUp };
    MagnetEventKind MagnetEvent = MagnetEventKind::LeftDown;

    bool followingPointer() const { return m_state == State::Following; }

protected:
    // A press of any button on a surface. The window moves once the pointer does, with the
    // button held; a release before that moves nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State {
        Idle,
        Pressed,    // a button went down on a surface; the pointer has not moved yet
        SystemMove, // the window manager moves the window until the left button goes up
        ManualMove, // we move it, where the window manager cannot or for other buttons
        Following,  // the magnet: the window follows the pointer, no button held
    };

    // While a drag or the follow is under way it sees every event of the window's widgets
    // first, before the window's own key handling and wherever the pointer is.
    class Watch : public QObject {
    public:
        explicit Watch(WindowDrag& drag) : m_drag(drag) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        WindowDrag& m_drag;
    };

    void setState(State state);
    void press(QWidget* surface, const QMouseEvent* event);
    bool dragEvent(QEvent* event);
    void beginMove(QPoint pointer);
    void watchButton();
    void dragEnded();
    void toggleMagnetEvent();
    void startFollowing(bool afterSystemMove);
    void holdInput(int attemptsLeft);
    void follow(QPoint pointer);
    void endFollowing();
    bool followEvent(QEvent* event);

    QWidget* m_window;
    const QAction* m_magnet;
    Watch m_watch{*this};
    State m_state = State::Idle;
    QPointer<QWidget> m_surface;
    Qt::MouseButton m_button = Qt::NoButton;
    QPoint m_pressedAt;    // global
    QPoint m_pressInFrame; // the press, from the window's outer top-left corner
    // The pointer (global) and the outer top-left when the window manager's move began, and
    // whether that move has moved the window since.
    QPoint m_movePointer;
    QPoint m_moveStart;
    bool m_movedBySystem = false;
    QTimer m_buttonWatch;
    std::optional<QPoint> m_followStart; // the outer top-left before the follow moved it
    bool m_followPressed = false;
};

} // namespace app
