#pragma once

#include <QFrame>
#include <QPushButton>

// A panel drawn with the classic bevels: an optional border line, then an outer and an inner
// bevel, each raised or lowered, of a given width.
class BevelPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    BevelPanel(QWidget* parent, QColor colour, Bevel outer, Bevel inner, int bevelWidth,
               bool borderLine);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer;
    Bevel m_inner;
    int m_bevelWidth;
    bool m_borderLine;
};

// A face button. Its caption is "J" (smiling) or "L" (frowning); the glyph shows it.
class FaceButton : public QPushButton {
    Q_OBJECT
public:
    explicit FaceButton(QWidget* parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

private:
    QString m_caption;
};
