// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The README's pictures, taken of the real program: the main window during a game, and the
// boards of the three shipped skins side by side. Written as PNG files into the folder named by
// KESTRIMO_PICTURES (scripts/pictures sets it to docs/); without it they are made and checked,
// and every shipped skin has been played once.

#include "e2e/harness/kestrimo_fixture.h"

#include <QPainter>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// At this instant the game core lays out (columns left to right, rows top to bottom):
//   0 0 0 0 0 0 0 0 0 0
//   0 0 0 0 0 1 1 1 0 0
//   1 1 1 0 0 1 * 1 0 0
//   1 * 1 0 0 1 1 2 1 1
//   1 1 1 0 0 0 0 2 * 2
//   0 0 0 0 0 1 2 4 * 2
//   0 0 0 0 0 1 * * 2 1
//   0 1 1 1 0 2 3 3 1 0
//   1 2 * 1 0 2 * 2 0 0
//   * 2 1 1 0 2 * 2 0 0
const FrozenTime kFrozen{"2001-06-15 12:34:56"};

// The clock's panel, from the board's corner: the board lies at (21, 73) under the menu bar,
// the panel at (50, 4), 137 x 42.
const QRect kClockFromBoard{50 - 21, 4 - 73, 137, 42};

struct Press {
    Cell cell;
    int button; // 1 uncovers, 3 flags
};

// What the presses show: each left press's cell, or its whole area for a 0, and the flags.
Grid After(const Layout& layout, const std::vector<Press>& presses) {
    Grid grid = Uniform("Cases");
    for (const Press& p : presses) {
        if (p.button == 3) {
            At(grid, p.cell) = "Flags";
            continue;
        }
        const std::vector<Cell> cells =
            layout.value(p.cell) == 0 ? layout.zeroArea(p.cell) : std::vector<Cell>{p.cell};
        for (Cell c : cells)
            At(grid, c) = TileFor(layout.value(c));
    }
    return grid;
}

// Saved with a palette where the picture has few enough colours, compressed as far as Qt goes.
void Save(const QImage& picture, const std::string& name) {
    const char* folder = std::getenv("KESTRIMO_PICTURES");
    if (!folder || !*folder)
        return;
    fs::create_directories(folder);
    QImage out = picture;
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither);
    if (indexed.convertToFormat(picture.format()) == picture)
        out = indexed;
    const std::string path = (fs::path(folder) / name).string();
    ASSERT_TRUE(out.save(QString::fromStdString(path), "PNG", 0)) << path;
}

TEST_F(KestrimoTest, PictureOfAGame) {
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    // The wide area of 0 cells from the top-left corner, two mines flagged, one number.
    const std::vector<Press> presses = {{{0, 0}, 1}, {{1, 3}, 3}, {{6, 2}, 3}, {{7, 3}, 1}};
    ASSERT_EQ(layout.value({0, 0}), 0);
    ASSERT_TRUE(layout.mine({1, 3}) && layout.mine({6, 2}));
    ASSERT_EQ(layout.value({7, 3}), 2);
    const Grid expected = After(layout, presses);

    // The clock starts at the first press: the picture is kept only if it still shows 00:00.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Launch(kFrozen);
        const WindowId main = MainWindow();
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        const QRect clock = kClockFromBoard.translated(board().topLeft());
        const QImage startTime = x.grab(clock);

        for (const Press& p : presses)
            PressCell(p.cell, p.button);
        const Grid seen = WaitForBoard(expected);
        ASSERT_EQ(seen, Canonical(expected))
            << "expected:" << Show(expected) << "\nseen:" << Show(seen);
        const QImage window = x.grab(x.outerGeometry(main));
        if (x.grab(clock) == startTime) {
            EXPECT_EQ(window.size(), QSize(243, 315));
            Save(window, "game.png");
            return;
        }
    }
    FAIL() << "the clock had always ticked before the picture was taken";
}

TEST_F(KestrimoTest, PictureOfTheThreeSkins) {
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    // The small area of 0 cells at the bottom right, a 4, two flags.
    const std::vector<Press> presses = {{{8, 8}, 1}, {{7, 5}, 1}, {{6, 8}, 3}, {{1, 3}, 3}};
    ASSERT_EQ(layout.value({8, 8}), 0);
    ASSERT_EQ(layout.value({7, 5}), 4);
    const Grid expected = After(layout, presses);

    const std::vector<std::string> skins = {"Default", "Contraste", "Nuit"};
    constexpr int kGap = 12;
    QImage sheet(static_cast<int>(skins.size()) * (200 + kGap) - kGap, 200, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    for (std::size_t i = 0; i < skins.size(); ++i) {
        // The skin takes Default's place, where the program starts and the fixture reads tiles.
        const fs::path program = folder.path();
        const fs::path skin = program / skins[i];
        ASSERT_TRUE(fs::is_directory(skin)) << skin;
        if (skins[i] != "Default")
            for (const auto& file : fs::directory_iterator(skin))
                fs::copy_file(file.path(), program / "Default" / file.path().filename(),
                              fs::copy_options::overwrite_existing);

        Launch(kFrozen);
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure()) << skins[i];
        for (const Press& p : presses)
            PressCell(p.cell, p.button);
        const Grid seen = WaitForBoard(expected);
        ASSERT_EQ(seen, Canonical(expected))
            << skins[i] << "\nexpected:" << Show(expected) << "\nseen:" << Show(seen);
        QPainter(&sheet).drawImage(static_cast<int>(i) * (200 + kGap), 0, x.grab(board()));
    }
    Save(sheet, "skins.png");
}

} // namespace
} // namespace e2e
