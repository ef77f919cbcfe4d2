// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "error.h"

namespace framework {

std::string ErrorBoxText(const std::string& message) {
    // In UTF-8 the last byte of a multi-byte character is >= 0x80, so comparing the last byte
    // compares the last character.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

} // namespace framework
