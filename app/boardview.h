// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/board.h"
#include "game/outputs.h"

#include <QImage>
#include <QWidget>

namespace app {

// The board image Image1: one square picture that the game draws tiles into, cell by cell.
// It keeps no game facts; a paint only copies the picture. The one owner of the board's
// geometry: cells to pixels as it draws, pixels to cells as it is pressed.
class BoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int CELL_PIXELS = 20;
    // The picture's width and height.
    static constexpr int kBoardPixels = game::BOARD_SIZE * CELL_PIXELS;

    explicit BoardView(QWidget* parent = nullptr);

    // Draws the image at its own size, opaque, with its top-left corner at the cell's corner.
    // A null image draws nothing.
    void drawTile(const QImage* image, int column, int row);
    // While disabled, presses have no effect; the look does not change.
    void setPressesEnabled(bool enabled) { m_pressesEnabled = enabled; }
    bool pressesEnabled() const { return m_pressesEnabled; }
    const QImage& picture() const { return m_picture; }

signals:
    // A press on the cell at column, row, each in 0..BOARD_SIZE-1.
    void pressed(game::MouseButton button, int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A cell's top-left corner in the picture, and the cell that holds one of its pixels.
    static QPoint cornerOf(int column, int row) {
        return {column * CELL_PIXELS, row * CELL_PIXELS};
    }
    static int cellAt(int pixel) { return pixel / CELL_PIXELS; }

    QImage m_picture;
    bool m_pressesEnabled = true;
};

} // namespace app
