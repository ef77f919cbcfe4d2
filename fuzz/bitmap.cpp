// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// LoadBitmap on the bytes of any file: it returns an opaque image of the size its header gives,
// or raises one of the two errors of a file that could be opened. Nothing else. A plain file, one
// that Qt's reader reads the same way, gives what that reader gives.
#include "files/bmp.h"
#include "framework/error.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <string_view>

// A lower limit than the reader's own 128 MB: the same refusal, but the fuzzer's time goes on the
// format rather than on filling huge pictures. Qt's reader, which the plain files are checked
// against, gets it too.
constexpr int kLimitMb = 8;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QImageReader::setAllocationLimit(kLimitMb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's own buffer, of exactly the input's size: a read past its end is reported.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QImage image;
    try {
        image = files::DecodeBitmap(bytes, qint64(kLimitMb) << 20);
    } catch (const framework::Error& e) {
        const std::string_view message = e.what();
        if (message != "Erreur de lecture du flux" && message != "Image bitmap incorrecte")
            std::abort();
        return 0;
    }
    if (size == 0) {
        if (!image.isNull())
            std::abort();
        return 0;
    }
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        std::abort();
    // Whatever the header type, the size is what the header says, the rows all there.
    const auto u16 = [&](int at) { return qFromLittleEndian<qint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    const bool core = qFromLittleEndian<quint32>(bytes.constData() + 14) == 12;
    const qint64 width = core ? u16(18) : u32(18);
    const qint64 height = core ? u16(20) : u32(22);
    if (image.width() != width || image.height() != std::abs(height))
        std::abort();
    // And no bigger than the limit.
    if (image.sizeInBytes() > qint64(kLimitMb) << 20)
        std::abort();
    // A plain file is what Qt makes of it: uncompressed, with a palette, 24 or 32 bits, after a
    // 12-, 40-, V4 or V5 header.
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes.constData() + 14);
    const int bpp = qFromLittleEndian<quint16>(bytes.constData() + (core ? 24 : 28));
    const bool plainHeader =
        core || ((headerSize == 40 || headerSize == 108 || headerSize == 124) && u32(30) == 0);
    if (plainHeader && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImage qt;
        if (!QImageReader(&buffer, "bmp").read(&qt) ||
            qt.convertToFormat(QImage::Format_RGB32) != image)
            std::abort();
    }
    return 0;
}
