// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files/bmp.h"
#include "support/raised.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>
#include <cstdlib>
#include <utility>

namespace {

// The test picture: 5 x 4 pixels in four quadrants (top left, top right, bottom left, bottom
// right). Five columns make rows that need padding, and an odd count of 4-bit pixels.
constexpr int Width = 5, Height = 4;

// How a test file is laid out. Every field is written exactly as given, so that a variant
// can be any header type, colour depth or compression.
struct BmpLayout {
    // A size of 12 gives the short OS/2 header with 16-bit fields and 3-byte palette entries.
    // Above 40 the colour masks are written inside the header instead of after it.
    quint32 headerSize = 40;
    int bpp = 24;
    quint32 compression = 0;         // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    QList<quint32> colourMasks = {}; // red, green, blue; else 5-5-5, 5-6-5 as bit fields, 8-8-8
    bool topDown = false;
    bool colourCountGiven = true; // else biClrUsed is 0 and the palette has all 2^bpp entries
    bool alphaMask = false;       // 32 bpp whose every pixel has alpha 0
    bool rleDelta = false;        // the RLE stream holds a delta escape (that moves nowhere)
    bool rleEndMarker = true;     // else the stream stops right after the last pixel
    // The first row of the stream gets its end-of-line escape but no pixels. That row is the
    // bottom one as long as topDown is false.
    bool rleSkipsBottomRow = false;
};

// The order is that of Quadrant(), whose result indexes this list. Repeated colours are allowed,
// since BmpWriter::colours() drops them when it builds the palette.
QList<QRgb> QuadrantColours(const BmpLayout& layout) {
    // A 1-bit picture has two palette entries, so the quadrants form a chequerboard of white and
    // black.
    if (layout.bpp == 1)
        return {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Bit fields are shifted to 8 bits, whatever Qt does: a 5-bit 31 gives 248, not 255. 248
    // is held exactly by every mask of 5 bits or more.
    const int full = layout.bpp == 16 || !layout.colourMasks.isEmpty() ? 248 : 255;
    return {qRgb(full, 0, 0), qRgb(0, full, 0), qRgb(0, 0, full), qRgb(full, full, full)};
}

// The left half takes three of the five columns. At 4 bpp the second byte of a row holds x = 2 and
// x = 3, so the colour changes inside a byte and a decoder that swaps the two halves is caught.
// For example (3, 2) gives 2 + 1 = 3, bottom right.
int Quadrant(int x, int y) {
    return (y < Height / 2 ? 0 : 2) + (x < 3 ? 0 : 1);
}

// Builds the picture from the layout's colours alone, without going through the file bytes, with
// row 0 at the top whatever order the file stores its rows in.
QImage Expected(const BmpLayout& layout) {
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, QuadrantColours(layout)[Quadrant(x, y)]);
    return image;
}

// Builds the bytes of one BmpLayout. The palette, the pixel indices and the packed pixels are
// derived from the same colours() and masks(), so a change to either reaches the header and the
// pixels together.
class BmpWriter {
public:
    explicit BmpWriter(const BmpLayout& layout) : m_l(layout) {}

    // The parts are built first because the file header, which comes before them, holds their
    // sizes. For the default 8 bpp layout the info header is 40 bytes and the palette 4 x 4 = 16,
    // so the pixels start at 14 + 40 + 16 = 70, and four rows of 8 bytes bring the file to 102.
    QByteArray file() const {
        const QByteArray info = infoHeader();
        const QByteArray table = masksAfterHeader() + palette();
        const QByteArray pixels = m_l.compression == 1 || m_l.compression == 2 ? rle() : raw();
        QByteArray out = "BM";
        const quint32 offBits = 14 + info.size() + table.size();
        add32(out, offBits + pixels.size());
        add32(out, 0);
        add32(out, offBits);
        return out + info + table + pixels;
    }

private:
    BmpLayout m_l;

    // The conversion goes through a byte array so that the file is little-endian on any host.
    static void add16(QByteArray& b, quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        b.append(bytes, 2);
    }
    static void add32(QByteArray& b, quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        b.append(bytes, 4);
    }

    bool indexed() const { return m_l.bpp <= 8; }
    // Gives four values in the order red, green, blue, alpha. infoHeader() reads the fourth for
    // headers that have room for it, which is why a zero is added to a layout's own three masks.
    QList<quint32> masks() const {
        if (!m_l.colourMasks.isEmpty())
            return m_l.colourMasks + QList<quint32>{0};
        // Without bit fields a 16-bit pixel is 5-5-5 with the top bit unused. With them this
        // layout writes 5-6-5, whose masks the file has to state.
        if (m_l.bpp == 16)
            return m_l.compression == 3 ? QList<quint32>{0xf800, 0x07e0, 0x001f, 0}
                                        : QList<quint32>{0x7c00, 0x03e0, 0x001f, 0};
        return {0xff0000, 0xff00, 0xff, m_l.alphaMask ? 0xff000000 : 0};
    }
    // Only a 40-byte header has its masks behind it, and then just three of them, 12 bytes. file()
    // counts them with the palette, so the pixel offset moves along.
    QByteArray masksAfterHeader() const {
        QByteArray b;
        if (m_l.compression == 3 && m_l.headerSize == 40)
            for (int i = 0; i < 3; ++i)
                add32(b, masks()[i]);
        return b;
    }

    // Writes the fields in file order by appending, so the order of the calls is the layout of the
    // header.
    QByteArray infoHeader() const {
        QByteArray b;
        add32(b, m_l.headerSize);
        // A negative height is how the format marks rows stored top first. rowAt() follows the
        // same flag, so the header and the row order agree.
        const int height = m_l.topDown ? -Height : Height;
        if (m_l.headerSize == 12) {
            // The 4-byte size and four 16-bit fields make exactly 12 bytes. This header has no
            // place for compression, a colour count or masks.
            for (const int field : {Width, height, 1, m_l.bpp})
                add16(b, quint16(field));
            return b;
        }
        add32(b, Width);
        add32(b, quint32(height));
        add16(b, 1); // planes
        add16(b, m_l.bpp);
        add32(b, m_l.compression);
        add32(b, 0);    // image size, may be 0 when uncompressed
        add32(b, 2835); // 72 dpi
        add32(b, 2835);
        add32(b, indexed() && m_l.colourCountGiven ? colourCount() : 0);
        add32(b, 0); // important colours
        // A 52-byte header ends after the blue mask, 40 + 3 x 4, and has no room for alpha. The
        // larger ones take four masks, which fill a 56-byte header exactly.
        const int maskCount = m_l.headerSize == 52 ? 3 : 4;
        if (m_l.headerSize > 40)
            for (int i = 0; i < maskCount; ++i)
                add32(b, masks()[i]);
        // Pads with zeros up to the stated size: nothing for 40, 52 and 56, then 52 bytes for 108
        // and 68 for 124. The fields written before must not exceed headerSize, or the length
        // would be negative.
        b.append(QByteArray(m_l.headerSize - b.size(), 0)); // colour space and the rest
        return b;
    }

    // The picture's colours first, then grey to fill a palette of 2^bpp entries.
    QList<QRgb> colours() const {
        QList<QRgb> list;
        // Keeps the first occurrence of a colour, so its position here is both its palette index
        // and what value() finds. At 1 bpp white, black, black, white becomes two entries.
        for (const QRgb c : QuadrantColours(m_l))
            if (!list.contains(c))
                list << c;
        return list;
    }
    // An OS/2 1.x palette always has all its entries.
    int colourCount() const {
        // The count is either the number of distinct colours or the full 2^bpp. An 8 bpp OS/2 file
        // therefore has 256 entries of 3 bytes, 768 in all, against 16 bytes for the ordinary
        // four-colour palette.
        return m_l.colourCountGiven && m_l.headerSize != 12 ? colours().size() : 1 << m_l.bpp;
    }
    QByteArray palette() const {
        QByteArray b;
        if (!indexed())
            return b;
        for (int i = 0; i < colourCount(); ++i) {
            // value() falls back to grey past the picture's colours. A decoder that reads the
            // wrong index then shows a colour the picture does not contain.
            const QRgb c = colours().value(i, qRgb(128, 128, 128));
            // Palette entries are stored blue first. Only the OS/2 header goes without the fourth
            // byte.
            b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (m_l.headerSize != 12)
                b.append('\0');
        }
        return b;
    }

    // The palette index or packed value of a pixel.
    quint32 value(int x, int y) const {
        const QRgb c = QuadrantColours(m_l)[Quadrant(x, y)];
        if (indexed())
            return colours().indexOf(c);
        quint32 v = 0;
        const int channels[] = {qRed(c), qGreen(c), qBlue(c)};
        // Moves an 8-bit channel to the width of its mask, then to its position. Green 248 under
        // 0x07e0 has 6 bits, so 248 >> 2 = 62, shifted left by 5 gives 0x07c0. Under a 10-bit mask
        // 248 is widened to 992 instead.
        for (int i = 0; i < 3; ++i) {
            const quint32 mask = masks()[i];
            const int bits = std::popcount(mask);
            const quint32 field =
                bits <= 8 ? quint32(channels[i]) >> (8 - bits) : quint32(channels[i]) << (bits - 8);
            v |= field << std::countr_zero(mask) & mask;
        }
        return v; // alpha stays 0
    }

    // Rows in file order: bottom-up unless the height is negative.
    int rowAt(int i) const { return m_l.topDown ? i : Height - 1 - i; }

    // Writes uncompressed rows. Depths up to 8 bits are packed into bytes, deeper ones are written
    // as whole bytes per pixel.
    QByteArray raw() const {
        QByteArray b;
        for (int i = 0; i < Height; ++i) {
            const int y = rowAt(i);
            QByteArray row;
            if (indexed()) {
                quint32 bits = 0;
                int count = 0;
                for (int x = 0; x < Width; ++x) {
                    // The leftmost pixel ends up in the highest bits, as the format wants. The
                    // test for exactly 8 bits works because the indexed depths used, 1, 4 and 8,
                    // divide a byte evenly.
                    bits = bits << m_l.bpp | value(x, y);
                    if ((count += m_l.bpp) == 8) {
                        row.append(char(bits));
                        bits = count = 0;
                    }
                }
                // The pixels left over go to the top of the last byte. Five pixels at 1 bpp are
                // shifted left by 3, and the fifth pixel at 4 bpp by 4.
                if (count)
                    row.append(char(bits << (8 - count)));
            } else {
                // The low byte goes first, which at 24 bpp gives blue, green, red.
                for (int x = 0; x < Width; ++x)
                    for (int k = 0; k < m_l.bpp / 8; ++k)
                        row.append(char(value(x, y) >> (8 * k)));
            }
            // Rows are padded to a multiple of four bytes. Fifteen bytes at 24 bpp get one more
            // and five at 8 bpp get three. The outer remainder turns a padding of 4 into 0 for
            // rows that already fit, such as 20 bytes at 32 bpp.
            b += row + QByteArray((4 - row.size() % 4) % 4, 0);
        }
        return b;
    }

    // Even rows (in file order) as literal runs, odd rows as runs of one value.
    QByteArray rle() const {
        QByteArray b;
        // The length is given because the escape starts with a zero byte, at which a plain string
        // literal would end. The bytes are escape, delta, 0 columns, 0 rows.
        if (m_l.rleDelta)
            b.append(QByteArray("\0\2\0\0", 4));
        for (int i = 0; i < Height; ++i) {
            if (i > 0 || !m_l.rleSkipsBottomRow)
                b += rleRow(rowAt(i), i % 2 == 0);
            // Rows are separated by the end-of-line escape 0 0. After the last one comes the
            // end-of-bitmap escape 0 1 instead, or nothing when the marker is left out.
            if (i < Height - 1)
                b.append('\0').append('\0');
            else if (m_l.rleEndMarker)
                b.append('\0').append('\1');
        }
        return b;
    }
    // Encodes one row without its end-of-line escape, which rle() adds. RLE4 differs from RLE8 in
    // how values are packed, while counts are in pixels for both.
    QByteArray rleRow(int y, bool literal) const {
        const bool four = m_l.compression == 2;
        QByteArray b;
        // A literal run is 0, the pixel count and the values. The count must be at least 3,
        // because 0, 1 and 2 after a zero are the escapes; Width is 5.
        if (literal) {
            QByteArray pixels;
            for (int x = 0; x < Width; ++x) {
                if (!four)
                    pixels.append(char(value(x, y)));
                else if (x % 2 == 0)
                    pixels.append(char(value(x, y) << 4));
                else
                    pixels.back() = char(pixels.back() | value(x, y));
            }
            // Literal values are padded to an even number of bytes. Five pixels take 5 bytes and
            // one of padding in RLE8, 3 bytes and one of padding in RLE4.
            return b.append('\0').append(char(Width)) + pixels + QByteArray(pixels.size() % 2, 0);
        }
        for (int x = 0; x < Width;) {
            int run = 1;
            while (x + run < Width && value(x + run, y) == value(x, y))
                ++run;
            const quint32 v = value(x, y);
            // An RLE4 run alternates between the two halves of its byte, so a run of one colour
            // repeats the index in both. A row of three pixels of index 2 and two of index 3
            // becomes 03 22 02 33, against 03 02 02 03 in RLE8.
            b.append(char(run)).append(char(four ? v << 4 | v : v));
            x += run;
        }
        return b;
    }
};

QByteArray Bmp(const BmpLayout& layout) {
    return BmpWriter(layout).file();
}

// Reads bfOffBits, the 32-bit field at byte 10, so the file must have at least its 14-byte header.
qint64 PixelOffset(const QByteArray& bmp) {
    return qFromLittleEndian<quint32>(bmp.constData() + 10);
}
// Keeps the headers and half of the pixel data. For the RLE8 picture that is 16 of 32 bytes, which
// ends right after the second row's end-of-line escape: the stream breaks off between rows, not
// inside a run.
QByteArray PixelsCutInHalf(const QByteArray& bmp) {
    return bmp.left(PixelOffset(bmp) + (bmp.size() - PixelOffset(bmp)) / 2);
}

// Takes the bytes by value, so the caller's file stays as it was and calls can be nested. The
// position counts from the start of the file, 14 more than in the info header, and four bytes must
// exist there.
QByteArray With32(QByteArray bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}
QByteArray With16(QByteArray bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

// Expected when the bytes run out before the picture is complete. The text is compared letter for
// letter.
constexpr char ReadError[] = "Erreur de lecture du flux";
// Expected for a signature or header value that is refused, even when the file is also cut short
// further on.
constexpr char NotABitmap[] = "Image bitmap incorrecte";

// A plain bitmap with every header field given, to be read by Qt and by us. Its palette and pixel
// bytes are patterns that take many values: indices past the palette's end, row padding, the
// fourth byte of a 32-bit pixel and of a palette entry are never 0.
struct PlainBmp {
    quint32 headerSize = 40;
    qint32 width = 13;
    qint32 height = 3; // negative: top-down
    quint16 planes = 1;
    quint16 bpp = 24;
    quint32 compression = 0;
    quint32 colourCount = 0; // biClrUsed: 0 is all 2^bpp
    // Set apart from colourCount, so that a file can hold more or fewer entries than its header
    // claims.
    int paletteEntries = -1; // as many as the header says
    quint32 gap = 0;         // bytes between the palette and the pixels, which bfOffBits skips
    qint64 offBits = -1;     // else where the pixels start, as the header says
    quint32 alphaMask = 0;   // V4 and V5
    quint32 v5Reserved = 0;
};

// Starts from a header of zeros and patches fields at their offsets, so a field without a line
// here stays 0. The file header comes last, since it needs the sizes of the other parts.
QByteArray Bytes(const PlainBmp& b) {
    QByteArray info(b.headerSize, 0);
    if (b.headerSize == 12) {
        qToLittleEndian(b.headerSize, info.data());
        // The first pair fixes the value type as 16 bits, and that type decides how many bytes
        // qToLittleEndian writes. The list below uses 32-bit values for the same reason, with
        // planes and depth patched separately.
        for (const auto& [at, value] :
             {std::pair{4, quint16(b.width)}, {6, quint16(b.height)}, {8, b.planes}, {10, b.bpp}})
            qToLittleEndian(value, info.data() + at);
    } else {
        for (const auto& [at, value] : {std::pair{0, b.headerSize},
                                        {4, quint32(b.width)},
                                        {8, quint32(b.height)},
                                        {16, b.compression},
                                        {24, 2835u},
                                        {28, 2835u},
                                        {32, b.colourCount}})
            qToLittleEndian(value, info.data() + at);
        qToLittleEndian(b.planes, info.data() + 12);
        qToLittleEndian(b.bpp, info.data() + 14);
        if (b.headerSize >= 108)
            qToLittleEndian(b.alphaMask, info.data() + 52);
        if (b.headerSize == 124)
            qToLittleEndian(b.v5Reserved, info.data() + 120);
    }
    QByteArray palette;
    // An explicit count wins. Otherwise there is no palette above 8 bpp, even if biClrUsed is set,
    // and below that biClrUsed entries, or 2^bpp when it is 0.
    const int entries = b.paletteEntries >= 0 ? b.paletteEntries
                        : b.bpp > 8           ? 0
                                              : int(b.colourCount ? b.colourCount : 1 << b.bpp);
    // The factors spread the channels so that neighbouring entries differ in all three: the first
    // is blue 255, green 1, red 7, the second 224, 98, 60. Larger values wrap at 256.
    for (int i = 0; i < entries; ++i) {
        palette.append(char(255 - 31 * i)).append(char(97 * i + 1)).append(char(53 * i + 7));
        if (b.headerSize != 12)
            palette.append(char(0xa5));
    }
    palette.append(QByteArray(b.gap, 'g'));
    // Rounds the row up to whole 32-bit units. Thirteen pixels at 24 bpp are 312 bits, (312 + 31)
    // / 32 = 10 units, so 40 bytes for 39 of pixels. The width is widened before the
    // multiplication so that it cannot overflow an int.
    const qint64 stride = (qint64(std::abs(b.width)) * b.bpp + 31) / 32 * 4;
    QByteArray pixels(stride * std::abs(qint64(b.height)), 0);
    // The pattern runs on through the row padding, so a decoder that takes padding for pixels
    // gives a different picture.
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char(37 * i + 11);
    QByteArray out = "BM";
    // An offset given by the case replaces only the header field. The pixels still follow the
    // palette and the gap, and the file size still counts the real parts.
    const quint32 offBits = b.offBits >= 0 ? b.offBits : 14 + info.size() + palette.size();
    for (const quint32 field :
         {quint32(14 + info.size() + palette.size() + pixels.size()), 0u, offBits}) {
        char bytes[4];
        qToLittleEndian(field, bytes);
        out.append(bytes, 4);
    }
    return out + info + palette + pixels;
}

// A bitmap's image, or the error it gives.
struct Reading {
    // Stays null when decoding fails, so two failed readings also compare equal as images.
    QImage image;
    QString error;
};

Reading OurReading(const QByteArray& bytes) {
    Reading reading;
    // Raised gives the message of the error, or an empty string when the decoding went through.
    reading.error = Raised([&] { reading.image = files::DecodeBitmap(bytes); });
    return reading;
}

// What Qt's reader makes of the same bytes, told as our errors.
Reading QtReading(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // An invalid size means that the reader refused the header, while a failure in read() further
    // down means that the pixels could not be had. This maps Qt's single kind of failure onto our
    // two messages.
    if (reader.size() == QSize())
        return {{}, QString::fromUtf8(NotABitmap)};
    QImage image;
    if (!reader.read(&image))
        return {{}, QString::fromUtf8(ReadError)};
    // Qt may give a palette bitmap in an indexed format. Converting it lets the comparison cover
    // the format as well as the pixels.
    return {image.convertToFormat(QImage::Format_RGB32), {}};
}

// A small RLE picture with the palette white, red, green, blue, so a letter tells a pixel:
// W R G B, K for the black of an index past the palette. The stream is given byte for byte.
QByteArray RleFile(int compression, int width, int height, const QByteArray& stream) {
    QByteArray info(40, 0);
    // The colour count of 4 makes any index above 3 lie past the palette. A negative height wraps
    // to its two's complement, which is how the file stores it.
    for (const auto& [at, value] : {std::pair{0, 40u},
                                    {4, quint32(width)},
                                    {8, quint32(height)},
                                    {16, quint32(compression)},
                                    {32, 4u}})
        qToLittleEndian(value, info.data() + at);
    qToLittleEndian(quint16(1), info.data() + 12);
    qToLittleEndian(quint16(compression == 1 ? 8 : 4), info.data() + 14);
    // Entries are blue, green, red and a zero. The length of 16 is needed because the literal
    // contains zero bytes.
    const QByteArray palette("\xff\xff\xff\0\0\0\xff\0\0\xff\0\0\xff\0\0\0", 16);
    QByteArray out = "BM";
    const quint32 offBits = 14 + 40 + 16;
    for (const quint32 field : {quint32(offBits + stream.size()), 0u, offBits}) {
        char bytes[4];
        qToLittleEndian(field, bytes);
        out.append(bytes, 4);
    }
    return out + info + palette + stream;
}

// The picture's rows, top first, as letters.
QStringList Letters(const QImage& image) {
    // A colour outside this table shows as a question mark, so a wrong shade cannot pass for one
    // of the five letters.
    const QHash<QRgb, QChar> letters{{qRgb(255, 255, 255), u'W'},
                                     {qRgb(255, 0, 0), u'R'},
                                     {qRgb(0, 255, 0), u'G'},
                                     {qRgb(0, 0, 255), u'B'},
                                     {qRgb(0, 0, 0), u'K'}};
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += letters.value(image.pixel(x, y), u'?');
        rows << row;
    }
    return rows;
}
} // namespace

// Lets QTest carry the struct in a data column and fetch it again. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(BmpLayout)

class BmpTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path for the loader. The file is closed when the function returns, so its bytes
    // are on disk before anyone opens it. A second call with the same name overwrites the first
    // file.
    QString write(const QByteArray& bytes, const QString& name = "test.bmp") {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void loadsEveryVariant_data() {
        QTest::addColumn<BmpLayout>("layout");
        const auto row = [](const char* name, BmpLayout l) { QTest::newRow(name) << l; };
        row("1 bpp", {.bpp = 1});
        row("4 bpp", {.bpp = 4});
        row("8 bpp", {.bpp = 8});
        // The palette has 256 entries here, four colours and 252 greys, and the pixel offset moves
        // with it.
        row("8 bpp, biClrUsed 0", {.bpp = 8, .colourCountGiven = false});
        row("4 bpp, biClrUsed 0", {.bpp = 4, .colourCountGiven = false});
        row("16 bpp 555", {.bpp = 16});
        row("16 bpp 565 bit fields", {.bpp = 16, .compression = 3});
        row("24 bpp", {.bpp = 24});
        row("32 bpp", {.bpp = 32});
        row("32 bpp bit fields", {.bpp = 32, .compression = 3});
        row("32 bpp 5-6-5 bit fields",
            {.bpp = 32, .compression = 3, .colourMasks = {0xf800, 0x07e0, 0x001f}});
        // Channels wider than 8 bits have to be narrowed: 248 is stored as 992 and must come back
        // as 248.
        row("32 bpp 10-10-10 bit fields",
            {.bpp = 32, .compression = 3, .colourMasks = {0x3ff00000, 0x000ffc00, 0x000003ff}});
        row("RLE8", {.bpp = 8, .compression = 1});
        row("RLE8 with a delta", {.bpp = 8, .compression = 1, .rleDelta = true});
        row("RLE8 without an end marker", {.bpp = 8, .compression = 1, .rleEndMarker = false});
        row("RLE4", {.bpp = 4, .compression = 2});
        row("RLE4 with a delta", {.bpp = 4, .compression = 2, .rleDelta = true});
        row("OS/2 1 bpp", {.headerSize = 12, .bpp = 1});
        row("OS/2 4 bpp", {.headerSize = 12, .bpp = 4});
        row("OS/2 8 bpp", {.headerSize = 12, .bpp = 8});
        row("OS/2 16 bpp", {.headerSize = 12, .bpp = 16});
        row("OS/2 24 bpp", {.headerSize = 12, .bpp = 24});
        row("52-byte header 16 bpp bit fields", {.headerSize = 52, .bpp = 16, .compression = 3});
        row("56-byte header 32 bpp bit fields", {.headerSize = 56, .bpp = 32, .compression = 3});
        row("56-byte header 8 bpp", {.headerSize = 56, .bpp = 8});
        row("V4 1 bpp", {.headerSize = 108, .bpp = 1});
        row("V4 24 bpp", {.headerSize = 108, .bpp = 24});
        row("V5 8 bpp", {.headerSize = 124, .bpp = 8});
        row("V5 RLE8", {.headerSize = 124, .bpp = 8, .compression = 1});
        row("V5 16 bpp 565 bit fields", {.headerSize = 124, .bpp = 16, .compression = 3});
        // An alpha channel is not transparency here: tiles are drawn opaque.
        row("V5 32 bpp, alpha 0", {.headerSize = 124, .bpp = 32, .alphaMask = true});
        row("V5 32 bpp bit fields, alpha 0",
            {.headerSize = 124, .bpp = 32, .compression = 3, .alphaMask = true});
        row("top-down 1 bpp", {.bpp = 1, .topDown = true});
        row("top-down 4 bpp", {.bpp = 4, .topDown = true});
        row("top-down 8 bpp", {.bpp = 8, .topDown = true});
        row("top-down 24 bpp", {.bpp = 24, .topDown = true});
        row("top-down 32 bpp", {.bpp = 32, .topDown = true});
        row("top-down V5 16 bpp", {.headerSize = 124, .bpp = 16, .topDown = true});
    }
    void loadsEveryVariant() {
        QFETCH(BmpLayout, layout);
        QImage image;
        QCOMPARE(Raised([&] { image = files::LoadBitmap(write(Bmp(layout))); }), QString());
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(Width, Height));
        const QImage expected = Expected(layout);
        // The corners lie in the four different quadrants. Comparing them first makes a failure
        // print the two colours, which a mismatch of whole images does not.
        for (const QPoint corner : {QPoint(0, 0), QPoint(Width - 1, 0), QPoint(0, Height - 1),
                                    QPoint(Width - 1, Height - 1)})
            QCOMPARE(QColor(image.pixel(corner)), QColor(expected.pixel(corner)));
        QCOMPARE(image, expected);
    }

    void rleSkippedPixelsTakeColourZero() {
        // Another picture of the same size first, whose bottom row a decoder that reused its
        // memory would show again.
        files::LoadBitmap(write(Bmp({.bpp = 8, .compression = 1}), "valid.bmp"));
        const QImage image =
            files::LoadBitmap(write(Bmp({.bpp = 8, .compression = 1, .rleSkipsBottomRow = true})));
        QImage expected = Expected({.bpp = 8});
        // The row without pixels must show palette entry 0. At 8 bpp that is red, the top left
        // quadrant's colour, as colours() puts it first.
        for (int x = 0; x < Width; ++x)
            expected.setPixel(x, Height - 1, QuadrantColours({.bpp = 8})[0]);
        QCOMPARE(image, expected);
    }

    // RLE streams, every escape and what a broken one does. Runs past their row and skips past
    // the picture are clipped as on Windows, and the stream stays in step.
    void decodesRleStreams_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        const auto row = [](const char* name, int compression, int width, int height,
                            const QByteArray& stream, const QStringList& rows) {
            QTest::newRow(name) << RleFile(compression, width, height, stream) << rows;
        };
        const auto bytes = [](std::initializer_list<int> list) {
            QByteArray b;
            for (const int v : list)
                b.append(char(v));
            return b;
        };
        // The expected rows are top first while the stream starts at the bottom. Here 1 1 is one
        // R, 0 3 2 3 1 0 is G B R with a padding byte, and 0 0 moves up to the run GGGG.
        row("RLE8 runs, a padded literal, end of line", 1, 4, 2,
            bytes({1, 1, 0, 3, 2, 3, 1, 0, 0, 0, 4, 2, 0, 1}), {"GGGG", "RGBR"});
        // The run 4 0x12 alternates 1 and 2, giving RGRG. The literal of three fills two bytes and
        // needs no padding, and the pixel it leaves untouched stays W.
        row("RLE4 run of two values, literal of three", 2, 4, 2,
            bytes({4, 0x12, 0, 0, 0, 3, 0x23, 0x10, 0, 1}), {"GBRW", "RGRG"});
        row("RLE4 literal of five, padded", 2, 6, 2,
            bytes({0, 5, 0x12, 0x31, 0x20, 0, 1, 0x33, 0, 1}), {"WWWWWW", "RGBRGB"});
        // Three of the run's five pixels fit after the G. The rest are dropped and do not wrap to
        // another row.
        row("run past the end of the last row", 1, 4, 2, bytes({2, 3, 0, 0, 1, 2, 5, 1, 0, 1}),
            {"GRRR", "BBWW"});
        // The fifth literal pixel is dropped but its byte and the padding are still consumed. The
        // run 1 3 after it also falls outside the row, and drawing resumes after the end of line.
        row("literal past the end of its row", 1, 4, 2,
            bytes({0, 5, 1, 2, 3, 1, 2, 0, 1, 3, 0, 0, 4, 3, 0, 1}), {"BBBB", "RGBR"});
        // The escape 0 2 1 1 moves one pixel right and one row up, so the two G land in the middle
        // of the top row.
        row("skip inside the picture", 1, 4, 2, bytes({0, 2, 1, 1, 2, 2, 0, 1}), {"WGGW", "WWWW"});
        row("skip past the right edge", 1, 4, 2, bytes({1, 1, 0, 2, 5, 0, 1, 2, 0, 0, 1, 3, 0, 1}),
            {"BWWW", "RWWW"});
        row("skip past the last row", 1, 4, 2, bytes({1, 1, 0, 2, 0, 5, 4, 2, 0, 1}),
            {"WWWW", "RWWW"});
        row("RLE8 index past the palette", 1, 4, 2, bytes({2, 9, 2, 1, 0, 1}), {"WWWW", "KKRR"});
        // The run gives indices 15 and 1, the literal 1, 15 and 2. The last of these is the fifth
        // pixel of a row of four and is clipped.
        row("RLE4 index past the palette", 2, 4, 2, bytes({2, 0xf1, 0, 3, 0x1f, 0x20, 0, 1}),
            {"WWWW", "KRRK"});
        row("top-down", 1, 4, -2, bytes({4, 1, 0, 0, 4, 2, 0, 1}), {"RRRR", "GGGG"});
        // Accepted because the last row is full when the bytes end. The next case ends two pixels
        // earlier and is an error.
        row("no end marker after the last row", 1, 4, 2, bytes({4, 1, 0, 0, 4, 2}),
            {"GGGG", "RRRR"});
        // An empty list of rows stands for an expected read error.
        row("cut before the last row is full", 1, 4, 2, bytes({4, 1, 0, 0, 2, 2}), {});
        row("cut inside a run", 1, 4, 2, bytes({4, 1, 0, 0, 4}), {});
        row("cut inside a skip", 1, 4, 2, bytes({4, 1, 0, 2, 1}), {});
        row("cut inside a literal", 2, 4, 2, bytes({0, 4, 0x12}), {});
    }
    void decodesRleStreams() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QImage image;
        const QString error = Raised([&] { image = files::DecodeBitmap(file); });
        // An error is accepted only for a case without rows. The reverse is caught too: a picture
        // decoded where an error was due gives two rows of letters, which differ from the empty
        // list.
        if (!error.isEmpty()) {
            QVERIFY2(rows.isEmpty(), qPrintable(error)); // cut short
            QCOMPARE(error, QString::fromUtf8(ReadError));
            return;
        }
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(Letters(image), rows);
    }

    void rejectsBrokenFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray bmp8 = Bmp({.bpp = 8}); // 14 + 40 + 16 palette + 4 rows of 8
        const QByteArray rle8 = Bmp({.bpp = 8, .compression = 1});
        const QByteArray rle4 = Bmp({.bpp = 4, .compression = 2});
        const QByteArray os2 = Bmp({.headerSize = 12, .bpp = 8});
        const auto row = [](const char* name, const QByteArray& bytes, const char* message) {
            QTest::newRow(name) << bytes << QString::fromUtf8(message);
        };
        row("XX signature", QByteArray("XX") + bmp8.mid(2), NotABitmap);
        // The signature is wrong as well, but a file shorter than 14 bytes is reported as a read
        // error first.
        row("text shorter than a file header", "Hello", ReadError);
        row("cut at 2 bytes", bmp8.left(2), ReadError);
        row("cut at 14 bytes", bmp8.left(14), ReadError);
        row("cut at 30 bytes", bmp8.left(30), ReadError);
        row("palette cut short", bmp8.left(14 + 40 + 10), ReadError);
        row("OS/2 palette cut short", os2.left(14 + 12 + 10), ReadError);
        row("headers and palette only", bmp8.left(14 + 40 + 16), ReadError);
        row("pixel data one byte short", bmp8.chopped(1), ReadError);
        row("OS/2 pixel data one byte short", os2.chopped(1), ReadError);
        row("24 bpp pixel data one byte short", Bmp({.bpp = 24}).chopped(1), ReadError);
        row("bit field masks cut short", Bmp({.bpp = 32, .compression = 3}).left(14 + 40 + 6),
            ReadError);
        // Headers the reader refuses, however much follows them.
        row("red mask of all 32 bits", With32(Bmp({.bpp = 16, .compression = 3}), 54, 0xffffffff),
            NotABitmap);
        row("V5 alpha mask of all 32 bits",
            With32(Bmp({.headerSize = 124, .bpp = 32, .compression = 3}), 66, 0xffffffff),
            NotABitmap);
        // Offset 54 is the first mask, right behind the 14 + 40 bytes of headers. The cut leaves
        // the three masks and no pixels, so the refusal must come before the missing data is
        // noticed.
        row("red mask of all 32 bits, pixels cut short",
            With32(Bmp({.bpp = 16, .compression = 3}), 54, 0xffffffff).left(14 + 40 + 12),
            NotABitmap);
        row("8 bpp, biClrUsed 257", Bytes({.bpp = 8, .colourCount = 257}), NotABitmap);
        // The limit is 256 entries at any indexed depth, not 2^bpp: readsPlainFilesAsQtDoes
        // accepts three colours at 1 bpp and 256 at 4 bpp.
        row("1 bpp, biClrUsed 300", Bytes({.bpp = 1, .colourCount = 300}), NotABitmap);
        row("RLE8, biClrUsed 257, palette cut short",
            With32(rle8, 46, 257).left(PixelOffset(rle8) + 4), NotABitmap);
        row("RLE8 cut in half", PixelsCutInHalf(rle8), ReadError);
        // The four bytes kept are the escape, the count of 5 and two of the five values.
        row("RLE8 cut inside a literal run", rle8.left(PixelOffset(rle8) + 4), ReadError);
        const QByteArray delta = Bmp({.bpp = 8, .compression = 1, .rleDelta = true});
        row("RLE8 cut inside a delta", delta.left(PixelOffset(delta) + 3), ReadError);
        row("RLE4 cut in half", PixelsCutInHalf(rle4), ReadError);
        // The offset becomes 110 in a file of 102 bytes.
        row("bfOffBits past the end", With32(bmp8, 10, bmp8.size() + 8), ReadError);
        row("header size 41", With32(bmp8, 14, 41), NotABitmap);
        row("7 bpp", With16(bmp8, 28, 7), NotABitmap);
        row("width 0", With32(bmp8, 18, 0), NotABitmap);
        row("100000 x 100000", With32(With32(bmp8, 18, 100000), 22, 100000), NotABitmap);
        // An RLE stream may end at once and leave every pixel to be made: a few hundred bytes
        // must not make a picture larger than the limit.
        row("RLE8 of 5 x 13238276", With32(rle8, 22, 13238276), NotABitmap);
        // The size that counts is that of the decoded picture. At 1 bpp these pixels would be 32
        // MB in the file, but at four bytes each they take 1 GB.
        row("1 bpp of 16384 x 16384", With32(With32(Bmp({.bpp = 1}), 18, 16384), 22, 16384),
            NotABitmap);
    }
    void rejectsBrokenFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(Raised([&] { files::LoadBitmap(write(bytes)); }), message);
    }

    // The plain files we decode without Qt give what Qt gives, error or image, pixel for pixel.
    void readsPlainFilesAsQtDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // An empty error, the default, means that both readers must produce an image.
        const auto row = [](const char* name, const PlainBmp& b, const char* error = "") {
            QTest::newRow(name) << Bytes(b) << QString::fromUtf8(error);
        };
        row("24 bpp, rows padded", {});
        row("24 bpp, rows unpadded", {.width = 4});
        row("24 bpp, top-down", {.height = -3});
        row("24 bpp, biClrUsed ignored", {.colourCount = 7});
        row("32 bpp, fourth byte set", {.bpp = 32});
        row("32 bpp, top-down", {.height = -3, .bpp = 32});
        row("8 bpp, 256 colours", {.bpp = 8});
        row("8 bpp, 16 colours, indices past them", {.bpp = 8, .colourCount = 16});
        row("8 bpp, top-down", {.height = -3, .bpp = 8, .colourCount = 200});
        row("4 bpp, odd width", {.bpp = 4});
        row("4 bpp, 5 colours, indices past them", {.bpp = 4, .colourCount = 5});
        row("4 bpp, 256 colours", {.bpp = 4, .colourCount = 256});
        row("4 bpp, top-down", {.height = -3, .bpp = 4});
        row("1 bpp", {.bpp = 1});
        // The 33rd pixel is a single bit in a second 32-bit unit, so a row takes 8 bytes.
        row("1 bpp, 33 wide", {.width = 33, .bpp = 1});
        row("1 bpp, one colour", {.bpp = 1, .colourCount = 1});
        row("1 bpp, three colours", {.bpp = 1, .colourCount = 3});
        row("1 bpp, top-down", {.height = -3, .bpp = 1});
        row("bfOffBits past the palette", {.bpp = 8, .colourCount = 16, .gap = 6});
        row("bfOffBits back in the header", {.bpp = 4, .offBits = 20});
        row("bfOffBits 0", {.offBits = 0});
        row("OS/2 1 bpp", {.headerSize = 12, .bpp = 1});
        row("OS/2 4 bpp, top-down", {.headerSize = 12, .height = -3, .bpp = 4});
        row("OS/2 8 bpp", {.headerSize = 12, .bpp = 8});
        row("OS/2 24 bpp", {.headerSize = 12});
        row("OS/2 32 bpp", {.headerSize = 12, .bpp = 32});
        row("V4 8 bpp", {.headerSize = 108, .bpp = 8, .colourCount = 40});
        row("V4 24 bpp", {.headerSize = 108});
        row("V5 4 bpp", {.headerSize = 124, .bpp = 4});
        row("V5 32 bpp, alpha mask", {.headerSize = 124, .bpp = 32, .alphaMask = 0xff000000});
        row("V5 32 bpp, another alpha mask",
            {.headerSize = 124, .bpp = 32, .alphaMask = 0x000000ff});
        row("V5 24 bpp, reserved field set", {.headerSize = 124, .v5Reserved = 1});
        row("2 planes", {.planes = 2}, NotABitmap);
        row("0 planes", {.planes = 0, .bpp = 8}, NotABitmap);
        row("OS/2 2 planes", {.headerSize = 12, .planes = 2}, NotABitmap);
        row("2 bpp", {.bpp = 2}, NotABitmap);
        row("24 bpp as RLE8", {.compression = 1}, NotABitmap);
        row("compression 4", {.compression = 4}, NotABitmap);
        row("width 0", {.width = 0}, NotABitmap);
        row("width -13", {.width = -13}, NotABitmap);
        row("height 0", {.height = 0, .bpp = 8}, NotABitmap);
    }
    void readsPlainFilesAsQtDoes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const Reading ours = OurReading(bytes), qt = QtReading(bytes);
        // Checked before our own result, so that a failure here points to Qt's reader or the test
        // data and not to our decoder.
        QCOMPARE(qt.error, error); // the case is what it says
        QCOMPARE(ours.error, qt.error);
        QCOMPARE(ours.image.format(), qt.image.format());
        QCOMPARE(ours.image, qt.image);
    }

    // Every bitmap shipped: the skins' tiles and the icon.
    void readsShippedBitmapsAsQtDoes() {
        QDirIterator it(KESTRIMO_ASSETS, {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        for (; it.hasNext(); ++count) {
            QFile file(it.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray bytes = file.readAll();
            const Reading ours = OurReading(bytes), qt = QtReading(bytes);
            // Qt's error needs no check of its own: if Qt failed, its null image would differ from
            // ours in the next comparison.
            QVERIFY2(ours.error.isEmpty(), qPrintable(file.fileName() + ": " + ours.error));
            QVERIFY2(ours.image == qt.image, qPrintable(file.fileName()));
        }
        // Without this the test would pass on a wrong or empty asset directory, where the loop
        // does not run at all.
        QVERIFY(count > 1);
    }

    // The largest picture is 128 MB as a tile of four bytes a pixel, 4 x 8388608, whatever Qt's
    // own allocation limit; a lower one may be given. The files stop after their headers: a
    // picture inside the limit gets past the size check to the missing pixels.
    void sizeLimit_data() {
        QTest::addColumn<int>("qtLimit");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        const auto row = [](int qtLimit, int limit, int height, const char* message) {
            QTest::addRow("Qt's limit %d MB, ours %d MB, height %d", qtLimit, limit, height)
                << qtLimit << limit << height << QString::fromUtf8(message);
        };
        for (const int qtLimit : {128, 256, 0}) { // Qt 6.4's default, Qt 6.8's, none
            // Four pixels of four bytes over 8388608 rows are 134217728 bytes, exactly 128 MB, so
            // the limit itself is still allowed. One more row adds 16 bytes and is refused.
            row(qtLimit, 128, 8388608, ReadError);
            row(qtLimit, 128, 8388609, NotABitmap);
        }
        row(128, 64, 8388608, NotABitmap);
    }
    void sizeLimit() {
        QFETCH(int, qtLimit);
        QFETCH(int, limit);
        QFETCH(int, height);
        QFETCH(QString, message);
        const int qtDefault = QImageReader::allocationLimit();
        // Qt's limit is global to the process. The guard restores it even when QCOMPARE leaves the
        // function early, so later tests are not affected.
        const auto restore = qScopeGuard([=] { QImageReader::setAllocationLimit(qtDefault); });
        QImageReader::setAllocationLimit(qtLimit);
        const QByteArray headers = With32(With32(Bmp({}), 18, 4), 22, height).left(14 + 40);
        const auto decode = [&] {
            // The 128 MB cases pass no limit, which tests the loader's default. The other is
            // handed over in bytes, widened to 64 bits before the shift.
            if (limit == 128)
                files::LoadBitmap(write(headers));
            else
                files::DecodeBitmap(headers, qint64(limit) << 20);
        };
        QCOMPARE(Raised(decode), message);
    }

    void cannotOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "nothing here.bmp";
        QTest::newRow("directory") << "folder.bmp";
    }
    void cannotOpen() {
        QFETCH(QString, name);
        // Creates a directory with a bitmap's name, so that a path can exist and still not open as
        // a file. It runs for both rows and succeeds again if the directory is already there.
        QVERIFY(QDir(m_dir.path()).mkpath("folder.bmp"));
        const QString path = m_dir.filePath(name);
        QCOMPARE(Raised([&] { files::LoadBitmap(path); }),
                 "Impossible d'ouvrir le fichier " + path);
    }

    // A file of no bytes is not an error, unlike one cut after its first bytes: the loader gives a
    // null image.
    void emptyFileIsAnEmptyImage() { QVERIFY(files::LoadBitmap(write(QByteArray())).isNull()); }
};

// The tests need no window system, since QImage and QImageReader work with a core application.
QTEST_GUILESS_MAIN(BmpTest)
#include "bmp_test.moc"
