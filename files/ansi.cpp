// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ansi.h"

#include <QList>

#include <algorithm>
#include <array>

namespace files {
namespace {

// Windows-1252 is Latin-1 but for the 32 bytes 0x80 to 0x9F, which hold these characters. The
// five it leaves unassigned read as the control characters of the same number.
constexpr std::array<char16_t, 32> kHighBytes{
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

bool OwnByte(char32_t c) {
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF);
}

} // namespace

std::string ToWindows1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // By code point: a surrogate pair, or a surrogate alone, is one character.
    for (const char32_t c : text.toUcs4()) {
        if (OwnByte(c)) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        // Tag characters, invisible (a flag emoji's subdivision code), leave nothing.
        if (c >= 0xE0000 && c <= 0xE007F)
            continue;
        // No control character 0x80 to 0x9F is written, the unassigned bytes' included.
        const auto* found =
            c > 0xFF ? std::find(kHighBytes.begin(), kHighBytes.end(), c) : kHighBytes.end();
        bytes.push_back(found != kHighBytes.end()
                            ? static_cast<char>(0x80 + (found - kHighBytes.begin()))
                            : '?');
    }
    return bytes;
}

QString FromWindows1252(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = OwnByte(b) ? char16_t(b) : kHighBytes[b - 0x80];
    }
    return text;
}

} // namespace files
