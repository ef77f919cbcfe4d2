// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/boardview.h"
#include "app/tform1.h"
#include "game/board.h"

#include <QEvent>
#include <QTest>

// Plays the main window's game with real presses on the board, as a player who knows where the
// mines are.
namespace play {

inline void Press(app::TForm1& form, Qt::MouseButton button, int column, int row) {
    const QPoint at(column * app::BoardView::CELL_PIXELS + 7,
                    row * app::BoardView::CELL_PIXELS + 13);
    QTest::mousePress(form.Image1, button, {}, at);
    QTest::mouseRelease(form.Image1, button, {}, at);
}

// Uncovers every cell without a mine, in board order, until the board stops taking presses:
// the game is won, unless a press fails on the way.
inline void Win(app::TForm1& form) {
    for (int column = 0; column < game::BOARD_SIZE; ++column)
        for (int row = 0; row < game::BOARD_SIZE; ++row) {
            if (!form.Image1->pressesEnabled())
                return;
            const game::Board& board = form.game().board;
            if (board.value(column, row) != game::CELL_MINE && board.covered(column, row))
                Press(form, Qt::LeftButton, column, row);
        }
}

// Presses the first mine. Returns false when the board has none.
inline bool Lose(app::TForm1& form) {
    for (int column = 0; column < game::BOARD_SIZE; ++column)
        for (int row = 0; row < game::BOARD_SIZE; ++row)
            if (form.game().board.value(column, row) == game::CELL_MINE) {
                Press(form, Qt::LeftButton, column, row);
                return true;
            }
    return false;
}

// Closes a modal window each time it shows, as a click on its OK button, and counts the
// showings. The window reads its content in a call queued when it shows; the close is queued
// behind that call, so the window has done its work before it closes.
class CloseOnShow : public QObject {
public:
    explicit CloseOnShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            ++shown;
            QMetaObject::invokeMethod(
                this,
                [watched] { QMetaObject::invokeMethod(watched, "accept", Qt::QueuedConnection); },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace play
