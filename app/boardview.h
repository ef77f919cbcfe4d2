#pragma once

#include "game/outputs.h"

#include <QImage>
#include <QWidget>

namespace app {

// The board image Image1: one 200 x 200 picture that the game draws tiles into, cell by cell.
// It keeps no game facts; a paint only copies the picture.
class BoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int CELL_PIXELS = 20;

    explicit BoardView(QWidget* parent = nullptr);

    // Draws the image at its own size, opaque, with its top-left corner at the cell's corner.
    // A null image draws nothing.
    void drawTile(const QImage* image, int column, int row);
    // While disabled, presses have no effect; the look does not change.
    void setPressesEnabled(bool enabled) { m_pressesEnabled = enabled; }
    bool pressesEnabled() const { return m_pressesEnabled; }
    const QImage& picture() const { return m_picture; }

signals:
    void pressed(game::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_pressesEnabled = true;
};

} // namespace app
