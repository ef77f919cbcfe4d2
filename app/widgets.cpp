#include "widgets.h"

#include <QPainter>

namespace {

void DrawBevel(QPainter& painter, QRect& rect, BevelPanel::Bevel bevel, int width) {
    if (bevel == BevelPanel::Bevel::None)
        return;
    const QColor light(Qt::white);
    const QColor dark(0x80, 0x80, 0x80);
    const QColor topLeft = bevel == BevelPanel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == BevelPanel::Bevel::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace

BevelPanel::BevelPanel(QWidget* parent, QColor colour, Bevel outer, Bevel inner, int bevelWidth,
                       bool borderLine)
    : QFrame(parent), m_outer(outer), m_inner(inner), m_bevelWidth(bevelWidth),
      m_borderLine(borderLine) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect rect = this->rect();
    if (m_borderLine) {
        painter.setPen(Qt::black);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    DrawBevel(painter, rect, m_outer, m_bevelWidth);
    DrawBevel(painter, rect, m_inner, m_bevelWidth);
}

FaceButton::FaceButton(QWidget* parent) : QPushButton(parent) {
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(28);
    face.setBold(true);
    setFont(face);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0xFF));
    setPalette(p);
    setCaption(QStringLiteral("J"));
}

void FaceButton::setCaption(const QString& caption) {
    m_caption = caption;
    // The symbol font's "J" and "L" are a smiling and a frowning face.
    if (caption == QLatin1String("J"))
        setText(QString(QChar(0x263A)));
    else if (caption == QLatin1String("L"))
        setText(QString(QChar(0x2639)));
    else
        setText(caption);
}
