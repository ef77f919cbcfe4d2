// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws the shipped skins' tiles, synthesises their sounds, and makes the alert sound and the
// program's icon. Only basic floating-point operations and our own sine and exponential are used
// (no libm), so the same source gives the same bytes everywhere and the committed files can be
// checked against it.
//
// Usage: kestrimo_skingen <assets folder>

#include "game/outputs.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kTile = 20;
constexpr int kRate = 22050;
// Some sound outputs cut the last ~120 ms of a sound (Qt 6.4's did), so each one ends in this
// much silence.
constexpr int kTailSamples = kRate / 5;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Everything a skin's tiles depend on: a new skin is a new Look and one line in kSkins.
struct Look {
    Rgb face;   // covered cell
    Rgb light;  // covered cell's bevel, top and left
    Rgb shadow; // covered cell's bevel, bottom and right
    Rgb open;   // uncovered cell
    Rgb grid;   // uncovered cell's line on top and left
    std::array<Rgb, 8> digits;
    Rgb mine;
    Rgb shine; // highlight on the mine
    Rgb cloth; // the flag
    Rgb pole;  // the flag's pole and base
};

constexpr Look kClassic{
    .face = {192, 192, 192},
    .light = {255, 255, 255},
    .shadow = {128, 128, 128},
    .open = {192, 192, 192},
    .grid = {128, 128, 128},
    .digits = {{{0, 0, 255},
                {0, 128, 0},
                {255, 0, 0},
                {0, 0, 128},
                {128, 0, 0},
                {0, 128, 128},
                {0, 0, 0},
                {128, 128, 128}}},
    .mine = {0, 0, 0},
    .shine = {255, 255, 255},
    .cloth = {255, 0, 0},
    .pole = {0, 0, 0},
};

// High contrast: white raised cells on black, the numbers in bright saturated colours.
constexpr Look kContrast{
    .face = {235, 235, 235},
    .light = {255, 255, 255},
    .shadow = {0, 0, 0},
    .open = {0, 0, 0},
    .grid = {90, 90, 90},
    .digits = {{{0, 200, 255},
                {0, 255, 0},
                {255, 60, 60},
                {255, 255, 0},
                {255, 0, 255},
                {255, 150, 0},
                {255, 255, 255},
                {170, 170, 170}}},
    .mine = {255, 255, 255},
    .shine = {255, 0, 0},
    .cloth = {255, 0, 0},
    .pole = {0, 0, 0},
};

// Dark: slate cells on a near-black board, soft pastel numbers.
constexpr Look kNight{
    .face = {62, 68, 88},
    .light = {96, 104, 130},
    .shadow = {34, 37, 50},
    .open = {24, 26, 34},
    .grid = {40, 43, 56},
    .digits = {{{100, 160, 255},
                {100, 205, 120},
                {255, 105, 105},
                {185, 135, 255},
                {255, 165, 80},
                {80, 205, 205},
                {225, 225, 235},
                {140, 145, 165}}},
    .mine = {200, 205, 220},
    .shine = {255, 255, 255},
    .cloth = {255, 120, 90},
    .pole = {210, 210, 225},
};

// One note of the win sound.
struct Note {
    double start, frequency, decay;
};

// Everything a skin's sounds depend on.
struct Voice {
    // tic.wav: a tone and one overtone over a breath of noise, gone within milliseconds.
    double tickTone, tickOvertone, tickOvertoneGain, tickNoise, tickDecay;
    // DEAD.wav: a tone sliding from boomLow + boomSweep down to boomLow over rumbling noise.
    double boomLow, boomSweep, boomSlide, boomHarmonic, boomRumble, boomDecay;
    // GOOD.wav: a rising arpeggio, the last note held; its notes' second and third partials.
    std::array<Note, 4> notes;
    double second, third;
};

// A dry wooden click, a low boom, C5 E5 G5 C6 like small bells.
constexpr Voice kClassicVoice{
    .tickTone = 1800,
    .tickOvertone = 3100,
    .tickOvertoneGain = 0.4,
    .tickNoise = 0.5,
    .tickDecay = 0.006,
    .boomLow = 45,
    .boomSweep = 115,
    .boomSlide = 0.12,
    .boomHarmonic = 0.3,
    .boomRumble = 3.0,
    .boomDecay = 0.22,
    .notes =
        {{{0.00, 523.25, 0.12}, {0.11, 659.26, 0.12}, {0.22, 783.99, 0.12}, {0.33, 1046.50, 0.22}}},
    .second = 0.25,
    .third = 0.08,
};

// Crisper and brighter: a higher, more tonal click, a harder boom, D5 F#5 A5 D6 with stronger
// partials, a little quicker.
constexpr Voice kContrastVoice{
    .tickTone = 2350,
    .tickOvertone = 3900,
    .tickOvertoneGain = 0.3,
    .tickNoise = 0.3,
    .tickDecay = 0.005,
    .boomLow = 55,
    .boomSweep = 145,
    .boomSlide = 0.09,
    .boomHarmonic = 0.5,
    .boomRumble = 2.5,
    .boomDecay = 0.2,
    .notes =
        {{{0.00, 587.33, 0.10}, {0.10, 739.99, 0.10}, {0.20, 880.00, 0.10}, {0.30, 1174.66, 0.20}}},
    .second = 0.4,
    .third = 0.2,
};

// Softer and lower: a muffled knock, a deeper and longer boom, A4 C#5 E5 A5 nearly pure,
// a little slower.
constexpr Voice kNightVoice{
    .tickTone = 1150,
    .tickOvertone = 2300,
    .tickOvertoneGain = 0.2,
    .tickNoise = 0.6,
    .tickDecay = 0.008,
    .boomLow = 40,
    .boomSweep = 80,
    .boomSlide = 0.16,
    .boomHarmonic = 0.15,
    .boomRumble = 3.5,
    .boomDecay = 0.28,
    .notes =
        {{{0.00, 440.00, 0.14}, {0.13, 554.37, 0.14}, {0.26, 659.26, 0.14}, {0.39, 880.00, 0.26}}},
    .second = 0.1,
    .third = 0.03,
};

struct Skin {
    std::string_view name;
    const Look& look;
    const Voice& voice;
};

// The folder names are skin names the program accepts: identifiers, clear of its own
// component names, and each file inside begins with a skin file's prefix.
const std::array kSkins{Skin{"Default", kClassic, kClassicVoice},
                        Skin{"Contraste", kContrast, kContrastVoice},
                        Skin{"Nuit", kNight, kNightVoice}};

// The 16 colours of the icon's palette, in the usual VGA order.
constexpr std::array<Rgb, 16> kVga{{{0, 0, 0},
                                    {128, 0, 0},
                                    {0, 128, 0},
                                    {128, 128, 0},
                                    {0, 0, 128},
                                    {128, 0, 128},
                                    {0, 128, 128},
                                    {192, 192, 192},
                                    {128, 128, 128},
                                    {255, 0, 0},
                                    {0, 255, 0},
                                    {255, 255, 0},
                                    {0, 0, 255},
                                    {255, 0, 255},
                                    {0, 255, 255},
                                    {255, 255, 255}}};

// ---- Numbers ----

// floor() for the small values used here.
double floorOf(double x) {
    const auto i = static_cast<long long>(x);
    return static_cast<double>(x < static_cast<double>(i) ? i - 1 : i);
}

double roundOf(double x) {
    return floorOf(x + 0.5);
}

// ---- Pictures ----

class Canvas {
public:
    Canvas(int width, int height, Rgb fill)
        : m_width(width), m_height(height),
          m_pixels(static_cast<std::size_t>(width * height), fill) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y * m_width + x)]; }

    void set(int x, int y, Rgb colour) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[static_cast<std::size_t>(y * m_width + x)] = colour;
    }

    void fill(int x, int y, int w, int h, Rgb colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                set(i, j, colour);
    }

    // Draws a pattern whose characters pick colours from `inks` by position in `keys`;
    // any other character (".") leaves the pixel alone.
    void stamp(int x, int y, std::span<const std::string_view> rows, std::string_view keys,
               std::span<const Rgb> inks) {
        for (int j = 0; j < static_cast<int>(rows.size()); ++j)
            for (int i = 0; i < static_cast<int>(rows[j].size()); ++i)
                if (auto k = keys.find(rows[j][i]); k != std::string_view::npos)
                    set(x + i, y + j, inks[k]);
    }

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

// A raised cell: the bevel's two colours meet on the diagonals of the top-right and
// bottom-left corners, as on a pressed-out button.
void drawRaised(Canvas& c, const Look& look, int bevel) {
    const int w = c.width(), h = c.height();
    c.fill(0, 0, w, h, look.face);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool lit = (y < bevel && x < w - 1 - y) || (x < bevel && y < h - 1 - x);
            const bool dark = y >= h - bevel || x >= w - bevel;
            if (lit)
                c.set(x, y, look.light);
            else if (dark)
                c.set(x, y, look.shadow);
        }
}

// An uncovered cell: flat, with the grid line on its top and left so that a board of them
// shows one line between neighbours.
void drawOpen(Canvas& c, const Look& look) {
    c.fill(0, 0, c.width(), c.height(), look.open);
    c.fill(0, 0, c.width(), 1, look.grid);
    c.fill(0, 0, 1, c.height(), look.grid);
}

// Digits 1-8 on a 10 x 12 grid: 3-px stems and 2-px bars, so they stay bold at 20 px.
constexpr int kGlyphWidth = 10;
constexpr int kGlyphHeight = 12;
using Glyph = std::array<std::string_view, kGlyphHeight>;
constexpr std::array<Glyph, 8> kDigits{{
    {"....###...", //
     "...####...", //
     "..#####...", //
     ".######...", //
     "....###...", //
     "....###...", //
     "....###...", //
     "....###...", //
     "....###...", //
     "....###...", //
     ".#########", //
     ".#########"},
    {"..######..", //
     ".########.", //
     "###....###", //
     ".......###", //
     "......###.", //
     "....####..", //
     "..####....", //
     ".###......", //
     "###.......", //
     "###.......", //
     "##########", //
     "##########"},
    {"#########.", //
     "##########", //
     ".......###", //
     ".......###", //
     ".......###", //
     "..#######.", //
     "..#######.", //
     ".......###", //
     ".......###", //
     ".......###", //
     "##########", //
     "#########."},
    {"...###....", //
     "...###....", //
     "..###.....", //
     "..###.....", //
     ".###..###.", //
     ".###..###.", //
     "###...###.", //
     "##########", //
     "##########", //
     "......###.", //
     "......###.", //
     "......###."},
    {"##########", //
     "##########", //
     "###.......", //
     "###.......", //
     "#########.", //
     "##########", //
     ".......###", //
     ".......###", //
     ".......###", //
     "###....###", //
     "##########", //
     ".########."},
    {"..#######.", //
     ".########.", //
     "###.......", //
     "###.......", //
     "#########.", //
     "##########", //
     "###....###", //
     "###....###", //
     "###....###", //
     "###....###", //
     "##########", //
     ".########."},
    {"##########", //
     "##########", //
     ".......###", //
     "......###.", //
     "......###.", //
     ".....###..", //
     ".....###..", //
     "....###...", //
     "....###...", //
     "...###....", //
     "...###....", //
     "...###...."},
    {".########.", //
     "##########", //
     "###....###", //
     "###....###", //
     "###....###", //
     ".########.", //
     ".########.", //
     "###....###", //
     "###....###", //
     "###....###", //
     "##########", //
     ".########."},
}};

void drawDigit(Canvas& c, const Look& look, int n) {
    const Rgb ink = look.digits[static_cast<std::size_t>(n - 1)];
    // Centred in the part of the cell right of and below the grid line.
    const int x = 1 + (c.width() - 1 - kGlyphWidth + 1) / 2;
    const int y = 1 + (c.height() - 1 - kGlyphHeight) / 2;
    c.stamp(x, y, kDigits[static_cast<std::size_t>(n - 1)], "#", std::span(&ink, 1));
}

// A mine in continuous coordinates, pixel (x, y) covering [x, x + 1) x [y, y + 1): a disc,
// spikes along the axes and the diagonals, and a square highlight up and to the left.
struct MineShape {
    double cx, cy;    // centre
    double body;      // disc radius
    double spike;     // axis spikes reach this far
    double diagonal;  // diagonal spikes reach this far
    double halfWidth; // half the spikes' width
    int shineX, shineY, shineSize;
};

void drawMine(Canvas& c, const Look& look, const MineShape& m) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const double dx = x + 0.5 - m.cx, dy = y + 0.5 - m.cy;
            const double ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
            const double r2 = dx * dx + dy * dy;
            const bool inBody = r2 <= m.body * m.body;
            const bool onAxis =
                (ax <= m.halfWidth && ay <= m.spike) || (ay <= m.halfWidth && ax <= m.spike);
            const double off = ax > ay ? ax - ay : ay - ax;
            const bool onDiagonal = off <= 2 * m.halfWidth - 1 && r2 <= m.diagonal * m.diagonal;
            if (inBody || onAxis || onDiagonal)
                c.set(x, y, look.mine);
        }
    c.fill(m.shineX, m.shineY, m.shineSize, m.shineSize, look.shine);
}

// The flag: cloth left of the pole, pole standing on a two-step base. 'R' cloth, 'K' pole.
constexpr std::array<std::string_view, 13> kFlag{
    ".....RRK....", //
    "...RRRRK....", //
    ".RRRRRRK....", //
    "RRRRRRRK....", //
    ".RRRRRRK....", //
    "...RRRRK....", //
    ".....RRK....", //
    ".......K....", //
    ".......K....", //
    ".......K....", //
    ".....KKKKK..", //
    "...KKKKKKKKK", //
    "...KKKKKKKKK", //
};

Canvas tile(const Look& look, std::string_view name) {
    Canvas c(kTile, kTile, look.open);
    if (name == "Cases" || name == "Flags")
        drawRaised(c, look, 2);
    else
        drawOpen(c, look);
    if (name.starts_with("Mine") && name != "Mine0")
        drawDigit(c, look, name[4] - '0');
    if (name == "Bombs")
        drawMine(c, look, {10.5, 10.5, 4.6, 7.5, 5.7, 0.5, 8, 8, 2});
    if (name == "Flags") {
        const std::array inks{look.cloth, look.pole};
        c.stamp(4, 3, kFlag, "RK", inks);
    }
    return c;
}

// The icon: a mine on a raised tile, drawn in VGA colours only. At 32 pixels (twice the tile's
// scale) it is the program's own icon; a menu's smaller sizes and 48 are drawn anew with the same
// proportions, and larger ones are that picture enlarged pixel for pixel (see iconAt).
Canvas icon(int size = 32) {
    constexpr Look vga{
        .face = kVga[7],
        .light = kVga[15],
        .shadow = kVga[8],
        .open = kVga[7],
        .grid = kVga[8],
        .digits = {},
        .mine = kVga[0],
        .shine = kVga[15],
        .cloth = kVga[9],
        .pole = kVga[0],
    };
    const double s = size / 32.0;
    const auto px = [s](double at32, int least) {
        const int n = static_cast<int>(roundOf(at32 * s));
        return n < least ? least : n;
    };
    Canvas c(size, size, vga.face);
    drawRaised(c, vga, px(3, 1));
    const double half = 1.0 * s < 0.5 ? 0.5 : 1.0 * s;
    drawMine(
        c, vga,
        {16.0 * s, 16.0 * s, 7.6 * s, 12.0 * s, 10.0 * s, half, px(11, 0), px(11, 0), px(3, 1)});
    return c;
}

// Each pixel as a factor x factor block.
Canvas enlarged(const Canvas& small, int factor) {
    Canvas big(small.width() * factor, small.height() * factor, {});
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.set(x, y, small.at(x / factor, y / factor));
    return big;
}

// The sizes of the icon theme's folders that menus, docks and software centres ask for.
constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

Canvas iconAt(int size) {
    return size > 48 ? enlarged(icon(), size / 32) : icon(size);
}

// ---- Files ----

class Bytes {
public:
    void u8(unsigned v) { m_data.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(std::string_view s) { m_data.append(s); }
    std::size_t size() const { return m_data.size(); }
    const std::string& data() const { return m_data; }

private:
    std::string m_data;
};

// BITMAPFILEHEADER + BITMAPINFOHEADER (40 bytes), bottom-up, uncompressed.
void bmpHeaders(Bytes& b, int width, int height, int bits, std::uint32_t paletteSize,
                std::uint32_t rowBytes) {
    const std::uint32_t offset = 14 + 40 + paletteSize * 4;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);
    b.text("BM");
    b.u32(offset + imageSize);
    b.u32(0);
    b.u32(offset);
    b.u32(40);
    b.u32(static_cast<std::uint32_t>(width));
    b.u32(static_cast<std::uint32_t>(height));
    b.u16(1);
    b.u16(static_cast<unsigned>(bits));
    b.u32(0); // BI_RGB
    b.u32(imageSize);
    b.u32(2835); // 72 dpi
    b.u32(2835);
    b.u32(paletteSize);
    b.u32(0);
}

std::string bmp24(const Canvas& c) {
    const auto rowBytes = static_cast<std::uint32_t>((c.width() * 3 + 3) / 4 * 4);
    Bytes b;
    bmpHeaders(b, c.width(), c.height(), 24, 0, rowBytes);
    for (int y = c.height() - 1; y >= 0; --y) {
        for (int x = 0; x < c.width(); ++x) {
            const Rgb p = c.at(x, y);
            b.u8(p.b);
            b.u8(p.g);
            b.u8(p.r);
        }
        for (auto i = static_cast<std::uint32_t>(c.width() * 3); i < rowBytes; ++i)
            b.u8(0);
    }
    return b.data();
}

unsigned vgaIndex(Rgb colour) {
    for (unsigned i = 0; i < kVga.size(); ++i)
        if (kVga[i] == colour)
            return i;
    throw std::runtime_error("the icon uses a colour outside its palette");
}

std::string bmp4(const Canvas& c) {
    const auto rowBytes = static_cast<std::uint32_t>((c.width() * 4 + 31) / 32 * 4);
    Bytes b;
    bmpHeaders(b, c.width(), c.height(), 4, 16, rowBytes);
    for (const Rgb& p : kVga) {
        b.u8(p.b);
        b.u8(p.g);
        b.u8(p.r);
        b.u8(0);
    }
    for (int y = c.height() - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < c.width(); x += 2, ++written) {
            const unsigned right = x + 1 < c.width() ? vgaIndex(c.at(x + 1, y)) : 0;
            b.u8(vgaIndex(c.at(x, y)) << 4 | right);
        }
        for (; written < rowBytes; ++written)
            b.u8(0);
    }
    return b.data();
}

// PNG, 16-colour palette, compressed by our own small deflate, so the bytes are the same
// wherever the generator runs.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    for (char byte : bytes) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Bits in deflate's order: values from their lowest bit, Huffman codes from their highest.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bit(value >> i & 1);
    }
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit(value >> i & 1);
    }
    std::string finish() {
        if (m_used)
            m_out.push_back(static_cast<char>(m_byte));
        m_used = m_byte = 0;
        return m_out;
    }

private:
    void bit(std::uint32_t b) {
        m_byte |= b << m_used;
        if (++m_used == 8) {
            m_out.push_back(static_cast<char>(m_byte));
            m_used = m_byte = 0;
        }
    }
    std::string m_out;
    std::uint32_t m_byte = 0;
    int m_used = 0;
};

// A literal or length symbol in the fixed Huffman code.
void fixedSymbol(BitWriter& w, unsigned symbol) {
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

// One fixed-Huffman block; each match is the longest of the last place its three bytes were
// seen, one byte back and one row back.
std::string deflate(std::string_view data, std::size_t rowBytes) {
    constexpr std::array<unsigned, 29> lengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::array<int, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr std::array<unsigned, 30> distanceBase{
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    constexpr std::array<int, 30> distanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    BitWriter w;
    w.bits(1, 1); // the last block
    w.bits(1, 2); // fixed codes
    std::vector<std::size_t> seen(1 << 12, SIZE_MAX);
    const auto key = [&](std::size_t i) {
        return (static_cast<std::uint8_t>(data[i]) << 4 ^
                static_cast<std::uint8_t>(data[i + 1]) << 2 ^
                static_cast<std::uint8_t>(data[i + 2])) &
               0xFFF;
    };
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t bestLength = 0, bestDistance = 0;
        std::array<std::size_t, 3> from{SIZE_MAX, i >= 1 ? i - 1 : SIZE_MAX,
                                        i >= rowBytes ? i - rowBytes : SIZE_MAX};
        if (i + 2 < data.size())
            from[0] = seen[key(i)];
        for (std::size_t start : from) {
            if (start == SIZE_MAX || i - start > 32768)
                continue;
            std::size_t n = 0;
            while (n < 258 && i + n < data.size() && data[start + n] == data[i + n])
                ++n;
            if (n > bestLength) {
                bestLength = n;
                bestDistance = i - start;
            }
        }
        if (bestLength < 3) {
            fixedSymbol(w, static_cast<std::uint8_t>(data[i]));
            bestLength = 1;
        } else {
            std::size_t l = lengthBase.size() - 1;
            while (lengthBase[l] > bestLength)
                --l;
            fixedSymbol(w, static_cast<unsigned>(257 + l));
            w.bits(static_cast<std::uint32_t>(bestLength - lengthBase[l]), lengthExtra[l]);
            std::size_t d = distanceBase.size() - 1;
            while (distanceBase[d] > bestDistance)
                --d;
            w.code(static_cast<std::uint32_t>(d), 5);
            w.bits(static_cast<std::uint32_t>(bestDistance - distanceBase[d]), distanceExtra[d]);
        }
        for (std::size_t k = 0; k < bestLength; ++k, ++i)
            if (i + 2 < data.size())
                seen[key(i)] = i;
    }
    fixedSymbol(w, 256);
    return w.finish();
}

void u32be(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift & 0xFF));
}

void pngChunk(std::string& out, std::string_view type, const std::string& data) {
    u32be(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + data;
    out += body;
    u32be(out, crc32(body));
}

std::string png4(const Canvas& c) {
    const auto rowBytes = static_cast<std::size_t>((c.width() + 1) / 2);
    std::string rows;
    for (int y = 0; y < c.height(); ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < c.width(); x += 2) {
            const unsigned right = x + 1 < c.width() ? vgaIndex(c.at(x + 1, y)) : 0;
            rows.push_back(static_cast<char>(vgaIndex(c.at(x, y)) << 4 | right));
        }
    }
    std::string z{'\x78', '\x01'};
    z += deflate(rows, rowBytes + 1);
    u32be(z, adler32(rows));

    std::string header;
    u32be(header, static_cast<std::uint32_t>(c.width()));
    u32be(header, static_cast<std::uint32_t>(c.height()));
    header += std::string{'\x04', '\x03', '\0', '\0', '\0'}; // 4 bits, palette
    std::string palette;
    for (const Rgb& p : kVga)
        palette +=
            std::string{static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    std::string out = "\x89PNG\r\n\x1A\n";
    pngChunk(out, "IHDR", header);
    pngChunk(out, "PLTE", palette);
    pngChunk(out, "IDAT", z);
    pngChunk(out, "IEND", {});
    return out;
}

// Canonical 44-byte header: RIFF, "fmt " (16 bytes, PCM), "data".
std::string wav(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes b;
    b.text("RIFF");
    b.u32(36 + dataBytes);
    b.text("WAVE");
    b.text("fmt ");
    b.u32(16);
    b.u16(1); // PCM
    b.u16(1); // mono
    b.u32(kRate);
    b.u32(kRate * 2);
    b.u16(2);
    b.u16(16);
    b.text("data");
    b.u32(dataBytes);
    for (std::int16_t s : samples)
        b.u16(static_cast<std::uint16_t>(s));
    return b.data();
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// ---- Sounds ----

constexpr double kPi = 3.14159265358979323846;

// Taylor series to x^11 after reducing to [-pi/2, pi/2]: error below 1e-7, far under one
// 16-bit step.
double sine(double x) {
    x -= 2 * kPi * floorOf((x + kPi) / (2 * kPi));
    if (x > kPi / 2)
        x = kPi - x;
    else if (x < -kPi / 2)
        x = -kPi - x;
    const double x2 = x * x;
    return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
}

// e^x for x <= 0: halve until small, Taylor series, square back.
double expOf(double x) {
    int halvings = 0;
    while (x < -0.5) {
        x /= 2;
        ++halvings;
    }
    double term = 1, sum = 1;
    for (int n = 1; n < 14; ++n) {
        term *= x / n;
        sum += term;
    }
    while (halvings-- > 0)
        sum *= sum;
    return sum;
}

// Raised-cosine ramp from 0 at t = 0 to 1 at t = length, so sounds start and stop without a click.
double ramp(double t, double length) {
    if (t <= 0)
        return 0;
    if (t >= length)
        return 1;
    return 0.5 - 0.5 * sine(kPi * t / length + kPi / 2);
}

double fades(double t, double length, double in, double out) {
    return ramp(t, in) * ramp(length - t, out);
}

// Deterministic white noise in [-1, 1).
class Noise {
public:
    double next() {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t m_state = 12345u;
};

// Scales to the given peak, rounds, and appends the silent tail.
std::vector<std::int16_t> pcm(const std::vector<double>& wave, double peak) {
    double top = 0;
    for (double v : wave)
        top = v < 0 ? (-v > top ? -v : top) : (v > top ? v : top);
    const double scale = top > 0 ? peak * 32767.0 / top : 0;
    std::vector<std::int16_t> out;
    out.reserve(wave.size() + kTailSamples);
    for (double v : wave)
        out.push_back(static_cast<std::int16_t>(floorOf(v * scale + 0.5)));
    out.insert(out.end(), kTailSamples, 0);
    return out;
}

std::vector<double> blank(double seconds) {
    return std::vector<double>(static_cast<std::size_t>(seconds * kRate));
}

// A click: a fast-decaying tone with a breath of filtered noise.
std::vector<std::int16_t> tick(const Voice& v) {
    auto w = blank(0.03);
    Noise noise;
    double lowpass = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        lowpass += 0.35 * (noise.next() - lowpass);
        const double body = sine(2 * kPi * v.tickTone * t) +
                            v.tickOvertoneGain * sine(2 * kPi * v.tickOvertone * t);
        w[i] =
            (body + v.tickNoise * lowpass) * expOf(-t / v.tickDecay) * fades(t, 0.03, 0.001, 0.008);
    }
    return pcm(w, 0.55);
}

// A low boom: a tone sliding down over rumbling noise, dying away.
std::vector<std::int16_t> boom(const Voice& v) {
    constexpr double length = 0.6;
    auto w = blank(length);
    Noise noise;
    double lowpass = 0, phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double frequency = v.boomLow + v.boomSweep * expOf(-t / v.boomSlide);
        phase += 2 * kPi * frequency / kRate;
        lowpass += 0.04 * (noise.next() - lowpass);
        const double tone = sine(phase) + v.boomHarmonic * sine(2 * phase);
        w[i] = (tone + v.boomRumble * lowpass) * expOf(-t / v.boomDecay) *
               fades(t, length, 0.004, 0.08);
    }
    return pcm(w, 0.8);
}

// One bell-like note, added into w.
void note(std::vector<double>& w, const Note& n, double second, double third) {
    const auto first = static_cast<std::size_t>(n.start * kRate);
    for (std::size_t i = first; i < w.size(); ++i) {
        const double t = static_cast<double>(i - first) / kRate;
        const double x = 2 * kPi * n.frequency * t;
        const double tone = sine(x) + second * sine(2 * x) + third * sine(3 * x);
        w[i] += tone * expOf(-t / n.decay) * ramp(t, 0.004);
    }
}

// A rising arpeggio, the last note held.
std::vector<std::int16_t> fanfare(const Voice& v) {
    constexpr double length = 0.8;
    auto w = blank(length);
    for (const Note& n : v.notes)
        note(w, n, v.second, v.third);
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] *= ramp(length - static_cast<double>(i) / kRate, 0.08);
    return pcm(w, 0.6);
}

// A neutral "ding" with a slightly inharmonic partial, like a small bell.
std::vector<std::int16_t> ding() {
    constexpr double length = 0.15;
    auto w = blank(length);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = 2 * kPi * 1046.5 * t;
        const double tone = sine(x) + 0.35 * sine(2.76 * x) + 0.15 * sine(5.4 * x);
        w[i] = tone * expOf(-t / 0.06) * fades(t, length, 0.002, 0.03);
    }
    return pcm(w, 0.5);
}

// ---- Output ----

void writeSkin(const fs::path& folder, const Skin& skin) {
    fs::create_directories(folder);
    for (int i = 0; i < game::kTileCount; ++i) {
        const auto slot = static_cast<game::Tile>(i);
        write(folder / game::kTileFiles[i], bmp24(tile(skin.look, game::TileName(slot))));
    }
    write(folder / game::SoundFile(game::Sound::Tic), wav(tick(skin.voice)));
    write(folder / game::SoundFile(game::Sound::Dead), wav(boom(skin.voice)));
    write(folder / game::SoundFile(game::Sound::Good), wav(fanfare(skin.voice)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrimo_skingen <assets folder>\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        for (const Skin& skin : kSkins)
            writeSkin(out / "skins" / skin.name, skin);
        write(out / "alert.wav", wav(ding()));
        fs::create_directories(out / "icons");
        write(out / "icons" / "kestrimo.bmp", bmp4(icon()));
        // The icon theme's layout, as installed.
        for (int size : kIconSizes) {
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const fs::path folder = out / "icons" / "hicolor" / name / "apps";
            fs::create_directories(folder);
            write(folder / "kestrimo.png", png4(iconAt(size)));
        }
    } catch (const std::exception& e) {
        std::cerr << "kestrimo_skingen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
