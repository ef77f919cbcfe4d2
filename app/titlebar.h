// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

namespace app {

// The main window's title bar shown or removed, whatever the window manager, and its
// minimising, which the title bar's close box alone does not offer.
class TitleBar : public QObject {
    Q_OBJECT
public:
    // The window's own size, with or without the title bar: the window manager's frame is
    // added around it.
    static constexpr QSize kClientSize{243, 315};

    explicit TitleBar(QWidget* window);

    // Shows the title bar (a close box only) or takes it away. The window keeps its size and
    // the outer top-left corner stays where it was.
    void setTitleBar(bool titled);

    // Minimises the window, which has no minimise button while it shows its title bar.
    void minimise();

private:
    void applyFlags(bool titled);
    void waitForWithdrawal(unsigned generation);
    void remap();
    void fitFrame(unsigned generation);
    void takeBackMinimise();

    QWidget* m_window;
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
