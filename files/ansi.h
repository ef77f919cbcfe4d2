// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace files {

// Text files shared with Windows programs (the score file) are Windows-1252 on disk, so they
// read the same here and there; in memory they are QStrings.

// A character that Windows-1252 cannot hold becomes "?".
std::string ToWindows1252(const QString& text);

// The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters of the same number, as Windows reads them, so no byte is ever lost.
QString FromWindows1252(std::string_view bytes);

} // namespace files
