// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bmp.h"

#include "error.h"
#include "files.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Qt's BMP reader decodes every common variant, but it accepts a file whose pixel data is cut
// short and leaves the missing rows uninitialised. So the file is first checked here: its
// headers, palette and pixel data must all be in it. The plain files, uncompressed palette, 24-
// or 32-bit pixels after a 12-, 40-, V4 or V5 header, are then decoded here exactly as Qt would:
// the shipped tiles are such files, and Qt's first image reader lists and reads every image
// plugin installed, a start-up cost for nothing. Qt decodes the rest, except for pixels made of
// bit fields (16 bits, or 32 bits with colour masks): Qt 6.4 widens a 5-bit channel by a shift
// (31 gives 248), Qt 6.8 to the full range (31 gives 255), and a skin must look the same on
// every system. So these are decoded here, the classic way.

namespace framework {
namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr quint32 kWindows3HeaderSize = 40;
constexpr quint32 kV4HeaderSize = 108; // from here on the colour masks are in the info header
constexpr quint32 kV5HeaderSize = 124;
constexpr quint32 kRle8 = 1, kRle4 = 2, kBitFields = 3;

[[noreturn]] void ReadError() {
    throw Error("Erreur de lecture du flux");
}
[[noreturn]] void NotABitmap() {
    throw Error("Image bitmap incorrecte");
}

// Little-endian fields; callers check that they lie inside the file.
quint16 U16(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 U32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// What the info header says about the size of what follows it.
struct InfoHeader {
    quint32 size = 0;
    qint64 width = 0;
    qint64 height = 0; // negative: the rows are stored top-down
    int planes = 0;
    int bpp = 0;
    quint32 compression = 0;
    quint32 colours = 0;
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
void CheckHeaders(const QByteArray& bytes) {
    if (bytes.size() < kFileHeaderSize)
        ReadError();
    if (!bytes.startsWith("BM"))
        NotABitmap();
    if (bytes.size() < kFileHeaderSize + 4)
        ReadError();
    const quint32 size = U32(bytes, 14);
    // 12: OS/2 1.x; 40: Windows 3; 52, 56: 40 + colour masks; 64: OS/2 2.x; 108, 124: V4, V5.
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 &&
        size != 124)
        NotABitmap();
    if (bytes.size() < kFileHeaderSize + size)
        ReadError();
}

// Qt reads a 52- or 56-byte info header as an OS/2 one. Such a header is a 40-byte one
// followed by the colour masks, so it is rewritten as that: the masks Qt uses stay after it.
void RewriteMaskedHeader(QByteArray& bytes) {
    const quint32 size = U32(bytes, 14);
    if (size != 52 && size != 56)
        return;
    const qint64 masks = U32(bytes, 30) == kBitFields ? 12 : 0;
    const qint64 dropped = size - 40 - masks;
    bytes.remove(kFileHeaderSize + 40 + masks, dropped);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    const quint32 offBits = U32(bytes, 10);
    qToLittleEndian<quint32>(offBits > dropped ? offBits - dropped : 0, bytes.data() + 10);
}

// Follows an RLE8 or RLE4 stream and tells whether it ends inside the file: at its
// end-of-bitmap marker, or once every row is filled.
bool RleStreamComplete(const QByteArray& bytes, qint64 at, const InfoHeader& h) {
    const qint64 end = bytes.size(), rows = std::abs(h.height);
    const auto byte = [&](qint64 i) { return static_cast<quint8>(bytes[i]); };
    qint64 x = 0, y = 0;
    while (y < rows) {
        if (at + 2 > end)
            return y == rows - 1 && x >= h.width;
        const int count = byte(at), code = byte(at + 1);
        at += 2;
        if (count > 0) { // a run of one value
            x += count;
            continue;
        }
        if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of bitmap
            return true;
        } else if (code == 2) { // skip ahead: columns, then rows
            if (at + 2 > end)
                return false;
            x += byte(at);
            y += byte(at + 1);
            at += 2;
        } else { // `code` literal pixels, padded to an even number of bytes
            const qint64 literal = h.compression == kRle4 ? (code + 1) / 2 : code;
            if (at + literal > end)
                return false;
            at += literal + literal % 2;
            x += code;
        }
    }
    return true;
}

// The largest picture decoded, counted as the tile made from it, four bytes a pixel: 128 MB, the
// default allocation limit of Qt 6.4. Qt 6.8 doubled its default, so the limit is our own; a
// lower one set on Qt (as the fuzz targets do) still holds, as Qt itself would refuse above it.
qint64 PictureLimit() {
    constexpr qint64 kLimit = qint64(128) << 20;
    const qint64 qtLimit = qint64(QImageReader::allocationLimit()) << 20;
    return qtLimit > 0 ? std::min(qtLimit, kLimit) : kLimit;
}

// The palette and the pixel data, once the headers are accepted. Returns where the pixel data
// starts.
qint64 CheckData(const QByteArray& bytes, const InfoHeader& h) {
    if (h.width <= 0 || h.height == 0 || h.bpp == 0) // Qt refuses them too; the sums need this
        NotABitmap();
    // A picture over the limit is refused, however small its file (an RLE stream can end at
    // once and leave every pixel to be made).
    if (std::abs(h.height) > PictureLimit() / 4 / h.width)
        NotABitmap();
    qint64 at = kFileHeaderSize + h.size;
    if (h.size < kV4HeaderSize && h.compression == kBitFields)
        at += 12;
    if (h.bpp <= 8) {
        const qint64 entries = h.colours ? h.colours : 1 << h.bpp;
        at += entries * (h.size == kCoreHeaderSize ? 3 : 4);
    }
    if (at > bytes.size())
        ReadError();
    // The pixels start at bfOffBits, unless that points back into the headers.
    at = std::max<qint64>(at, U32(bytes, 10));
    if (at > bytes.size())
        ReadError();
    if (h.compression == kRle8 || h.compression == kRle4) {
        if (!RleStreamComplete(bytes, at, h))
            ReadError();
        return at;
    }
    const qint64 stride = (h.width * h.bpp + 31) / 32 * 4;
    if ((bytes.size() - at) / stride < std::abs(h.height))
        ReadError();
    return at;
}

bool MadeOfBitFields(const InfoHeader& h) {
    return h.bpp == 16 || (h.bpp == 32 && h.compression == kBitFields);
}

// The plain files decoded here, as Qt would: their headers lay out every field the same way.
bool Plain(const InfoHeader& h) {
    const bool header = h.size == kCoreHeaderSize || h.size == kWindows3HeaderSize ||
                        h.size == kV4HeaderSize || h.size == kV5HeaderSize;
    const bool depth = h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 24 || h.bpp == 32;
    return header && depth && h.compression == 0;
}

// The picture as its rows come, top row first, into an opaque image of its size.
template <typename DecodeRow>
QImage DecodeRows(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt,
                  DecodeRow decodeRow) {
    const int width = int(h.width), height = int(std::abs(h.height));
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        ReadError();
    const qint64 stride = (h.width * h.bpp + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(bytes.constData()) + pixelsAt +
                          stride * (h.height < 0 ? y : height - 1 - y);
        decodeRow(row, reinterpret_cast<QRgb*>(image.scanLine(y)), width);
    }
    return image;
}

// Qt's indexed picture turned into RGB32: an index past the palette gives opaque black, but at
// 1 bit the second colour of a palette of one gives white.
QList<QRgb> ColourTable(const QByteArray& bytes, const InfoHeader& h) {
    const qint64 entries = h.colours ? h.colours : 1 << h.bpp;
    if (entries > 256) // Qt refuses it once it reads the palette
        ReadError();
    const int entrySize = h.size == kCoreHeaderSize ? 3 : 4;
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData()) + kFileHeaderSize + h.size;
    QList<QRgb> table(256, qRgb(0, 0, 0));
    if (h.bpp == 1 && entries == 1)
        table[1] = qRgb(255, 255, 255);
    for (int i = 0; i < entries; ++i, at += entrySize)
        table[i] = qRgb(at[2], at[1], at[0]);
    return table;
}

QImage DecodePlain(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt) {
    if (h.bpp > 8) // blue, green, red, and at 32 bits a byte Qt does not show
        return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
            for (int x = 0; x < width; ++x, row += h.bpp / 8)
                out[x] = qRgb(row[2], row[1], row[0]);
        });
    const QList<QRgb> table = ColourTable(bytes, h);
    const int bpp = h.bpp, perByte = 8 / bpp, mask = (1 << bpp) - 1;
    return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
        for (int x = 0; x < width; ++x) // the leftmost pixel in the high bits
            out[x] = table[row[x / perByte] >> (8 - bpp - x % perByte * bpp) & mask];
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

// A 16-bit pixel without masks is 5-5-5. The masks follow a Windows 3 or OS/2 2.x header and lie
// inside a V4 or V5 one, whose alpha mask is not used: tiles are opaque.
QImage DecodeBitFields(const QByteArray& bytes, const InfoHeader& h, qint64 pixelsAt) {
    QList<quint32> masks{0x7c00, 0x03e0, 0x001f};
    if (h.compression == kBitFields) {
        const qint64 at =
            kFileHeaderSize + (h.size >= kV4HeaderSize ? kWindows3HeaderSize : h.size);
        masks = {U32(bytes, at), U32(bytes, at + 4), U32(bytes, at + 8)};
        if (h.size >= kV4HeaderSize)
            masks << U32(bytes, at + 12);
        // Qt 6.4 refuses a mask of all 32 bits (Qt 6.8 no longer does): refused everywhere.
        if (masks.contains(0xffffffff))
            ReadError();
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    return DecodeRows(bytes, h, pixelsAt, [&](const uchar* row, QRgb* out, int width) {
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = h.bpp == 16 ? qFromLittleEndian<quint16>(row + 2 * x)
                                              : qFromLittleEndian<quint32>(row + 4 * x);
            out[x] = qRgb(red(pixel), green(pixel), blue(pixel));
        }
    });
}

QImage Decode(QByteArray& bytes) {
    CheckHeaders(bytes);
    RewriteMaskedHeader(bytes);
    const InfoHeader h = ReadInfoHeader(bytes);
    if (Plain(h)) {
        // Qt's only other refusal of such a header is of its size, which CheckData refuses too.
        if (h.planes != 1)
            NotABitmap();
        return DecodePlain(bytes, h, CheckData(bytes, h));
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Reads and judges the headers only; a top-down image has a negative height here.
    if (reader.size() == QSize())
        NotABitmap();
    const qint64 pixelsAt = CheckData(bytes, h);
    if (MadeOfBitFields(h))
        return DecodeBitFields(bytes, h, pixelsAt);
    QImage image;
    if (h.compression == kRle8 || h.compression == kRle4) {
        // Qt decodes into this image and leaves the pixels an RLE stream skips as they were:
        // make them colour 0 rather than whatever the memory held.
        image = QImage(int(h.width), int(std::abs(h.height)), QImage::Format_Indexed8);
        image.fill(0);
    }
    // The headers were accepted and the file is complete: what still fails is its content.
    if (!reader.read(&image))
        ReadError();
    // Tiles are drawn opaque: an alpha channel, if the file has one, is dropped.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage DecodeBitmap(QByteArray bytes) {
    if (bytes.isEmpty())
        return QImage();
    return Decode(bytes);
}

QImage LoadBitmap(const QString& path, const QString& shownPath) {
    const int fd = OpenRegularFile(QFile::encodeName(path).toStdString(), O_RDONLY);
    if (fd < 0)
        throw Error("Impossible d'ouvrir le fichier " +
                    (shownPath.isNull() ? path : shownPath).toStdString());
    std::string bytes;
    const int error = ReadToEnd(fd, bytes);
    ::close(fd);
    if (error != 0)
        ReadError();
    return DecodeBitmap(QByteArray::fromStdString(bytes));
}

} // namespace framework
