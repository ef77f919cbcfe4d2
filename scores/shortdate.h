// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

namespace scores {

// The date in the short date format of the user's regional settings: the C library's "%x" in
// the LC_TIME locale the environment gives (LC_ALL, LC_TIME, LANG), as `date +%x` prints it:
// "15/12/2026" in fr_FR, "12/15/2026" in en_US, "15.12.2026" in de_DE, "12/15/26" in C. A
// locale that is not installed counts as C, as it does for setlocale.
QString ShortDate(QDate date);

} // namespace scores
