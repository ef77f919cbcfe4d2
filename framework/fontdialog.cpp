// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fontdialog.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace framework {

namespace {

struct BasicColour {
    QRgb rgb;
    const char* name;
};

// The classic palette's basic colours, in its order.
constexpr BasicColour kBasicColours[] = {
    {0x000000, "Noir"},     {0x800000, "Bordeaux"},    {0x008000, "Vert"},
    {0x808000, "Olive"},    {0x000080, "Bleu marine"}, {0x800080, "Violet"},
    {0x008080, "Sarcelle"}, {0x808080, "Gris"},        {0xC0C0C0, "Argent"},
    {0xFF0000, "Rouge"},    {0x00FF00, "Citron vert"}, {0xFFFF00, "Jaune"},
    {0x0000FF, "Bleu"},     {0xFF00FF, "Fuchsia"},     {0x00FFFF, "Aqua"},
    {0xFFFFFF, "Blanc"},
};

// A swatch as the classic list draws it: the colour inside a black line.
QIcon Swatch(const QColor& colour, QSize size) {
    QPixmap swatch(size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawRect(QRect(QPoint(), size).adjusted(0, 2, -1, -3));
    return QIcon(swatch);
}

} // namespace

FontDialog::FontDialog(const QFont& font, const QColor& colour, QWidget* parent)
    : QFontDialog(font, parent) {
    setOption(QFontDialog::DontUseNativeDialog);
    // Set here: some platform themes replace Qt's own texts.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
            cancel->setText(QStringLiteral("Annuler"));
    }

    // The effects group is the one that holds the strike-out and underline boxes.
    QGroupBox* effects = nullptr;
    for (auto* group : findChildren<QGroupBox*>())
        if (group->findChild<QCheckBox*>())
            effects = group;
    QWidget* home = effects ? static_cast<QWidget*>(effects) : this;

    m_colour = new QComboBox(home);
    m_colour->setObjectName(QStringLiteral("Couleur"));
    int start = -1;
    for (const BasicColour& basic : kBasicColours) {
        const QColor c(basic.rgb);
        if (c.rgba() == colour.rgba())
            start = m_colour->count();
        m_colour->addItem(Swatch(c, m_colour->iconSize()), QString::fromUtf8(basic.name), c);
    }
    if (start < 0) {
        start = m_colour->count();
        m_colour->addItem(Swatch(colour, m_colour->iconSize()), colour.name().toUpper(), colour);
    }
    m_colour->setCurrentIndex(start);
    m_colour->installEventFilter(this);

    auto* label = new QLabel(QStringLiteral("&Couleur"), home);
    label->setBuddy(m_colour);
    if (auto* column = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr) {
        column->addWidget(label);
        column->addWidget(m_colour);
    } else if (layout()) {
        layout()->addWidget(label);
        layout()->addWidget(m_colour);
    }

    // The sample shows the colour on the dialog's own face, where white and silver show too.
    m_sample = findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    connect(m_colour, &QComboBox::currentIndexChanged, this, &FontDialog::showColour);
    showColour();
}

// Enter on the closed colour list is the dialog's "OK", as on every other field. Under some
// platform themes (GNOME's) Qt's list would open its pop-up instead.
bool FontDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_colour && event->type() == QEvent::KeyPress &&
        !m_colour->view()->isVisible()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            accept();
            return true;
        }
    }
    return QFontDialog::eventFilter(watched, event);
}

QColor FontDialog::currentColour() const {
    return m_colour->currentData().value<QColor>();
}

void FontDialog::showColour() {
    if (!m_sample)
        return;
    QPalette p = m_sample->palette();
    p.setColor(QPalette::Text, currentColour());
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_sample->setPalette(p);
}

} // namespace framework
