// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws the shipped skins' tiles, synthesises their sounds, and makes the alert sound and the
// program's icon. The committed files are checked against what it makes by their pixels and
// samples, not their bytes: the C library's maths may move a sample by one step, and libpng's
// compression may change, from one system to another.
//
// Usage: kestrimo_skingen <assets folder>

#include "game/outputs.h"

#include <png.h>

#include <array>
#include <cmath>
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
        const int n = static_cast<int>(std::floor(at32 * s + 0.5));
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

// PNG with the 16-colour palette, which libpng writes four bits a pixel.
std::string png4(const Canvas& c) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(c.width());
    image.height = static_cast<png_uint_32>(c.height());
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = kVga.size();
    std::vector<std::uint8_t> colours;
    for (const Rgb& p : kVga)
        colours.insert(colours.end(), {p.r, p.g, p.b});
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            indices.push_back(static_cast<std::uint8_t>(vgaIndex(c.at(x, y))));
    png_alloc_size_t size = 0;
    const auto writeTo = [&](void* buffer) {
        if (!png_image_write_to_memory(&image, buffer, &size, 0, indices.data(), 0, colours.data()))
            throw std::runtime_error(std::string("libpng: ") + image.message);
    };
    writeTo(nullptr); // the size alone
    std::string out(size, '\0');
    writeTo(out.data());
    out.resize(size);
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

// Raised-cosine ramp from 0 at t = 0 to 1 at t = length, so sounds start and stop without a click.
double ramp(double t, double length) {
    if (t <= 0)
        return 0;
    if (t >= length)
        return 1;
    return 0.5 - 0.5 * std::sin(kPi * t / length + kPi / 2);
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
        out.push_back(static_cast<std::int16_t>(std::floor(v * scale + 0.5)));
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
        const double body = std::sin(2 * kPi * v.tickTone * t) +
                            v.tickOvertoneGain * std::sin(2 * kPi * v.tickOvertone * t);
        w[i] = (body + v.tickNoise * lowpass) * std::exp(-t / v.tickDecay) *
               fades(t, 0.03, 0.001, 0.008);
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
        const double frequency = v.boomLow + v.boomSweep * std::exp(-t / v.boomSlide);
        phase += 2 * kPi * frequency / kRate;
        lowpass += 0.04 * (noise.next() - lowpass);
        const double tone = std::sin(phase) + v.boomHarmonic * std::sin(2 * phase);
        w[i] = (tone + v.boomRumble * lowpass) * std::exp(-t / v.boomDecay) *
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
        const double tone = std::sin(x) + second * std::sin(2 * x) + third * std::sin(3 * x);
        w[i] += tone * std::exp(-t / n.decay) * ramp(t, 0.004);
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
        const double tone = std::sin(x) + 0.35 * std::sin(2.76 * x) + 0.15 * std::sin(5.4 * x);
        w[i] = tone * std::exp(-t / 0.06) * fades(t, length, 0.002, 0.03);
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
