// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// LoadBitmap on the bytes of any file: it returns an opaque image of the size its header gives,
// or raises one of the two errors of a file that could be opened. Nothing else.
#include "framework/bmp.h"
#include "framework/error.h"

#include <QImageReader>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <string_view>

// A lower limit than the reader's own 128 MB, which it keeps below Qt's: the same refusal, but
// the fuzzer's time goes on the format rather than on filling huge pictures.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QImageReader::setAllocationLimit(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's own buffer, of exactly the input's size: a read past its end is reported.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QImage image;
    try {
        image = framework::DecodeBitmap(bytes);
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
    // And no bigger than Qt lets a picture be.
    if (image.sizeInBytes() > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        std::abort();
    return 0;
}
