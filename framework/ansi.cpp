// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ansi.h"

#include "error.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace framework {
namespace {

// One conversion direction, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        // iconv_open fails with (iconv_t)-1, a pointer made of an integer.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw Error("Erreur E/S " + std::to_string(errno));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at a sequence it cannot convert, with `in`
    // pointing at it.
    bool convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
        char* source = const_cast<char*>(in); // iconv's signature; it never writes there
        const size_t done = iconv(m_cd, &source, &inLeft, &out, &outLeft);
        in = source;
        return done != static_cast<size_t>(-1);
    }

private:
    iconv_t m_cd;
};

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE"; // QString's own order, without a byte-order mark
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

} // namespace

std::string ToWindows1252(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Every character gives one byte at most, and takes one UTF-8 byte at least.
    std::string bytes(static_cast<size_t>(utf8.size()), '\0');
    Converter converter("WINDOWS-1252", "UTF-8");
    const char* in = utf8.constData();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* out = bytes.data();
    size_t outLeft = bytes.size();
    while (!converter.convert(in, inLeft, out, outLeft)) {
        *out++ = '?';
        --outLeft;
        const size_t skip = std::min(Utf8Length(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
    }
    bytes.resize(bytes.size() - outLeft);
    return bytes;
}

QString FromWindows1252(std::string_view bytes) {
    // One character per byte: iconv decodes each of the 256 byte values once, and the table
    // does the rest, as fast as a copy.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        Converter converter(kUtf16, "WINDOWS-1252");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const char* in = &byte;
            size_t inLeft = 1;
            char16_t unit = 0;
            char* out = reinterpret_cast<char*>(&unit);
            size_t outLeft = sizeof unit;
            if (!converter.convert(in, inLeft, out, outLeft))
                unit = static_cast<char16_t>(b); // as Windows reads an unassigned byte
            t[static_cast<size_t>(b)] = unit;
        }
        return t;
    }();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes)
        *out++ = table[static_cast<unsigned char>(byte)];
    return text;
}

} // namespace framework
