// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bmp.h"

#include "files.h"
#include "framework/error.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Every variant a skin may hold is decoded here: Qt's reader would first list and load every
// image plugin installed (a start-up cost for nothing), accepts a file whose pixels are cut
// short with the missing rows uninitialised, and widens a 5-bit channel differently from one
// version to the next (Qt 6.4 gives 248 for 31, Qt 6.8 255), where a skin must look the same on
// every system. The headers, palette and pixels must all be in the file; a well-formed file is
// read as Qt 6.4's reader read it, so that a skin looks as it always has.

namespace files {
namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr quint32 kWindows3HeaderSize = 40;
constexpr quint32 kV4HeaderSize = 108; // from here on the colour masks are in the info header
constexpr quint32 kRle8 = 1, kRle4 = 2, kBitFields = 3;

[[noreturn]] void ReadError() {
    throw framework::Error("Erreur de lecture du flux");
}
[[noreturn]] void NotABitmap() {
    throw framework::Error("Image bitmap incorrecte");
}

// Little-endian fields; callers check that they lie inside the file.
quint16 U16(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 U32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// What the info header says. Every header but the OS/2 1.x one starts with the 40 bytes of the
// Windows 3 one: 52 and 56 bytes add the colour masks, 64 is OS/2 2.x, 108 and 124 V4 and V5.
struct InfoHeader {
    quint32 size = 0;
    qint64 width = 0;
    qint64 height = 0; // negative: the rows are stored top-down
    int planes = 0;
    int bpp = 0;
    quint32 compression = 0;
    quint32 colours = 0;

    bool rle() const { return compression == kRle8 || compression == kRle4; }
    qint64 rows() const { return std::abs(height); }
    qint64 stride() const { return (width * bpp + 31) / 32 * 4; }
    qint64 paletteEntries() const { return bpp > 8 ? 0 : colours ? colours : 1 << bpp; }
    int entrySize() const { return size == kCoreHeaderSize ? 3 : 4; }
};

InfoHeader ReadInfoHeader(const QByteArray& bytes) {
    InfoHeader h;
    h.size = U32(bytes, 14);
    if (h.size == kCoreHeaderSize) {
        h.width = qint16(U16(bytes, 18));
        h.height = qint16(U16(bytes, 20));
        h.planes = U16(bytes, 22);
        h.bpp = U16(bytes, 24);
    } else {
        h.width = qint32(U32(bytes, 18));
        h.height = qint32(U32(bytes, 22));
        h.planes = U16(bytes, 26);
        h.bpp = U16(bytes, 28);
        h.compression = U32(bytes, 30);
        h.colours = U32(bytes, 46);
    }
    return h;
}

// The file header and the whole info header, as far as the file can hold them. The file
// header is read whole before its signature is looked at, so a file shorter than that is cut
// short, whatever it holds.
InfoHeader ReadHeaders(const QByteArray& bytes) {
    if (bytes.size() < kFileHeaderSize)
        ReadError();
    if (!bytes.startsWith("BM"))
        NotABitmap();
    if (bytes.size() < kFileHeaderSize + 4)
        ReadError();
    const quint32 size = U32(bytes, 14);
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 &&
        size != 124)
        NotABitmap();
    if (bytes.size() < kFileHeaderSize + size)
        ReadError();
    return ReadInfoHeader(bytes);
}

// The fields a header may not hold, whatever follows it.
void JudgeHeader(const InfoHeader& h, qint64 pictureLimit) {
    const int bpp = h.bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        NotABitmap();
    if (h.planes != 1)
        NotABitmap();
    const bool compression = h.compression == 0 || (bpp == 8 && h.compression == kRle8) ||
                             (bpp == 4 && h.compression == kRle4) ||
                             ((bpp == 16 || bpp == 32) && h.compression == kBitFields);
    if (!compression)
        NotABitmap();
    if (h.width <= 0 || h.height == 0)
        NotABitmap();
    // Counted as the tile made from it, four bytes a pixel: an RLE stream can end at once and
    // leave every pixel to be made, however small its file.
    if (h.rows() > pictureLimit / 4 / h.width)
        NotABitmap();
    if (h.paletteEntries() > 256)
        NotABitmap();
}

// The red, green and blue masks, and a V4 or V5 header's alpha mask, of a picture made of bit
// fields. A 16-bit picture without masks is 5-5-5.
QList<quint32> ColourMasks(const QByteArray& bytes, const InfoHeader& h) {
    if (h.compression != kBitFields)
        return {0x7c00, 0x03e0, 0x001f};
    // After a Windows 3 or OS/2 2.x header; inside the others, after its first 40 bytes.
    const bool after = h.size == kWindows3HeaderSize || h.size == 64;
    const qint64 at = kFileHeaderSize + (after ? h.size : kWindows3HeaderSize);
    if (after && bytes.size() < at + 12)
        ReadError();
    QList<quint32> masks{U32(bytes, at), U32(bytes, at + 4), U32(bytes, at + 8)};
    if (h.size >= kV4HeaderSize)
        masks << U32(bytes, at + 12);
    // No channel can be widened from 32 bits (Qt 6.4 refused such a header too).
    if (masks.contains(0xffffffff))
        NotABitmap();
    return masks;
}

// Where the pixels start: after the palette or the masks that follow the header, and at
// bfOffBits unless that points back into them.
qint64 PixelsAt(const QByteArray& bytes, const InfoHeader& h) {
    qint64 at = kFileHeaderSize + h.size + h.paletteEntries() * h.entrySize();
    if (h.compression == kBitFields && (h.size == kWindows3HeaderSize || h.size == 64))
        at += 12;
    if (at > bytes.size())
        ReadError();
    at = std::max<qint64>(at, U32(bytes, 10));
    if (at > bytes.size())
        ReadError();
    return at;
}

// The palette as colours. An index past it gives opaque black, as Qt's indexed picture turned
// into RGB32 did; but at 1 bit the second colour of a palette of one gives white.
QList<QRgb> ColourTable(const QByteArray& bytes, const InfoHeader& h) {
    QList<QRgb> table(256, qRgb(0, 0, 0));
    if (h.bpp == 1 && h.paletteEntries() == 1)
        table[1] = qRgb(255, 255, 255);
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData()) + kFileHeaderSize + h.size;
    for (int i = 0; i < h.paletteEntries(); ++i, at += h.entrySize())
        table[i] = qRgb(at[2], at[1], at[0]);
    return table;
}

// An opaque picture of the header's size. Tiles are drawn opaque: an alpha channel, if the file
// has one, is dropped.
QImage Picture(const InfoHeader& h) {
    QImage image(int(h.width), int(h.rows()), QImage::Format_RGB32);
    if (image.isNull())
        ReadError();
    return image;
}

// The uncompressed picture as its rows come, top row first.
template <typename DecodeRow>
QImage DecodeRows(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt,
                  DecodeRow decodeRow) {
    if ((bytes.size() - pixelsAt) / h.stride() < h.rows())
        ReadError();
    QImage image = Picture(h);
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(bytes.constData()) + pixelsAt +
                          h.stride() * (h.height < 0 ? y : height - 1 - y);
        decodeRow(row, reinterpret_cast<QRgb*>(image.scanLine(y)), width);
    }
    return image;
}

QImage DecodeIndexed(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt) {
    const QList<QRgb> table = ColourTable(bytes, h);
    const int bpp = h.bpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
    return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
        for (int x = 0; x < width; ++x) // the leftmost pixel in the high bits
            out[x] = table[row[x / perByte] >> (8 - bpp - x % perByte * bpp) & mask];
    });
}

// Blue, green, red, and at 32 bits a byte that is not shown.
QImage DecodeRgb(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt) {
    return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
        for (int x = 0; x < width; ++x, row += h.bpp / 8)
            out[x] = qRgb(row[2], row[1], row[0]);
    });
}

// One colour channel of a bit-field pixel, shifted to 8 bits: a 5-bit 31 gives 248.
class Channel {
public:
    explicit Channel(quint32 mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0),
          m_bits(std::bit_width(mask >> m_shift)) {}
    int operator()(quint32 pixel) const {
        const quint32 value = (pixel & m_mask) >> m_shift;
        return int(m_bits <= 8 ? value << (8 - m_bits) : value >> (m_bits - 8));
    }

private:
    quint32 m_mask;
    int m_shift;
    int m_bits;
};

QImage DecodeBitFields(const QByteArray& bytes, const InfoHeader& h, const QList<quint32>& masks,
                       qint64 pixelsAt) {
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = h.bpp == 16 ? qFromLittleEndian<quint16>(row + 2 * x)
                                              : qFromLittleEndian<quint32>(row + 4 * x);
            out[x] = qRgb(red(pixel), green(pixel), blue(pixel));
        }
    });
}

// An RLE8 or RLE4 stream: runs of one value (two alternating at 4 bits), literal runs padded to
// an even number of bytes, and escapes for the end of a line, of the picture, and a skip ahead.
// The pixels it skips take colour 0. Pixels past the end of their row are dropped, and a skip
// past the last row ends the picture, as on Windows; the stream's first row is the bottom one
// unless the height is negative. The stream may stop without its end marker once the last row is
// full; cut anywhere else, the file is cut short.
QImage DecodeRle(const QByteArray& bytes, const InfoHeader& h, qint64 at) {
    const QList<QRgb> table = ColourTable(bytes, h);
    QImage image = Picture(h);
    image.fill(table[0]);
    const bool four = h.compression == kRle4;
    const qint64 end = bytes.size(), width = h.width, rows = h.rows();
    const auto byte = [&](qint64 i) { return static_cast<quint8>(bytes[i]); };
    qint64 x = 0, y = 0;
    // Pixel i of a run whose values come from `value`, from the current position on.
    const auto put = [&](qint64 count, auto value) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(h.height < 0 ? y : rows - 1 - y)));
        for (qint64 i = 0; i < count && x + i < width; ++i)
            line[x + i] = table[value(i)];
        x += count;
    };
    while (y < rows) {
        if (at + 2 > end) {
            if (y == rows - 1 && x >= width)
                break;
            ReadError();
        }
        const int count = byte(at), code = byte(at + 1);
        at += 2;
        if (count > 0) {
            put(count, [&](qint64 i) { return four ? (i % 2 ? code & 15 : code >> 4) : code; });
        } else if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            break;
        } else if (code == 2) { // skip ahead: columns, then rows
            if (at + 2 > end)
                ReadError();
            x += byte(at);
            y += byte(at + 1);
            at += 2;
        } else { // `code` literal pixels
            const qint64 literal = four ? (code + 1) / 2 : code;
            if (at + literal > end)
                ReadError();
            const qint64 from = at;
            put(code, [&](qint64 i) {
                return four ? byte(from + i / 2) >> (i % 2 ? 0 : 4) & 15 : byte(from + i);
            });
            at += literal + literal % 2;
        }
    }
    return image;
}

QImage Decode(const QByteArray& bytes, qint64 pictureLimit) {
    const InfoHeader h = ReadHeaders(bytes);
    JudgeHeader(h, pictureLimit);
    const bool bitFields = h.bpp == 16 || (h.bpp == 32 && h.compression == kBitFields);
    const QList<quint32> masks = bitFields ? ColourMasks(bytes, h) : QList<quint32>();
    const qint64 pixelsAt = PixelsAt(bytes, h);
    if (h.rle())
        return DecodeRle(bytes, h, pixelsAt);
    if (bitFields)
        return DecodeBitFields(bytes, h, masks, pixelsAt);
    if (h.bpp <= 8)
        return DecodeIndexed(bytes, h, pixelsAt);
    return DecodeRgb(bytes, h, pixelsAt);
}

} // namespace

QImage DecodeBitmap(const QByteArray& bytes, qint64 pictureLimit) {
    if (bytes.isEmpty())
        return QImage();
    return Decode(bytes, pictureLimit);
}

QImage LoadBitmap(const QString& path, const QString& shownPath) {
    const int fd = OpenRegularFile(QFile::encodeName(path).toStdString(), O_RDONLY);
    if (fd < 0)
        throw framework::Error("Impossible d'ouvrir le fichier " +
                               (shownPath.isNull() ? path : shownPath).toStdString());
    std::string bytes;
    const int error = ReadToEnd(fd, bytes);
    ::close(fd);
    if (error != 0)
        ReadError();
    return DecodeBitmap(QByteArray::fromStdString(bytes));
}

} // namespace files
