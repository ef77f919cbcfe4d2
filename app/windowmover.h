#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <optional>

class QAction;
class QEvent;
class QMouseEvent;
class QWidget;

namespace app {

// The main window's own movements: dragged by its surface, stuck to the pointer by the magnet,
// and its title bar shown or removed, whatever the window manager.
class WindowMover : public QObject {
    Q_OBJECT
public:
    // The window's own size, with or without the title bar: the window manager's frame is
    // added around it.
    static constexpr QSize kClientSize{243, 315};

    // `magnet` is the check mark that switches the magnet on.
    WindowMover(QWidget* window, const QAction* magnet);

    // The left-button event the magnet synthesises next alternates between these two.
    enum class MagnetEventKind { LeftDown, LeftUp };
    MagnetEventKind MagnetEvent = MagnetEventKind::LeftDown;

    // A press of any button on a drag surface. The window moves once the pointer does, with
    // the button held; a release before that moves nothing.
    void press(QWidget* surface, const QMouseEvent* event);
    // Every event for the window's widgets, before they see it: true where a drag or the
    // magnet's follow takes it.
    bool filter(QEvent* event);
    bool followingPointer() const { return m_state == State::Following; }

    // Shows the title bar (a close box only) or takes it away. The window keeps its size and
    // the outer top-left corner stays where it was.
    void setTitleBar(bool titled);

    // Minimises the window, which has no minimise button while it shows its title bar.
    void minimise();

private:
    enum class State {
        Idle,
        Pressed,    // a button went down on a drag surface; the pointer has not moved yet
        SystemMove, // the window manager moves the window until the left button goes up
        ManualMove, // we move it, where the window manager cannot or for other buttons
        Following,  // the magnet: the window follows the pointer, no button held
    };

    QRect outer() const;
    QMargins frame() const;
    void moveOuterTo(QPoint topLeft, std::optional<QMargins> knownFrame = std::nullopt);
    void beginMove(QPoint pointer);
    void watchButton();
    void dragEnded();
    void toggleMagnetEvent();
    void startFollowing();
    void holdInput(int attemptsLeft);
    void endFollowing();
    bool followEvent(QEvent* event);

    void applyFlags(bool titled);
    void waitForWithdrawal(unsigned generation);
    void remap();
    void fitFrame(unsigned generation);
    void takeBackMinimise();

    QWidget* m_window;
    const QAction* m_magnet;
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

    bool m_titled = false;
    QPoint m_corner;                // the outer top-left the title bar switch keeps
    QMargins m_titledFrame;         // the window manager's frame, as last seen
    unsigned m_titleGeneration = 0; // a later switch makes an earlier one's steps stale
    QDeadlineTimer m_titleDeadline; // the window manager has this long to settle
    QDeadlineTimer m_nextRequest;   // asks again for the size and place after this
    int m_settledChecks = 0;
    QDeadlineTimer m_minimiseDeadline; // the minimise button's hint is taken back by then
    bool m_minimisedInSwitch = false;  // minimised since the last title bar switch began
};

} // namespace app
