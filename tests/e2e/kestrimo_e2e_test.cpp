// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program in a private X server with openbox (scripts/e2e-env), pressed with the real
// pointer, seen through screenshots compared with the skin's own tiles.

#include "e2e/harness/kestrimo_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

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
// Two separate areas of 0 cells, numbers 1 to 4, and no single press that wins.
const FrozenTime kFrozen{"2001-06-15 12:34:56"};

Grid Revealed(const Layout& layout, const std::vector<Cell>& cells, Grid grid) {
    for (Cell c : cells)
        At(grid, c) = TileFor(layout.value(c));
    return grid;
}

Grid AllRevealed(const Layout& layout) {
    Grid grid;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            At(grid, {c, r}) = TileFor(layout.value({c, r}));
    return grid;
}

std::string Name(Cell c) {
    return "(" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
}

TEST_F(KestrimoTest, MainWindowIsFramelessOnTopCentredAt243x315) {
    Launch();
    const WindowId main = MainWindow();
    const auto above = [&] {
        const auto state = x.netWmState(main);
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
    };
    const std::array<long, 4> noFrame{0, 0, 0, 0};
    // The window manager may still be settling the window it has just mapped.
    WaitUntil(
        [&] {
            return x.outerGeometry(main).size() == QSize(243, 315) && above() &&
                   x.frameExtents(main) == noFrame;
        },
        2000ms);

    const QRect outer = x.outerGeometry(main);
    EXPECT_EQ(outer.size(), QSize(243, 315));
    const QSize screen = x.screenSize();
    EXPECT_LE(std::abs(outer.x() - (screen.width() - 243) / 2), 1) << "left " << outer.x();
    EXPECT_LE(std::abs(outer.y() - (screen.height() - 315) / 2), 1) << "top " << outer.y();

    EXPECT_TRUE(above()) << "no _NET_WM_STATE_ABOVE";
    const auto extents = x.frameExtents(main);
    ASSERT_TRUE(extents) << "the window manager set no _NET_FRAME_EXTENTS";
    EXPECT_EQ(*extents, noFrame);
    const auto motif = x.motifHints(main);
    ASSERT_TRUE(motif) << "no _MOTIF_WM_HINTS";
    EXPECT_TRUE(motif->decorationsGiven());
    EXPECT_EQ(motif->decorations, 0u);

    EXPECT_EQ(x.wmClass(main).first, "kestrimo");
}

TEST_F(KestrimoTest, EveryCellStartsCovered) {
    Launch();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ReadBoard(), Canonical(Uniform("Cases")));
    // Under the menu bar, the board lies at (21, 73).
    EXPECT_EQ(boardInWindow().x(), 21);
    EXPECT_GT(boardInWindow().y(), 73);
}

// Where in its cell each press lands, so that the pixel-to-cell mapping is tried at the
// cells' corners as well as their middles.
struct NumberPress {
    int value;
    QPoint inCell;
};

TEST_F(KestrimoTest, LeftPressOnNumberShowsItsTile) {
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    const NumberPress presses[] = {
        {1, {0, 0}}, {2, {19, 19}}, {3, {0, 19}}, {4, {19, 0}}, {1, {10, 10}},
    };
    Launch(kFrozen);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());

    Grid expected = Uniform("Cases");
    std::vector<Cell> pressed;
    for (const auto& [value, inCell] : presses) {
        const auto candidates = layout.cells(value);
        const auto cell = std::find_if(candidates.begin(), candidates.end(), [&](Cell c) {
            return std::find(pressed.begin(), pressed.end(), c) == pressed.end();
        });
        ASSERT_NE(cell, candidates.end()) << "the layout has no unpressed " << value;
        pressed.push_back(*cell);
        At(expected, *cell) = TileFor(value);

        PressCell(*cell, 1, inCell);
        const Grid seen = WaitForBoard(expected);
        EXPECT_EQ(seen, Canonical(expected))
            << "after a press at (" << inCell.x() << ", " << inCell.y() << ") in " << Name(*cell)
            << ", a " << value << "\nexpected:" << Show(expected) << "\nseen:" << Show(seen);
    }
}

TEST_F(KestrimoTest, LeftPressOnZeroUncoversItsAreaAndNothingElse) {
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    // One press in each separate area of 0 cells, the smaller area first.
    std::vector<std::vector<Cell>> areas;
    std::vector<Cell> starts;
    for (Cell zero : layout.cells(0)) {
        const bool known = std::any_of(areas.begin(), areas.end(), [&](const auto& area) {
            return std::find(area.begin(), area.end(), zero) != area.end();
        });
        if (!known) {
            areas.push_back(layout.zeroArea(zero));
            starts.push_back(zero);
        }
    }
    ASSERT_EQ(areas.size(), 2u) << "the layout was chosen for two areas of 0 cells";
    if (areas[0].size() > areas[1].size()) {
        std::swap(areas[0], areas[1]);
        std::swap(starts[0], starts[1]);
    }

    Launch(kFrozen);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());

    const Grid both = Revealed(layout, areas[1], Revealed(layout, areas[0], Uniform("Cases")));
    ASSERT_GT(std::count(both.begin(), both.end(), "Cases"), 10)
        << "the two areas together must leave the game unwon";

    Grid expected = Uniform("Cases");
    for (std::size_t i = 0; i < areas.size(); ++i) {
        expected = Revealed(layout, areas[i], expected);
        PressCell(starts[i]);
        const Grid seen = WaitForBoard(expected);
        EXPECT_EQ(seen, Canonical(expected))
            << "after a press on the 0 cell " << Name(starts[i]) << "\nexpected:" << Show(expected)
            << "\nseen:" << Show(seen);
    }
}

TEST_F(KestrimoTest, PressOnMineShowsEveryMineAndTheBoardTakesNoMorePresses) {
    const Layout layout = Layout::ForSeed(kFrozen.seed());
    const std::vector<Cell> mines = layout.cells(9);
    const std::vector<Cell> ones = layout.cells(1);
    ASSERT_GE(mines.size(), 2u);
    ASSERT_FALSE(ones.empty());

    Launch(kFrozen);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());

    PressCell(mines[0]);
    const Grid lost = AllRevealed(layout);
    const Grid seen = WaitForBoard(lost);
    ASSERT_EQ(seen, Canonical(lost)) << "expected:" << Show(lost) << "\nseen:" << Show(seen);

    // Presses that would show a flag, and another mine, if the board still took them.
    PressCell(ones[0], 3);
    PressCell(mines[1], 3);
    PressCell(mines[1], 1);
    SettleWithFacePress();
    const Grid after = ReadBoard();
    EXPECT_EQ(after, Canonical(lost)) << "after presses on a lost board:" << Show(after);
}

TEST_F(KestrimoTest, EscEndsTheProgram) {
    Launch();
    const WindowId main = MainWindow();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main); }))
        << "the main window never got the keyboard focus";

    input::Key("Escape");
    ASSERT_TRUE(app().waitExit(5000ms)) << "still running after Esc";
    const int status = *app().status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
}

// What stands where Default/Mine1.bmp should be: nothing, a FIFO (the program waited for ever
// for a writer, and no window ever came), or a link to /dev/zero (read without end).
class MissingImageTest : public KestrimoTest, public testing::WithParamInterface<std::string> {};

TEST_P(MissingImageTest, ShowsTheErrorBoxThenTheMainWindow) {
    const std::string missing = folder.path() + "/Default/Mine1.bmp";
    ASSERT_TRUE(std::filesystem::remove(missing));
    if (GetParam() == "fifo")
        ASSERT_EQ(mkfifo(missing.c_str(), 0644), 0);
    else if (GetParam() == "dev-zero")
        std::filesystem::create_symlink("/dev/zero", missing);

    Launch();
    const auto box = x.waitForWindow(app().pid(), kErrorBoxTitle);
    ASSERT_TRUE(box) << "no window titled \"Kestrimo\" appeared";
    EXPECT_FALSE(x.findWindow(app().pid(), kMainTitle)) << "the main window came before the box";

    // The text, read back as the user would copy it: a triple click selects the whole of it.
    const std::string expected = "Impossible d'ouvrir le fichier " + missing + ".";
    EXPECT_EQ(MessageText(*box, expected), expected);

    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(*box); })) << "the box has no focus";
    input::Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return !x.viewable(*box); })) << "Return left the box open";
    EXPECT_NO_THROW(MainWindow());
}

INSTANTIATE_TEST_SUITE_P(Tile, MissingImageTest, testing::Values("missing", "fifo", "dev-zero"));

} // namespace
} // namespace e2e
