#include "windowmover.h"

#include "framework/x11window.h"

#include <QAction>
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
// How long the window manager may take to let a window go and to frame it again.
constexpr int kTitleSwitchMs = 4000;

} // namespace

WindowMover::WindowMover(QWidget* window, const QAction* magnet)
    : QObject(window), m_window(window), m_magnet(magnet) {
    m_buttonWatch.setInterval(kButtonWatchMs);
    connect(&m_buttonWatch, &QTimer::timeout, this, &WindowMover::watchButton);
}

// The window manager's frame, none where it gives no extents; Qt's own idea where there is no
// window manager to ask (offscreen).
QMargins WindowMover::frame() const {
    QWindow* window = m_window->windowHandle();
    if (framework::IsX11())
        return framework::FrameExtents(window).value_or(QMargins());
    return window ? window->frameMargins() : QMargins();
}

// Qt places a window by its outer corner from the frame it last heard of, which metacity and
// mutter leave in place when they take the frame away; so the window itself is placed.
void WindowMover::moveOuterTo(QPoint topLeft, std::optional<QMargins> knownFrame) {
    const QMargins f = knownFrame.value_or(frame());
    m_window->setGeometry(QRect(topLeft + QPoint(f.left(), f.top()), m_window->size()));
}

QRect WindowMover::outer() const {
    return framework::OuterGeometry(m_window->windowHandle()).value_or(m_window->frameGeometry());
}

// --- Dragging -----------------------------------------------------------------------------------

void WindowMover::press(QWidget* surface, const QMouseEvent* event) {
    if (m_state != State::Idle)
        return;
    m_surface = surface;
    m_button = event->button();
    m_pressedAt = event->globalPosition().toPoint();
    m_pressInFrame = m_pressedAt - outer().topLeft();
    m_state = State::Pressed;
    m_buttonWatch.start();
}

bool WindowMover::filter(QEvent* event) {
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
            moveOuterTo(pointer - m_pressInFrame);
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
        return true;
    default:
        return false;
    }
}

// Qt's startSystemMove asks for the left button, whatever is held; the window manager would
// then wait for a left release that never comes. Other buttons move the window by hand, and so
// does a left button released already, with the release still on its way to us (a flick): the
// window manager's move begun now would outlive that release, and the window would stick to
// the pointer; ours follows the motions queued before it, and ends there.
void WindowMover::beginMove(QPoint pointer) {
    if (m_button == Qt::LeftButton && framework::ButtonHeld(Qt::LeftButton) != false) {
        m_movePointer = pointer;
        m_moveStart = outer().topLeft();
        m_movedBySystem = false;
        if (framework::StartSystemMove(m_window->windowHandle(), m_pressedAt)) {
            m_state = State::SystemMove;
            return;
        }
    }
    m_state = State::ManualMove;
    m_buttonWatch.stop(); // the grab brings the release, after every motion before it
    if (m_surface)
        m_surface->grabMouse();
    moveOuterTo(pointer - m_pressInFrame);
}

// The window manager's move takes the pointer, so the release goes to it, not to us; and a
// press whose release we missed must not leave a drag pending.
void WindowMover::watchButton() {
    if (m_state != State::Pressed && m_state != State::SystemMove) {
        m_buttonWatch.stop();
        return;
    }
    if (m_state == State::SystemMove && outer().topLeft() != m_moveStart)
        m_movedBySystem = true;
    if (framework::ButtonHeld(m_button) == false)
        dragEnded();
}

void WindowMover::dragEnded() {
    m_buttonWatch.stop();
    if (m_state == State::ManualMove && m_surface)
        m_surface->releaseMouse();
    // Released before the window manager's move took the pointer, or before it saw a motion:
    // that move may never start, or outlive the release, or end where it began (KWin puts the
    // pointer back where the press was). It is called off, and the window goes where the drag
    // had taken the pointer.
    if (m_state == State::SystemMove && !m_movedBySystem && outer().topLeft() == m_moveStart) {
        framework::CancelSystemMove(m_window->windowHandle());
        moveOuterTo(m_movePointer - m_pressInFrame);
    }
    m_state = State::Idle;
    m_surface = nullptr;
    if (!m_magnet->isChecked())
        return;
    toggleMagnetEvent();
    // A synthesised press after the drag: the window follows the pointer until a click.
    if (MagnetEvent == MagnetEventKind::LeftDown)
        startFollowing();
}

void WindowMover::toggleMagnetEvent() {
    MagnetEvent = MagnetEvent == MagnetEventKind::LeftDown ? MagnetEventKind::LeftUp
                                                           : MagnetEventKind::LeftDown;
}

// --- The magnet's follow ------------------------------------------------------------------------

void WindowMover::startFollowing() {
    m_state = State::Following;
    m_followPressed = false;
    m_followStart.reset();
    m_window->setMouseTracking(true);
    m_window->grabMouse();
    // Esc ends the follow, wherever the keyboard focus was.
    m_window->grabKeyboard();
    holdInput(50);
}

// Right after its move the window manager may still hold the pointer, and then our grab fails
// without a word from Qt; ask again until it holds, or the follow has ended.
void WindowMover::holdInput(int attemptsLeft) {
    QWindow* window = m_window->windowHandle();
    if (m_state != State::Following || !window || attemptsLeft <= 0)
        return;
    const bool mouse = window->setMouseGrabEnabled(true);
    const bool keyboard = window->setKeyboardGrabEnabled(true);
    if (mouse && keyboard)
        return;
    QTimer::singleShot(20, this, [this, attemptsLeft] { holdInput(attemptsLeft - 1); });
}

void WindowMover::endFollowing() {
    m_state = State::Idle;
    m_window->releaseMouse();
    m_window->releaseKeyboard();
    m_window->setMouseTracking(false);
    // The click ends the magnet's own drag, which ends like any other.
    if (m_magnet->isChecked())
        toggleMagnetEvent();
}

bool WindowMover::followEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        if (!m_followStart)
            m_followStart = outer().topLeft();
        moveOuterTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressInFrame);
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
            moveOuterTo(*m_followStart);
        return true;
    default:
        return false;
    }
}

// --- The title bar ------------------------------------------------------------------------------

// A fixed size, and a close box as the only button: the window is never resized or maximised.
// (Qt takes a close box for a title bar, and would drop FramelessWindowHint for it.)
void WindowMover::applyFlags(bool titled) {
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
void WindowMover::setTitleBar(bool titled) {
    const bool switching = !m_titleDeadline.hasExpired();
    m_titled = titled;
    m_minimisedInSwitch = false;
    const unsigned generation = ++m_titleGeneration;
    // Hidden (not yet shown, or "Cacher"): the next showing maps it with the new flags.
    if (!m_window->isVisible() && !switching) {
        applyFlags(titled);
        return;
    }
    if (!framework::IsX11()) {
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
        QTimer::singleShot(150, this, [place, generation, this] {
            if (generation == m_titleGeneration)
                place();
        });
        return;
    }
    // A switch still under way keeps the corner it started from.
    if (!switching)
        m_corner = outer().topLeft();
    m_titleDeadline.setRemainingTime(kTitleSwitchMs);
    m_window->hide();
    waitForWithdrawal(generation);
}

void WindowMover::waitForWithdrawal(unsigned generation) {
    if (generation != m_titleGeneration)
        return;
    if (framework::IsWithdrawn(m_window->windowHandle()) || m_titleDeadline.hasExpired()) {
        remap();
        return;
    }
    QTimer::singleShot(10, this, [this, generation] { waitForWithdrawal(generation); });
}

void WindowMover::remap() {
    applyFlags(m_titled);
    moveOuterTo(m_corner, m_titled ? m_titledFrame : QMargins());
    m_window->show();
    m_settledChecks = 0;
    m_nextRequest.setRemainingTime(100);
    fitFrame(m_titleGeneration);
}

// Once the window manager has framed the window (or not), the frame is known, and so where the
// window goes for the outer corner to stay; ask for that place (and the window's own size,
// should the window manager have changed it) until X shows it, and hold a moment to be sure
// the window manager has done with it.
void WindowMover::fitFrame(unsigned generation) {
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
        QTimer::singleShot(ms, this, [this, generation] { fitFrame(generation); });
    };
    const QMargins frame = this->frame();
    if (!late && (!framework::IsManaged(window) || (frame.top() > 0) != m_titled)) {
        again(20);
        return;
    }
    if (m_titled)
        m_titledFrame = frame;
    if (outer() == QRect(m_corner, kClientSize.grownBy(frame)) && m_window->size() == kClientSize) {
        if (m_settledChecks++ == 0) {
            // A fresh map may come up below the others, and without the keyboard.
            framework::KeepAbove(window);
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
        moveOuterTo(m_corner, frame);
        m_nextRequest.setRemainingTime(100);
    }
    again(20);
}

void WindowMover::minimise() {
    m_minimisedInSwitch = true;
    QWindow* window = m_window->windowHandle();
    if (!m_titled || !window) {
        m_window->showMinimized();
        return;
    }
    // Offered for this one request: the window manager reads the hint before the request,
    // and a window that is already minimised keeps that state when it is taken back.
    framework::SetMinimiseAllowed(window, true);
    m_window->showMinimized();
    m_minimiseDeadline.setRemainingTime(2000);
    takeBackMinimise();
}

void WindowMover::takeBackMinimise() {
    QWindow* window = m_window->windowHandle();
    if (!window)
        return;
    if (!framework::IsIconic(window) && !m_minimiseDeadline.hasExpired()) {
        QTimer::singleShot(20, this, &WindowMover::takeBackMinimise);
        return;
    }
    framework::SetMinimiseAllowed(window, false);
}

} // namespace app
