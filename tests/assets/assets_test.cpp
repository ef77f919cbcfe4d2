// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The shipped assets: every skin folder holds its fifteen files, well formed, and the generator
// still remakes the committed files: the same pixels, and samples within one step.

#include "game/outputs.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks asset files as strings of bytes. The checkers return the first fault they meet as text,
// or an empty string, so a test compares the result with "" and a failure prints the reason.
// bitmapFault and soundFault judge one file by its header and size, soundFault by its samples too;
// difference judges two files, decoding pictures to a Picture first. The AssetChecks tests try
// these checkers on small files built in memory, and the later tests turn them on the files under
// kAssets and on the generator's fresh output.
const fs::path kAssets = KESTRIMO_ASSETS_DIR;

std::string readFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, which the size checks of the callers
    // then report as a fault.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t u16(const std::string& b, std::size_t at) {
    // Little-endian. The casts to uint8_t come first because char may be signed: a byte 0xFF would
    // otherwise widen to -1 and set all the higher bits.
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}

std::uint32_t u32(const std::string& b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// What is wrong with a BMP that should be an uncompressed bottom-up picture of the given size and
// depth with a BITMAPINFOHEADER; empty when nothing is.
std::string bitmapFault(const std::string& b, std::uint32_t width, std::uint32_t height,
                        std::uint32_t bits) {
    // Must come first: the header fields read below end at byte 34, inside the 54 bytes of the two
    // BMP headers.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0)
        return "not a BMP";
    // One 4-byte entry for each colour: 4 bits give 4 << 4 = 64 bytes, 24 bits have no palette.
    const std::uint32_t palette = bits <= 8 ? 4u << bits : 0;
    // BMP rows are padded to a multiple of 4 bytes. 20 pixels of 24 bits are 480 bits, so (480 +
    // 31) / 32 * 4 = 60 bytes; 32 pixels of 4 bits take 16. A tile is thus 54 + 60 * 20 = 1254
    // bytes, the icon 54 + 64 + 16 * 32 = 630.
    const std::uint32_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint32_t expected = 54 + palette + rowBytes * height;
    if (u32(b, 14) != 40)
        return "header is not BITMAPINFOHEADER";
    // A top-down BMP stores its height as a negative number, which read unsigned differs from the
    // wanted height; the message shows it signed, as -20.
    if (u32(b, 18) != width || u32(b, 22) != height)
        return "size " + std::to_string(u32(b, 18)) + " x " +
               std::to_string(static_cast<std::int32_t>(u32(b, 22)));
    if (u16(b, 26) != 1 || u16(b, 28) != bits)
        return "depth " + std::to_string(u16(b, 28));
    if (u32(b, 30) != 0)
        return "compressed";
    if (u32(b, 10) != 54 + palette)
        return "pixel data offset " + std::to_string(u32(b, 10));
    if (b.size() != expected || u32(b, 2) != expected)
        return "file size " + std::to_string(b.size()) + ", header says " +
               std::to_string(u32(b, 2)) + ", expected " + std::to_string(expected);
    return {};
}

constexpr std::uint32_t kRate = 22050;
constexpr std::size_t kTailSamples = kRate / 5; // some outputs cut the last ~120 ms

// What is wrong with a WAV that should be 16-bit mono PCM at 22050 Hz with a canonical header,
// starting softly and ending in 200 ms of silence; empty when nothing is.
std::string soundFault(const std::string& b) {
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0)
        return "not a canonical WAV header";
    // The RIFF size leaves out its own 8 bytes, the data size the whole 44-byte header. The length
    // check above keeps both subtractions from wrapping below zero.
    if (u32(b, 4) != b.size() - 8 || u32(b, 40) != b.size() - 44)
        return "chunk sizes do not match the file size";
    // The derived fields must agree as well: 2 bytes a frame, and 22050 * 2 = 44100 bytes a
    // second.
    if (u32(b, 16) != 16 || u16(b, 20) != 1 || u16(b, 22) != 1 || u32(b, 24) != kRate ||
        u32(b, 28) != kRate * 2 || u16(b, 32) != 2 || u16(b, 34) != 16)
        return "not 16-bit mono PCM at 22050 Hz";
    std::vector<int> samples;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(u16(b, at)));
    // Counted backwards from the last sample, up to the first that is not zero.
    std::size_t silent = 0;
    while (silent < samples.size() && samples[samples.size() - 1 - silent] == 0)
        ++silent;
    // At least 22050 / 5 = 4410 zero samples. A file without samples ends here too, so front()
    // below has a sample to return.
    if (silent < kTailSamples)
        return "ends in only " + std::to_string(silent) + " silent samples";
    if (silent == samples.size())
        return "silent throughout";
    // 64 is about 0.2% of the 16-bit full scale; a larger first sample is a jump from silence,
    // heard as a click.
    if (std::abs(samples.front()) > 64)
        return "starts with a click";
    return {};
}

// A picture's pixels as 0xRRGGBB, row by row from the top.
struct Picture {
    std::uint32_t width = 0, height = 0;
    // Left empty by a decoder that fails; difference relies on this to tell a failure from a
    // picture.
    std::vector<std::uint32_t> pixels;
    // Compares the width and height too, so a 2 x 3 picture differs from a 3 x 2 one with the same
    // run of pixels.
    bool operator==(const Picture&) const = default;
};

// Takes the bytes in the order blue, green, red, which BMP pixels, BMP palette entries and the
// PNG_FORMAT_BGR buffer share.
std::uint32_t rgb(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2]) << 16 |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(b[at]));
}

// An uncompressed bottom-up BMP of 4 or 24 bits, as the generator writes them; empty when it is
// not one.
Picture bmpPixels(const std::string& b) {
    if (b.size() < 54)
        return {};
    const std::uint32_t width = u32(b, 18), height = u32(b, 22), bits = u16(b, 28);
    // The size and depth come from the file itself, so here bitmapFault tests the rest: header
    // kind, compression, pixel offset and file size. The loops below need that size to be right to
    // stay inside b.
    if ((bits != 4 && bits != 24) || !bitmapFault(b, width, height, bits).empty())
        return {};
    Picture p{width, height, {}};
    const std::size_t rowBytes = (width * bits + 31) / 32 * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        // The bottom row is stored first. In a 20 x 20 tile the top row, y = 0, starts at 54 + 19
        // * 60 = 1194.
        const std::size_t row = u32(b, 10) + (height - 1 - y) * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            // Two 4-bit pixels share a byte, the left one in the high half: x = 4 and x = 5 both
            // read byte 2, shifted by 4 and by 0. At 24 bits the index is worked out but not used.
            const unsigned index =
                static_cast<std::uint8_t>(b[row + x / 2]) >> (x % 2 ? 0 : 4) & 15;
            p.pixels.push_back(bits == 4 ? rgb(b, 54 + index * 4) : rgb(b, row + x * 3));
        }
    }
    return p;
}

// Any PNG, decoded by libpng; empty when it cannot be.
Picture pngPixels(const std::string& b) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, b.data(), b.size()))
        return {};
    // Set between the two libpng calls: the first fills in the size, and both PNG_IMAGE_SIZE and
    // the second call go by this format.
    image.format = PNG_FORMAT_BGR;
    // Filled with zeros because, with no background given, libpng lays transparent pixels over
    // what the buffer already holds: here, black.
    std::string bgr(PNG_IMAGE_SIZE(image), '\0');
    // A row stride of 0 means rows packed without padding, which lets the loop below step 3 bytes
    // at a time across row ends.
    if (!png_image_finish_read(&image, nullptr, bgr.data(), 0, nullptr))
        return {};
    Picture p{image.width, image.height, {}};
    for (std::size_t at = 0; at < bgr.size(); at += 3)
        p.pixels.push_back(rgb(bgr, at));
    return p;
}

// How a remade file differs from the committed one, by what it shows or plays: pixels, or
// samples by more than one step (the C library's sine may round one the other way); empty when
// it does not.
std::string difference(const fs::path& name, const std::string& made,
                       const std::string& committed) {
    const std::string extension = name.extension().string();
    if (extension == ".bmp" || extension == ".png") {
        const auto decode = extension == ".bmp" ? bmpPixels : pngPixels;
        const Picture a = decode(made), b = decode(committed);
        // Comes before the comparison, since two files that both fail to decode would give equal
        // empty pictures and pass as the same.
        if (a.pixels.empty() || b.pixels.empty())
            return "not a picture";
        return a == b ? "" : "other pixels";
    }
    if (extension != ".wav")
        return made == committed ? "" : "other bytes";
    // Equal lengths also let the loop below index both files by the length of one.
    if (made.size() != committed.size() || made.compare(0, 44, committed, 0, 44) != 0)
        return "another header or length";
    for (std::size_t at = 44; at + 1 < made.size(); at += 2) {
        const int a = static_cast<std::int16_t>(u16(made, at));
        const int b = static_cast<std::int16_t>(u16(committed, at));
        if (std::abs(a - b) > 1)
            return "sample " + std::to_string((at - 44) / 2) + ": " + std::to_string(a) +
                   " against " + std::to_string(b);
    }
    return {};
}

// Test helpers: minimal well-formed files, to be spoilt one way at a time.
void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A 20 x 20 tile of 24 bits, all black. Fields not set stay zero, among them the compression at
// byte 30, where zero means uncompressed.
std::string goodTile() {
    std::string b(54 + 60 * 20, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, 20);
    put32(b, 22, 20);
    put16(b, 26, 1);
    put16(b, 28, 24);
    return b;
}

std::string goodSound() {
    std::string b(44, '\0');
    b.replace(0, 4, "RIFF");
    b.replace(8, 8, "WAVEfmt ");
    b.replace(36, 4, "data");
    put32(b, 16, 16);
    put16(b, 20, 1);
    put16(b, 22, 1);
    put32(b, 24, kRate);
    put32(b, 28, kRate * 2);
    put16(b, 32, 2);
    put16(b, 34, 16);
    // Sample i has i * 37 as its low byte and i & 63 as its high byte: sample 1 is 256 + 37 = 293.
    // The last, sample 99, is not zero, so the silence counted from the end is exactly
    // kTailSamples.
    for (int i = 0; i < 100; ++i) {
        b.push_back(static_cast<char>(i * 37 & 0xFF));
        b.push_back(static_cast<char>(i & 0x3F));
    }
    b[44] = b[45] = '\0';
    b.append(kTailSamples * 2, '\0');
    // The sizes are written last, once all the samples are in.
    put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    put32(b, 40, static_cast<std::uint32_t>(b.size() - 44));
    return b;
}

struct Spoilt {
    const char* what;
    std::string bytes;
};

// The rejection tests ask just for some fault, so they prove something only if the unspoilt files
// have none.
TEST(AssetChecks, AcceptWellFormedFiles) {
    EXPECT_EQ(bitmapFault(goodTile(), 20, 20, 24), "");
    EXPECT_EQ(soundFault(goodSound()), "");
}

TEST(AssetChecks, RejectSpoiltTiles) {
    // Starts from a new good tile at each call, so a case carries its own fault alone.
    const auto spoil = [](auto change) {
        std::string b = goodTile();
        change(b);
        return b;
    };
    const Spoilt cases[] = {
        {"no signature", spoil([](std::string& b) { b[0] = 'X'; })},
        {"cut short", spoil([](std::string& b) { b.resize(b.size() - 1); })},
        {"OS/2 header", spoil([](std::string& b) { put32(b, 14, 12); })},
        {"21 wide", spoil([](std::string& b) { put32(b, 18, 21); })},
        {"top-down", spoil([](std::string& b) { put32(b, 22, static_cast<std::uint32_t>(-20)); })},
        {"32-bit", spoil([](std::string& b) { put16(b, 28, 32); })},
        {"RLE", spoil([](std::string& b) { put32(b, 30, 1); })},
        {"size field", spoil([](std::string& b) { put32(b, 2, 1000); })},
    };
    for (const auto& c : cases)
        EXPECT_NE(bitmapFault(c.bytes, 20, 20, 24), "") << c.what;
}

TEST(AssetChecks, CompareSoundsWithinOneStep) {
    const std::string sound = goodSound();
    const auto nudged = [&](int by) {
        std::string b = sound;
        // Byte 144 is 44 + 2 * 50, the start of sample 50, whose value is 50 * 256 + 58 = 12858.
        put16(b, 44 + 2 * 50, static_cast<unsigned>(static_cast<std::int16_t>(u16(b, 144)) + by));
        return b;
    };
    EXPECT_EQ(difference("a.wav", nudged(1), sound), "");
    EXPECT_EQ(difference("a.wav", nudged(-1), sound), "");
    EXPECT_NE(difference("a.wav", nudged(2), sound), "");
    std::string longer = sound;
    longer.append(2, '\0');
    EXPECT_NE(difference("a.wav", longer, sound), "");
}

TEST(AssetChecks, ComparePicturesByPixels) {
    const std::string tile = goodTile();
    std::string otherPixel = tile, otherResolution = tile;
    // Byte 7 of the bottom row is the green of its third pixel, which turns from 0x000000 to
    // 0x000100.
    otherPixel[54 + 7] = 1;
    put32(otherResolution, 38, 3780); // 96 dpi: the same pixels
    EXPECT_EQ(difference("a.bmp", otherResolution, tile), "");
    EXPECT_NE(difference("a.bmp", otherPixel, tile), "");
    // The two sides are identical here, yet must be refused: neither decodes to a picture.
    EXPECT_NE(difference("a.bmp", tile.substr(0, 100), tile.substr(0, 100)), "");
    EXPECT_NE(difference("a.png", "not a PNG", "not a PNG"), "");
}

TEST(AssetChecks, RejectSpoiltSounds) {
    const auto spoil = [](auto change) {
        std::string b = goodSound();
        change(b);
        return b;
    };
    // The silent tail is spoilt at its first sample, which leaves 4409 zeros, one too few. The
    // all-silent file has 4510, so it passes that check and is caught by the next one.
    const Spoilt cases[] = {
        {"no RIFF", spoil([](std::string& b) { b[0] = 'X'; })},
        {"cut short", spoil([](std::string& b) { b.resize(b.size() - 2); })},
        {"stereo", spoil([](std::string& b) { put16(b, 22, 2); })},
        {"44100 Hz", spoil([](std::string& b) { put32(b, 24, 44100); })},
        {"8-bit", spoil([](std::string& b) { put16(b, 34, 8); })},
        {"float", spoil([](std::string& b) { put16(b, 20, 3); })},
        {"tail one sample short",
         spoil([](std::string& b) { b[b.size() - 2 * kTailSamples] = 1; })},
        {"all silent", spoil([](std::string& b) { std::fill(b.begin() + 44, b.end(), '\0'); })},
        {"click at the start", spoil([](std::string& b) { put16(b, 44, 20000); })},
    };
    for (const auto& c : cases)
        EXPECT_NE(soundFault(c.bytes), "") << c.what;
}

// ---- The committed files ----

std::vector<fs::path> skinFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kAssets / "skins"))
        if (entry.is_directory())
            folders.push_back(entry.path());
    return folders;
}

// Also guards the loop over skinFolders() below, which would pass without looking at a file if
// there were no skin.
TEST(ShippedSkins, IncludeDefault) {
    EXPECT_TRUE(fs::is_directory(kAssets / "skins" / "Default"));
}

// The fifteen files of a skin: the tiles, then the sounds.
std::vector<std::string> SkinFiles() {
    std::vector<std::string> files(game::kTileFiles.begin(), game::kTileFiles.end());
    files.insert(files.end(), game::kSoundFiles.begin(), game::kSoundFiles.end());
    return files;
}

// The parameter is a file name: one test for each name, which then visits all the skin folders.
class SkinFile : public testing::TestWithParam<std::string> {};

TEST_P(SkinFile, IsWellFormedInEverySkin) {
    const std::string name = GetParam();
    for (const fs::path& folder : skinFolders()) {
        const fs::path path = folder / name;
        // A missing file ends the test for this name, whereas a malformed one is reported and the
        // loop goes on to the next skin.
        ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing";
        const std::string bytes = readFile(path);
        const std::string fault =
            name.ends_with(".bmp") ? bitmapFault(bytes, 20, 20, 24) : soundFault(bytes);
        EXPECT_EQ(fault, "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Fifteen, SkinFile, testing::ValuesIn(SkinFiles()));

TEST(ShippedAssets, AlertIsWellFormed) {
    EXPECT_EQ(soundFault(readFile(kAssets / "alert.wav")), "");
}

TEST(ShippedAssets, IconIs32By32In16Colours) {
    EXPECT_EQ(bitmapFault(readFile(kAssets / "icons" / "kestrimo.bmp"), 32, 32, 4), "");
}

// The icon in the icon theme's layout: hicolor/<n>x<n>/apps/kestrimo.png, n pixels square,
// 16-colour palette. What it shows is checked where it is installed (tests/packaging).
TEST(ShippedAssets, IconAtEachThemeSize) {
    const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    for (int size : sizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string b =
            readFile(kAssets / "icons" / "hicolor" / name / "apps" / "kestrimo.png");
        // The 8-byte signature and the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data
        // and 4 of checksum. Asserted because the reads below index into them; a missing file,
        // read as empty, stops here.
        ASSERT_GE(b.size(), 33u) << name;
        EXPECT_EQ(b.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0) << name;
        EXPECT_EQ(b.compare(12, 4, "IHDR"), 0) << name;
        // PNG stores its numbers big-endian, so u32 would read them backwards.
        const auto be32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) << 24 |
                                              static_cast<std::uint8_t>(b[at + 1]) << 16 |
                                              static_cast<std::uint8_t>(b[at + 2]) << 8 |
                                              static_cast<std::uint8_t>(b[at + 3]));
        };
        EXPECT_EQ(be32(16), static_cast<std::uint32_t>(size)) << name;
        EXPECT_EQ(be32(20), static_cast<std::uint32_t>(size)) << name;
        EXPECT_EQ(b[24], 4) << name << ": bit depth";
        EXPECT_EQ(b[25], 3) << name << ": colour type (palette)";
    }
}

TEST(ShippedAssets, GeneratorRemakesTheCommittedFiles) {
    std::string pattern = (fs::path(testing::TempDir()) / "kestrimo-assets-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so pattern holds the real path afterwards.
    // The folder is new and empty, so what is counted below comes from this run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path out = pattern;
    // The quotes keep a path with spaces in one piece for the shell.
    const std::string command = std::string("'") + KESTRIMO_SKINGEN + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The loop walks the generator's output, so a committed file that the generator no longer
    // makes is not compared; the count at the end shows it. With three skins it must be 15 * 3 + 2
    // + 8 = 55.
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        // The same relative path leads to the committed file under kAssets. If there is none, its
        // bytes read as empty and difference reports it.
        const fs::path relative = fs::relative(entry.path(), out);
        EXPECT_EQ(difference(relative, readFile(entry.path()), readFile(kAssets / relative)), "")
            << relative << " differs from what the generator makes; run regenerate_assets";
        ++compared;
    }
    // Fifteen files for each committed skin, the alert, the icon and its eight theme sizes.
    EXPECT_EQ(compared, 15 * static_cast<int>(skinFolders().size()) + 2 + 8);
    // Reached even when a comparison failed, but not when the generator did: the assertion above
    // returns first and leaves the folder in place.
    fs::remove_all(out);
}

} // namespace
