// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets.h"

#include "framework/classiclook.h"

namespace app {

FaceButton::FaceButton(QWidget* parent) : QPushButton(parent) {
    setFont(framework::TitleFont(28));
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, framework::kBlue);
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

} // namespace app
