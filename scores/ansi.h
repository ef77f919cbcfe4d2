#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace scores {

// The score file is Windows-1252 on disk, so it reads the same here and under the original
// Windows program; in memory it is a QString.

// A character that Windows-1252 cannot hold becomes "?".
std::string ToWindows1252(const QString& text);

// The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters of the same number, as Windows reads them, so no byte is ever lost.
QString FromWindows1252(std::string_view bytes);

} // namespace scores
