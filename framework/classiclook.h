// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

class QDialog;

// The look the program's windows were drawn with: the classic system colours, bevelled panels,
// bordered static texts, a dialog client area inside an inner border, and stand-ins for fonts
// that Linux does not have.
namespace framework {

inline const QColor kMaroon(0x80, 0x00, 0x00);
inline const QColor kBlue(0x00, 0x00, 0xFF);
inline const QColor kAqua(0x00, 0xFF, 0xFF);
inline const QColor kNavy(0x00, 0x00, 0x80);
inline const QColor kDesktop(0x00, 0x80, 0x80);
inline const QColor kAppWorkspace(0x80, 0x80, 0x80);
inline const QColor kInfoBackground(0xFF, 0xFF, 0xE1); // tooltips
inline const QColor kShadow(0x80, 0x80, 0x80);         // the dark side of a bevel
inline const QColor kHighlight(0xFF, 0xFF, 0xFF);      // the light side

// The system's button-face colour: the background of the dialogs.
QColor ButtonFace();

// "Arial Rounded MT Bold" and "Bimini" are rarely installed; DejaVu Sans Bold, which every
// Debian has, stands in.
QFont TitleFont(int pixelSize);
// "MS Sans Serif" at 11 pixels: the system's sans serif at that size.
QFont DialogFont();
// A stand-in is often wider than the font a text was laid out with. This condenses the font
// just enough for the text to keep its designed width; a narrower font is left as it is.
QFont Fitted(QFont font, const QString& text, int width);

// A panel of a colour drawn with the classic bevels: an optional black border line, then an
// outer and an inner bevel, each raised, lowered or absent, each bevelWidth pixels wide. Its
// children keep their own positions: the bevels are drawn over the panel's area.
class BevelPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    BevelPanel(QWidget* parent, const QColor& colour, Bevel outer, Bevel inner = Bevel::None,
               int bevelWidth = 1, bool borderLine = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer;
    Bevel m_inner;
    int m_bevelWidth;
    bool m_borderLine;
};

// A static text of a fixed size with a one-pixel black border; the text starts at the left
// border and is cut at the edges. Its font is fitted to its width.
class StaticText : public QWidget {
public:
    StaticText(QWidget* parent, const QRect& geometry, const QString& caption, const QFont& font,
               const QColor& text, const QColor& background);
    const QString& caption() const { return m_caption; }
    const QColor& textColour() const { return m_text; }
    const QColor& background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QColor m_text;
    QColor m_background;
};

// Fixes a dialog's size to a client area laid out at `size` inside an inner border of the
// dialog's colour, and returns the widget the controls go in.
QWidget* FixedClientArea(QDialog* dialog, QSize size, int border);

} // namespace framework
