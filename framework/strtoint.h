// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string_view>

namespace framework {

// The integer conversion every reader of the mine count uses. Accepts leading blanks, then
// either an optional sign and decimal digits, or hexadecimal digits introduced by "$", "x",
// "X" or "0x"; nothing may follow. Decimal values must fit in 32 signed bits; hexadecimal
// values may use all 32 bits and wrap into the signed range ("$FFFFFFFF" is -1).
// Throws Error("'<text>' n'est pas une valeur entière correcte") otherwise.
std::int32_t StrToInt(std::string_view text);

} // namespace framework
