// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProxyStyle>

namespace framework {

// The application's own style, but a menu bar's extension arrow is made the first time it is
// drawn. Qt makes it as each bar is built: four pictures read, and Qt's image plugins scanned
// for the first (2.5 M instructions before the first frame). The arrow shows only when the
// bar's items do not fit, which ours always do.
class DeferredIconsStyle : public QProxyStyle {
public:
    // Takes `base` over, as QProxyStyle does.
    explicit DeferredIconsStyle(QStyle* base) : QProxyStyle(base) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Wraps the application's style, whichever Qt chose (the desktop's, or -style), in a
// DeferredIconsStyle, unless a style sheet is set. Call once the QApplication exists, before
// the first window.
void DeferStandardIcons();

} // namespace framework
