// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor the comparison measures Kestrimo against: the least a Qt 6 Widgets program with a
// window like ours costs. A QMainWindow with a menu bar and a 200 x 200 label. A 1 Hz timer
// writes the seconds into the label, as a game clock would: from the first press on the label,
// as a game's clock starts at its first press, or from the start with --clock.
// bare_window.cpp is that floor, and with --fonts the same window showing the game's three
// fonts; bare_tick_sound.cpp adds the tick sample the game plays at every second of its clock.
#pragma once

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <functional>
#include <utility>

namespace bench {

class ClockLabel : public QLabel {
public:
    // `tick` runs as the clock starts and at every second, before the label shows it: the game
    // plays its tick at the press that starts its clock, and at every second.
    explicit ClockLabel(std::function<void()> tick)
        : QLabel(QStringLiteral("00:00")), m_tick(std::move(tick)) {
        setFixedSize(200, 200);
        setAlignment(Qt::AlignCenter);
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_tick)
                m_tick();
            ++m_seconds;
            setText(QStringLiteral("%1:%2")
                        .arg(m_seconds / 60, 2, 10, QLatin1Char('0'))
                        .arg(m_seconds % 60, 2, 10, QLatin1Char('0')));
        });
    }
    void startClock() {
        if (m_timer.isActive())
            return;
        if (m_tick)
            m_tick();
        m_timer.start();
    }

protected:
    void mousePressEvent(QMouseEvent*) override { startClock(); }

private:
    std::function<void()> m_tick;
    QTimer m_timer;
    int m_seconds = 0;
};

// The fonts the game's window shows at start-up, each on its text there: the window's own
// 11 px font (its menu bar's), the clock's DSEG7 Classic and the faces' DejaVu Sans Bold
// (app/tform1.cpp, framework::TitleFont). Finding and rasterising them is a start-up cost that
// no game with a clock and faces avoids.
inline void ShowGameFonts(QMainWindow& window, QLabel& clock) {
    QFont menu = window.font();
    menu.setPixelSize(11);
    window.setFont(menu);
    QFont digits(QStringLiteral("DSEG7 Classic"));
    digits.setPixelSize(33);
    digits.setBold(true);
    clock.setFont(digits);
    auto* face = new QLabel(QString(QChar(0x263A)), &clock);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(28);
    title.setBold(true);
    face->setFont(title);
    face->setGeometry(0, 0, 37, 37);
    face->setAlignment(Qt::AlignCenter);
}

// Shows the window and runs the program's event loop.
inline int RunBareWindow(QApplication& app, bool clock, std::function<void()> tick = {},
                         bool gameFonts = false) {
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu"));
    menu->addAction(QStringLiteral("Quitter"), &app, &QCoreApplication::quit);
    auto* label = new ClockLabel(std::move(tick));
    window.setCentralWidget(label);
    if (gameFonts)
        ShowGameFonts(window, *label);
    if (clock)
        label->startClock();
    window.show();
    return QApplication::exec();
}

} // namespace bench
