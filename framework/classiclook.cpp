// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "classiclook.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <qdrawutil.h>

namespace framework {

// Draws a fixed-size, pixel-exact look from plain widgets. The constructors and FixedClientArea
// settle palette, font and geometry up front, and the paint handlers then draw from that stored
// state, working from the outer edge inwards. StaticText passes its font through Fitted once, when
// it is built, and paints with the result.
QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

QFont TitleFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

QFont Fitted(QFont font, const QString& text, int width) {
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    // An empty text measures 0 and leaves here for a width of 0 or more, before the division by
    // natural.
    if (natural <= width)
        return font;
    // Rounding and hinting make the result a pixel or two off, so step down until it fits.
    for (int stretch = 100 * width / natural; stretch > 50; --stretch) {
        // For a natural width of 120 and a width of 100 the search starts at 83 per cent. It tries
        // nothing below 51, so the text can still come out too wide.
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

BevelPanel::BevelPanel(QWidget* parent, const QColor& colour, Bevel outer, Bevel inner,
                       int bevelWidth, bool borderLine)
    : QFrame(parent), m_outer(outer), m_inner(inner), m_bevelWidth(bevelWidth),
      m_borderLine(borderLine) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    // The two sides of every bevel.
    palette.setColor(QPalette::Light, kHighlight);
    palette.setColor(QPalette::Dark, kShadow);
    setPalette(palette);
    // Qt fills the panel with the Window colour before paintEvent, which adds only the lines.
    setAutoFillBackground(true);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect rect = this->rect();
    if (m_borderLine) {
        qDrawPlainRect(&painter, rect, Qt::black);
        rect.adjust(1, 1, -1, -1);
    }
    // Qt's own shading keeps each side whole at any scale of the screen.
    for (const Bevel bevel : {m_outer, m_inner}) {
        if (bevel == Bevel::None)
            continue;
        qDrawShadePanel(&painter, rect, palette(), bevel == Bevel::Lowered, m_bevelWidth);
        // The next bevel nests inside this one. With a border line and two bevels of width 2, the
        // edge takes 1 + 2 + 2 = 5 pixels a side; an absent bevel takes none.
        rect.adjust(m_bevelWidth, m_bevelWidth, -m_bevelWidth, -m_bevelWidth);
    }
}

StaticText::StaticText(QWidget* parent, const QRect& geometry, const QString& caption,
                       const QFont& font, const QColor& text, const QColor& background)
    : QWidget(parent), m_caption(caption), m_text(text), m_background(background) {
    setGeometry(geometry);
    // The 2 pixels are the left and right border lines.
    setFont(Fitted(font, caption, geometry.width() - 2));
}

void StaticText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom, hence
    // the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    // Keeps a text that is still too wide off the border.
    painter.setClipRect(inside);
    painter.setPen(m_text);
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}

QWidget* FixedClientArea(QDialog* dialog, QSize size, int border) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, ButtonFace());
    dialog->setPalette(palette);
    dialog->setFont(DialogFont());
    // A 300 x 200 client with a border of 4 gives a 308 x 208 dialog. Being fixed already, the
    // size is kept by SetDialogFrame.
    dialog->setFixedSize(size.width() + 2 * border, size.height() + 2 * border);
    auto* client = new QWidget(dialog);
    client->setGeometry(border, border, size.width(), size.height());
    return client;
}

} // namespace framework
