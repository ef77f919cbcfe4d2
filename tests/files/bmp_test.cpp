// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "framework/bmp.h"
#include "framework/error.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <bit>

namespace {

// The test picture: 5 x 4 pixels in four quadrants (top left, top right, bottom left, bottom
// right). Five columns make rows that need padding, and an odd count of 4-bit pixels.
constexpr int Width = 5, Height = 4;

// How a test file is laid out. Every field is written exactly as given, so that a variant
// can be any header type, colour depth or compression.
struct BmpLayout {
    quint32 headerSize = 40;
    int bpp = 24;
    quint32 compression = 0;         // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    QList<quint32> colourMasks = {}; // red, green, blue; else 5-5-5, 5-6-5 as bit fields, 8-8-8
    bool topDown = false;
    bool colourCountGiven = true; // else biClrUsed is 0 and the palette has all 2^bpp entries
    bool alphaMask = false;       // 32 bpp whose every pixel has alpha 0
    bool rleDelta = false;        // the RLE stream holds a delta escape (that moves nowhere)
    bool rleEndMarker = true;     // else the stream stops right after the last pixel
    bool rleSkipsBottomRow = false;
};

QList<QRgb> QuadrantColours(const BmpLayout& layout) {
    if (layout.bpp == 1)
        return {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Bit fields are shifted to 8 bits, whatever Qt does: a 5-bit 31 gives 248, not 255. 248
    // is held exactly by every mask of 5 bits or more.
    const int full = layout.bpp == 16 || !layout.colourMasks.isEmpty() ? 248 : 255;
    return {qRgb(full, 0, 0), qRgb(0, full, 0), qRgb(0, 0, full), qRgb(full, full, full)};
}

int Quadrant(int x, int y) {
    return (y < Height / 2 ? 0 : 2) + (x < 3 ? 0 : 1);
}

QImage Expected(const BmpLayout& layout) {
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixel(x, y, QuadrantColours(layout)[Quadrant(x, y)]);
    return image;
}

class BmpWriter {
public:
    explicit BmpWriter(const BmpLayout& layout) : m_l(layout) {}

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
    QList<quint32> masks() const {
        if (!m_l.colourMasks.isEmpty())
            return m_l.colourMasks + QList<quint32>{0};
        if (m_l.bpp == 16)
            return m_l.compression == 3 ? QList<quint32>{0xf800, 0x07e0, 0x001f, 0}
                                        : QList<quint32>{0x7c00, 0x03e0, 0x001f, 0};
        return {0xff0000, 0xff00, 0xff, m_l.alphaMask ? 0xff000000 : 0};
    }
    QByteArray masksAfterHeader() const {
        QByteArray b;
        if (m_l.compression == 3 && m_l.headerSize == 40)
            for (int i = 0; i < 3; ++i)
                add32(b, masks()[i]);
        return b;
    }

    QByteArray infoHeader() const {
        QByteArray b;
        add32(b, m_l.headerSize);
        const int height = m_l.topDown ? -Height : Height;
        if (m_l.headerSize == 12) {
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
        const int maskCount = m_l.headerSize == 52 ? 3 : 4;
        if (m_l.headerSize > 40)
            for (int i = 0; i < maskCount; ++i)
                add32(b, masks()[i]);
        b.append(QByteArray(m_l.headerSize - b.size(), 0)); // colour space and the rest
        return b;
    }

    // The picture's colours first, then grey to fill a palette of 2^bpp entries.
    QList<QRgb> colours() const {
        QList<QRgb> list;
        for (const QRgb c : QuadrantColours(m_l))
            if (!list.contains(c))
                list << c;
        return list;
    }
    // An OS/2 1.x palette always has all its entries.
    int colourCount() const {
        return m_l.colourCountGiven && m_l.headerSize != 12 ? colours().size() : 1 << m_l.bpp;
    }
    QByteArray palette() const {
        QByteArray b;
        if (!indexed())
            return b;
        for (int i = 0; i < colourCount(); ++i) {
            const QRgb c = colours().value(i, qRgb(128, 128, 128));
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

    QByteArray raw() const {
        QByteArray b;
        for (int i = 0; i < Height; ++i) {
            const int y = rowAt(i);
            QByteArray row;
            if (indexed()) {
                quint32 bits = 0;
                int count = 0;
                for (int x = 0; x < Width; ++x) {
                    bits = bits << m_l.bpp | value(x, y);
                    if ((count += m_l.bpp) == 8) {
                        row.append(char(bits));
                        bits = count = 0;
                    }
                }
                if (count)
                    row.append(char(bits << (8 - count)));
            } else {
                for (int x = 0; x < Width; ++x)
                    for (int k = 0; k < m_l.bpp / 8; ++k)
                        row.append(char(value(x, y) >> (8 * k)));
            }
            b += row + QByteArray((4 - row.size() % 4) % 4, 0);
        }
        return b;
    }

    // Even rows (in file order) as literal runs, odd rows as runs of one value.
    QByteArray rle() const {
        QByteArray b;
        if (m_l.rleDelta)
            b.append(QByteArray("\0\2\0\0", 4));
        for (int i = 0; i < Height; ++i) {
            if (i > 0 || !m_l.rleSkipsBottomRow)
                b += rleRow(rowAt(i), i % 2 == 0);
            if (i < Height - 1)
                b.append('\0').append('\0');
            else if (m_l.rleEndMarker)
                b.append('\0').append('\1');
        }
        return b;
    }
    QByteArray rleRow(int y, bool literal) const {
        const bool four = m_l.compression == 2;
        QByteArray b;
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
            return b.append('\0').append(char(Width)) + pixels + QByteArray(pixels.size() % 2, 0);
        }
        for (int x = 0; x < Width;) {
            int run = 1;
            while (x + run < Width && value(x + run, y) == value(x, y))
                ++run;
            const quint32 v = value(x, y);
            b.append(char(run)).append(char(four ? v << 4 | v : v));
            x += run;
        }
        return b;
    }
};

QByteArray Bmp(const BmpLayout& layout) {
    return BmpWriter(layout).file();
}

qint64 PixelOffset(const QByteArray& bmp) {
    return qFromLittleEndian<quint32>(bmp.constData() + 10);
}
QByteArray PixelsCutInHalf(const QByteArray& bmp) {
    return bmp.left(PixelOffset(bmp) + (bmp.size() - PixelOffset(bmp)) / 2);
}

QByteArray With32(QByteArray bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}
QByteArray With16(QByteArray bytes, int at, quint16 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

constexpr char ReadError[] = "Erreur de lecture du flux";
constexpr char NotABitmap[] = "Image bitmap incorrecte";

} // namespace

Q_DECLARE_METATYPE(BmpLayout)

class BmpTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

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
        row("8 bpp, biClrUsed 0", {.bpp = 8, .colourCountGiven = false});
        row("4 bpp, biClrUsed 0", {.bpp = 4, .colourCountGiven = false});
        row("16 bpp 555", {.bpp = 16});
        row("16 bpp 565 bit fields", {.bpp = 16, .compression = 3});
        row("24 bpp", {.bpp = 24});
        row("32 bpp", {.bpp = 32});
        row("32 bpp bit fields", {.bpp = 32, .compression = 3});
        row("32 bpp 5-6-5 bit fields",
            {.bpp = 32, .compression = 3, .colourMasks = {0xf800, 0x07e0, 0x001f}});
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
        try {
            image = framework::LoadBitmap(write(Bmp(layout)));
        } catch (const framework::Error& e) {
            QFAIL(e.what());
        }
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(Width, Height));
        const QImage expected = Expected(layout);
        for (const QPoint corner : {QPoint(0, 0), QPoint(Width - 1, 0), QPoint(0, Height - 1),
                                    QPoint(Width - 1, Height - 1)})
            QCOMPARE(QColor(image.pixel(corner)), QColor(expected.pixel(corner)));
        QCOMPARE(image, expected);
    }

    void rleSkippedPixelsTakeColourZero() {
        // Another picture of the same size first, whose bottom row a decoder that reused its
        // memory would show again.
        framework::LoadBitmap(write(Bmp({.bpp = 8, .compression = 1}), "valid.bmp"));
        const QImage image = framework::LoadBitmap(
            write(Bmp({.bpp = 8, .compression = 1, .rleSkipsBottomRow = true})));
        QImage expected = Expected({.bpp = 8});
        for (int x = 0; x < Width; ++x)
            expected.setPixel(x, Height - 1, QuadrantColours({.bpp = 8})[0]);
        QCOMPARE(image, expected);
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
        row("red mask of all 32 bits", With32(Bmp({.bpp = 16, .compression = 3}), 54, 0xffffffff),
            ReadError);
        row("V5 alpha mask of all 32 bits",
            With32(Bmp({.headerSize = 124, .bpp = 32, .compression = 3}), 66, 0xffffffff),
            ReadError);
        row("RLE8 cut in half", PixelsCutInHalf(rle8), ReadError);
        row("RLE8 cut inside a literal run", rle8.left(PixelOffset(rle8) + 4), ReadError);
        const QByteArray delta = Bmp({.bpp = 8, .compression = 1, .rleDelta = true});
        row("RLE8 cut inside a delta", delta.left(PixelOffset(delta) + 3), ReadError);
        row("RLE4 cut in half", PixelsCutInHalf(rle4), ReadError);
        row("bfOffBits past the end", With32(bmp8, 10, bmp8.size() + 8), ReadError);
        row("header size 41", With32(bmp8, 14, 41), NotABitmap);
        row("7 bpp", With16(bmp8, 28, 7), NotABitmap);
        row("width 0", With32(bmp8, 18, 0), NotABitmap);
        row("100000 x 100000", With32(With32(bmp8, 18, 100000), 22, 100000), NotABitmap);
        // An RLE stream may end at once and leave every pixel to be made: a few hundred bytes
        // must not make a picture larger than Qt itself would.
        row("RLE8 of 5 x 13238276", With32(rle8, 22, 13238276), NotABitmap);
        row("1 bpp of 16384 x 16384", With32(With32(Bmp({.bpp = 1}), 18, 16384), 22, 16384),
            NotABitmap);
    }
    void rejectsBrokenFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            framework::LoadBitmap(write(bytes));
            QFAIL("no error");
        } catch (const framework::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // The largest picture is 128 MB as a tile of four bytes a pixel, 4 x 8388608, whatever Qt's
    // own allocation limit. The files stop after their headers: a picture inside the limit gets
    // past the size check to the missing pixels.
    void sizeLimit_data() {
        QTest::addColumn<int>("qtLimit");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        const auto row = [](int qtLimit, int height, const char* message) {
            QTest::addRow("Qt's limit %d MB, height %d", qtLimit, height)
                << qtLimit << height << QString::fromUtf8(message);
        };
        for (const int qtLimit : {128, 256, 0}) { // Qt 6.4's default, Qt 6.8's, none
            row(qtLimit, 8388608, ReadError);
            row(qtLimit, 8388609, NotABitmap);
        }
        // Qt would refuse above a lower limit set on it.
        row(64, 8388608, NotABitmap);
    }
    void sizeLimit() {
        QFETCH(int, qtLimit);
        QFETCH(int, height);
        QFETCH(QString, message);
        const int qtDefault = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([=] { QImageReader::setAllocationLimit(qtDefault); });
        QImageReader::setAllocationLimit(qtLimit);
        const QByteArray headers = With32(With32(Bmp({}), 18, 4), 22, height).left(14 + 40);
        try {
            framework::LoadBitmap(write(headers));
            QFAIL("no error");
        } catch (const framework::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void cannotOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "nothing here.bmp";
        QTest::newRow("directory") << "folder.bmp";
    }
    void cannotOpen() {
        QFETCH(QString, name);
        QVERIFY(QDir(m_dir.path()).mkpath("folder.bmp"));
        const QString path = m_dir.filePath(name);
        try {
            framework::LoadBitmap(path);
            QFAIL("no error");
        } catch (const framework::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), "Impossible d'ouvrir le fichier " + path);
        }
    }

    void emptyFileIsAnEmptyImage() { QVERIFY(framework::LoadBitmap(write(QByteArray())).isNull()); }
};

QTEST_GUILESS_MAIN(BmpTest)
#include "bmp_test.moc"
