// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QComboBox;
class QLineEdit;

namespace framework {

// The classic desktop's font dialog: Qt's own (never the platform's, which has no colour),
// with a "Couleur" list of the sixteen basic colours under the effects, and the sample drawn
// in the colour chosen. It starts on `colour` even where that is none of the sixteen: the list
// then holds it too, as it is.
class FontDialog : public QFontDialog {
    Q_OBJECT
public:
    FontDialog(const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    // The colour the list shows; after "OK", the one chosen.
    QColor currentColour() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColour();

    QComboBox* m_colour = nullptr;
    QLineEdit* m_sample = nullptr;
};

} // namespace framework
