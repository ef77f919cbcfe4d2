// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "boardview.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace app {

BoardView::BoardView(QWidget* parent)
    : QWidget(parent), m_picture(kBoardPixels, kBoardPixels, QImage::Format_RGB32) {
    // Never seen: the first game covers every cell before the window shows.
    m_picture.fill(QColor(0x80, 0x80, 0x80));
    setFixedSize(kBoardPixels, kBoardPixels);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation);
}

void BoardView::drawTile(const QImage* image, int column, int row) {
    if (!image || image->isNull())
        return;
    const QPoint corner = cornerOf(column, row);
    if (image->format() == m_picture.format()) {
        // A tile replaces the pixels under it, as far as the board goes: its rows are copied.
        // A painter per tile cost more than the copy, 100 times before the first frame.
        const QRect area = QRect(corner, image->size()).intersected(m_picture.rect());
        const qsizetype pixel = m_picture.depth() / 8;
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(m_picture.scanLine(area.top() + y) + area.left() * pixel,
                        image->constScanLine(y), std::size_t(area.width() * pixel));
    } else {
        QPainter painter(&m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(corner, *image);
    }
    update(QRect(corner, image->size()));
}

void BoardView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), m_picture, event->rect());
}

void BoardView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_pressesEnabled)
        return;
    const QPoint p = event->position().toPoint();
    if (p.x() < 0 || p.y() < 0 || p.x() >= width() || p.y() >= height())
        return;
    game::MouseButton button;
    switch (event->button()) {
    case Qt::LeftButton:
        button = game::MouseButton::Left;
        break;
    case Qt::RightButton:
        button = game::MouseButton::Right;
        break;
    case Qt::MiddleButton:
        button = game::MouseButton::Middle;
        break;
    default:
        return;
    }
    emit pressed(button, cellAt(p.x()), cellAt(p.y()));
}

// The second press of a double click is a press like any other.
void BoardView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

} // namespace app
