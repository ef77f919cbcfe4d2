// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game/game.h"
#include "support/recording_outputs.h"

#include "framework/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using game::Board;
using game::CELL_MINE;
using game::Game;
using game::MouseButton;
using Cells = std::vector<std::pair<int, int>>;

namespace {

// A game whose mines sit where the test says, counted as a new game counts them.
struct GameFixture : testing::Test {
    // Declared before the game that is built on it, so it is constructed first and destroyed last.
    RecordingOutputs out;
    Game game{out};
    int wins = 0;

    GameFixture() {
        // Counts the runs of the win entry. Tests that act inside the entry put their own function
        // here.
        out.onWinEntry = [this] { ++wins; };
    }

    // Starts from a board without mines, places them all, and only then counts neighbours, since a
    // count taken earlier would miss the mines placed after it. Mine cells are left out of the
    // counting so that they keep their mark.
    void Layout(const Cells& mines) {
        game.LoadGame(0);
        for (auto [c, r] : mines)
            game.board.value(c, r) = CELL_MINE;
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 10; ++r)
                if (game.board.value(c, r) != CELL_MINE)
                    game.board.CountNeighbours(c, r);
        // The win test reads the number of mines from this text, not from the board, so the two
        // must agree for a game to be winnable.
        game.MineCountText = std::to_string(mines.size());
        // Drops what loading the board logged, so a test sees only the entries of its own presses.
        out.log.clear();
    }

    void Press(MouseButton button, int column, int row) {
        game.Image1MouseDown(button, column, row);
    }

    // Goes column by column, then by row, so the list comes out sorted as pairs and can be
    // compared directly with a sorted list.
    Cells MinesOnBoard() const {
        Cells cells;
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 10; ++r)
                if (game.board.value(c, r) == CELL_MINE)
                    cells.emplace_back(c, r);
        return cells;
    }

    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(out.log.begin(), out.log.end(), entry));
    }
};

// What a press logs while the clock is stopped. Once the clock runs, a press logs the last three
// entries without the tick.
const std::vector<std::string> kFirstPress = {"sound tic.wav", "Jeu J", "Jeu2 J", "timer on"};

std::vector<std::string> FirstPressThen(std::vector<std::string> rest) {
    std::vector<std::string> all = kFirstPress;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// --- Generator -------------------------------------------------------------------------------

TEST(Random, SeedIsMillisecondsSinceMidnightUtc) {
    using namespace std::chrono;
    game::Random random;
    const sys_days day = year{2026} / December / 15;
    // Only the time of day counts, not the date: 1 s and 500 ms give 1500.
    random.SeedRandom(day + seconds{1} + milliseconds{500});
    EXPECT_EQ(random.RandomState, 1500u);
    // The last millisecond of the day is 24 x 60 x 60 x 1000 - 1 = 86399999, the highest seed.
    random.SeedRandom(day + hours{23} + minutes{59} + seconds{59} + milliseconds{999});
    EXPECT_EQ(random.RandomState, 86399999u);
    random.SeedRandom(day);
    EXPECT_EQ(random.RandomState, 0u);
}

TEST_F(GameFixture, StateOneDrawsTheKnownMinesAndRejectsTheRepeat) {
    game.random.RandomState = 1;
    game.LoadGame(10);
    Cells expected = {{0, 8}, {2, 2}, {6, 3}, {1, 3}, {4, 0},
                      {8, 0}, {2, 9}, {3, 7}, {3, 6}, {8, 7}};
    // The list above is not in board order, while MinesOnBoard returns sorted cells.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(MinesOnBoard(), expected);
    // Eleven pairs of draws: the same state as 22 plain draws.
    game::Random reference{1};
    // Ten mines take eleven pairs because one pair hits a cell that already holds a mine and is
    // drawn again. Both numbers of a pair must be drawn even then, or the state would differ from
    // 22 draws.
    for (int i = 0; i < 22; ++i)
        reference.RandomBelow(10);
    EXPECT_EQ(game.random.RandomState, reference.RandomState);
}

TEST_F(GameFixture, StateZeroPlacesTheFirstTwoMines) {
    game.random.RandomState = 0;
    game.LoadGame(1);
    EXPECT_EQ(MinesOnBoard(), (Cells{{0, 0}}));
    // Loading a game moves the state on, so it is set back to repeat the same sequence: the second
    // game starts with the mine of the first and adds one more.
    game.random.RandomState = 0;
    game.LoadGame(2);
    EXPECT_EQ(MinesOnBoard(), (Cells{{0, 0}, {8, 2}}));
}

// --- New game --------------------------------------------------------------------------------

TEST_F(GameFixture, NewGameResetsEverythingAndDrawsEveryCellCoveredInColumnOrder) {
    // Leaves a flag, an uncovered cell and a finished game behind, so that the reset has something
    // to undo.
    Layout({{5, 5}});
    Press(MouseButton::Right, 1, 1);
    Press(MouseButton::Left, 5, 5); // lost
    out.log.clear();

    game.LoadGame(10);
    // Three entries for the board and the clock, then one draw for each of the 10 x 10 cells. It
    // is an ASSERT because the lines below index into the log.
    ASSERT_EQ(out.log.size(), 3u + 100u);
    EXPECT_EQ(out.log[0], "board on");
    EXPECT_EQ(out.log[1], "clock ' 00:00'");
    EXPECT_EQ(out.log[2], "timer off");
    EXPECT_EQ(out.log[3], "draw Cases 0,0");
    EXPECT_EQ(out.log[4], "draw Cases 0,1");
    // Cell (column, row) is entry 3 + 10 x column + row, so (1, 0) is entry 13.
    EXPECT_EQ(out.log[13], "draw Cases 1,0");
    EXPECT_EQ(out.log.back(), "draw Cases 9,9");
    EXPECT_EQ(MinesOnBoard().size(), 10u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(game.board.Covered[i], 1);
        EXPECT_EQ(game.board.Marked[i], 0);
        EXPECT_LE(game.board.Value[i], CELL_MINE);
    }
}

// Counts are limited to what the board can hold: a negative one places no mine and one above 100
// fills the board. As a repeated cell is drawn again, looking for a 101st free cell would never
// end.
TEST_F(GameFixture, CountsBelowOneAndAboveAHundred) {
    struct {
        int count;
        std::size_t mines;
    } const cases[] = {{0, 0},     {-5, 0},    {INT32_MIN, 0},  {99, 99},
                       {100, 100}, {150, 100}, {INT32_MAX, 100}};
    for (const auto& c : cases) {
        game.LoadGame(c.count);
        EXPECT_EQ(MinesOnBoard().size(), c.mines) << c.count;
        // Without mines each neighbour count must be 0 too, which also shows that nothing of the
        // former board is left.
        if (c.mines == 0) {
            EXPECT_TRUE(std::all_of(game.board.Value.begin(), game.board.Value.end(),
                                    [](auto v) { return v == 0; }));
        }
    }
}

TEST(Board, NeighbourCountsAtCornersEdgesAndInside) {
    Board board;
    board.ClearBoard();
    board.value(0, 0) = CELL_MINE;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            if (board.value(c, r) != CELL_MINE)
                board.CountNeighbours(c, r);
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            if (c != 0 || r != 0) {
                // Only (0, 1), (1, 0) and (1, 1) touch the mine in the corner. Column 9 and row 9
                // must stay 0, so the count must not wrap round the edges.
                EXPECT_EQ(board.value(c, r), (c <= 1 && r <= 1) ? 1 : 0) << c << "," << r;
            }

    // A mine in every cell around (9, 9), (0, 5) and (5, 5): 3, 5 and 8 at most.
    board.ClearBoard();
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            board.value(c, r) = CELL_MINE;
    struct {
        int column, row, count;
    } const cells[] = {{9, 9, 3}, {0, 0, 3}, {0, 5, 5}, {9, 4, 5}, {5, 5, 8}};
    for (const auto& cell : cells) {
        // The cell is emptied for its own count and gets its mine back afterwards, so each cell is
        // counted on an otherwise full board.
        board.value(cell.column, cell.row) = 0;
        board.CountNeighbours(cell.column, cell.row);
        EXPECT_EQ(board.value(cell.column, cell.row), cell.count);
        board.value(cell.column, cell.row) = CELL_MINE;
    }
}

// --- Presses ---------------------------------------------------------------------------------

// A press names its cell by column, then row: the corners and a cell off the diagonal.
TEST_F(GameFixture, PressTakesColumnThenRow) {
    Layout({{9, 0}});
    const Cells cases = {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {2, 6}};
    for (auto [column, row] : cases) {
        // Clears the flag of the round before, so that the count below proves this press marked
        // one cell and no other. With the arguments swapped, (2, 6) would mark (6, 2).
        game.board.Marked.fill(0);
        game.Image1MouseDown(MouseButton::Right, column, row);
        EXPECT_EQ(game.board.marked(column, row), 1) << column << "," << row;
        EXPECT_EQ(std::count(game.board.Marked.begin(), game.board.Marked.end(), 1), 1);
    }
}

// Mines around a pocket of six cells in the top-left corner:
//   col:  0 1 2
//   row 0 0 2 *
//   row 1 0 3 *
//   row 2 2 5 *
//   row 3 * * *
const Cells kPocket = {{2, 0}, {2, 1}, {2, 2}, {0, 3}, {1, 3}, {2, 3}};

// From (0, 0) the fill enters (0, 1), also a 0, and finishes that cell's whole window before going
// on with its own. That is why (0, 2) is drawn before (1, 0), and why the two 0 cells are enough
// to reach all six.
TEST_F(GameFixture, FloodFillIsDepthFirstInWindowOrder) {
    Layout(kPocket);
    Press(MouseButton::Left, 0, 0);
    EXPECT_EQ(out.log, FirstPressThen({"draw Mine0 0,0", "draw Mine0 0,1", "draw Mine2 0,2",
                                       "draw Mine2 1,0", "draw Mine3 1,1", "draw Mine5 1,2"}));
    EXPECT_EQ(game.CountUncovered(), 6);
}

// The right press has already started the clock, so the left one logs no tick. The fill from (0,
// 0) skips the flagged (0, 1) and reaches only its two other neighbours.
TEST_F(GameFixture, FlagsStopTheFloodFillEvenOnAZeroCell) {
    Layout(kPocket);
    Press(MouseButton::Right, 0, 1);
    out.log.clear();
    Press(MouseButton::Left, 0, 0);
    EXPECT_EQ(out.log, (std::vector<std::string>{"Jeu J", "Jeu2 J", "timer on", "draw Mine0 0,0",
                                                 "draw Mine2 1,0", "draw Mine3 1,1"}));
    EXPECT_EQ(game.board.covered(0, 1), 1);
    EXPECT_EQ(game.board.covered(0, 2), 1); // only the flagged 0 cell would have reached it
    EXPECT_EQ(game.board.covered(1, 2), 1);
}

TEST_F(GameFixture, LeftPressOnANumberDrawsItAndNothingElse) {
    Layout(kPocket);
    Press(MouseButton::Left, 1, 2);
    EXPECT_EQ(out.log, FirstPressThen({"draw Mine5 1,2"}));
    EXPECT_EQ(game.board.covered(1, 2), 0);
}

TEST_F(GameFixture, PressesThatChangeNoCellStillSetTheFacesAndStartTheClock) {
    Layout(kPocket);
    Press(MouseButton::Left, 1, 2); // uncovered now
    Press(MouseButton::Right, 0, 0);
    out.log.clear();
    // A copy, to compare the layers with after the four presses.
    const Board before = game.board;

    Press(MouseButton::Left, 1, 2);  // uncovered
    Press(MouseButton::Left, 0, 0);  // flagged
    Press(MouseButton::Right, 1, 2); // uncovered
    Press(MouseButton::Middle, 5, 5);
    const std::vector<std::string> faces = {"Jeu J", "Jeu2 J", "timer on"};
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), faces.begin(), faces.end());
    EXPECT_EQ(out.log, expected); // no tick: the clock runs
    EXPECT_EQ(game.board.Covered, before.Covered);
    EXPECT_EQ(game.board.Marked, before.Marked);
}

// Layout loads a new game, which stops the clock, so each button in turn makes a first press. Only
// the first four entries are compared, because the left press goes on to uncover cells.
TEST_F(GameFixture, FirstPressOfAnyButtonTicksAndStartsTheClock) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        Layout(kPocket);
        Press(button, 9, 9);
        ASSERT_GE(out.log.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(out.log.begin(), out.log.begin() + 4), kFirstPress);
        EXPECT_TRUE(out.timer);
    }
}

// Only the first of the two presses ticks. Taking the flag away draws the covered cell again.
TEST_F(GameFixture, DoubleRightClickSetsAndTakesAwayTheFlag) {
    Layout(kPocket);
    Press(MouseButton::Right, 5, 5);
    Press(MouseButton::Right, 5, 5);
    EXPECT_EQ(out.log,
              FirstPressThen({"draw Flags 5,5", "Jeu J", "Jeu2 J", "timer on", "draw Cases 5,5"}));
    EXPECT_EQ(game.board.marked(5, 5), 0);
}

// --- Outcome ---------------------------------------------------------------------------------

TEST_F(GameFixture, LossRevealsEveryCoveredCellAndKeepsTheLayers) {
    Layout({{0, 0}, {9, 9}});
    Press(MouseButton::Right, 9, 9); // a flag on a mine
    Press(MouseButton::Right, 4, 4); // a flag on a 0 cell
    Press(MouseButton::Left, 1, 0);  // a 1
    const Board before = game.board;
    out.log.clear();

    Press(MouseButton::Left, 0, 0);
    // Three entries for the faces and the clock, one for the bomb, two for the sound and the
    // board, 98 revealed cells and three to finish. The 98 are the 100 cells less (1, 0),
    // uncovered before, and the pressed mine.
    ASSERT_EQ(out.log.size(), 3u + 1u + 2u + 98u + 3u);
    EXPECT_EQ(std::vector<std::string>(out.log.begin(), out.log.begin() + 6),
              (std::vector<std::string>{"Jeu J", "Jeu2 J", "timer on", "draw Bombs 0,0",
                                        "sound DEAD.wav", "board off"}));
    // The reveal goes in column order and skips (0, 0), which the press itself has drawn.
    EXPECT_EQ(out.log[6], "draw Mine1 0,1");
    EXPECT_EQ(Count("draw Mine0 4,4"), 1); // the flag is drawn over
    EXPECT_EQ(Count("draw Bombs 9,9"), 1);
    EXPECT_EQ(Count("draw Mine1 1,0"), 0); // already uncovered
    EXPECT_EQ(std::vector<std::string>(out.log.end() - 3, out.log.end()),
              (std::vector<std::string>{"timer off", "Jeu L", "Jeu2 L"}));
    EXPECT_FALSE(out.board);
    EXPECT_FALSE(out.timer);
    // The cells drawn by the reveal stay covered; flags stay set.
    Board::Layer covered = before.Covered;
    covered[Board::index(0, 0)] = 0;
    EXPECT_EQ(game.board.Covered, covered);
    EXPECT_EQ(game.board.Marked, before.Marked);
    EXPECT_EQ(wins, 0);
}

TEST_F(GameFixture, WinRevealsMinesAsFlagsAndUncoversEverything) {
    Layout({{0, 0}, {9, 9}});
    Press(MouseButton::Right, 0, 0);
    // These six are the numbered cells round the two mines. With them open, the 92 cells that
    // remain besides the mines are all 0, and one press floods them.
    for (auto [c, r] : Cells{{1, 0}, {0, 1}, {1, 1}, {9, 8}, {8, 9}, {8, 8}})
        Press(MouseButton::Left, c, r);
    const Board::Layer marked = game.board.Marked;
    out.log.clear();

    Press(MouseButton::Left, 5, 5); // floods the rest and wins
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(Count("sound GOOD.wav"), 1);
    const auto good = std::find(out.log.begin(), out.log.end(), "sound GOOD.wav");
    // Compares the log from the sound to its very end, so it also shows that the outer levels of
    // the fill draw nothing after the win entry.
    EXPECT_EQ(std::vector<std::string>(good, out.log.end()),
              (std::vector<std::string>{"sound GOOD.wav", "Jeu J", "board off", "timer off",
                                        "draw Flags 0,0", "draw Flags 9,9", "win entry"}));
    EXPECT_EQ(game.CountUncovered(), 100);
    // The mine at (9, 9) is drawn as a flag but not marked as one: the reveal changes the picture
    // and the covered layer, not the flags.
    EXPECT_EQ(game.board.Marked, marked);
}

// The last of the 99 free cells is uncovered many levels down in the fill. The levels above it
// still have to return, and none may run the win again.
TEST_F(GameFixture, WinDeepInsideAFloodFillRunsTheWinOnce) {
    Layout({{9, 9}});
    Press(MouseButton::Left, 0, 0);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(Count("sound GOOD.wav"), 1);
    EXPECT_EQ(std::vector<std::string>(out.log.end() - 2, out.log.end()),
              (std::vector<std::string>{"draw Flags 9,9", "win entry"}));
}

// The hardest case for winning once: the win needs 100 - 0 = 100 uncovered cells, and that still
// holds while the outer levels of the fill return. With mines on the board, the reveal takes the
// number past the one needed.
TEST_F(GameFixture, ZeroMinesIsWonExactlyOnceWhereverThePress) {
    for (auto [c, r] : Cells{{0, 0}, {5, 5}, {9, 9}, {3, 7}}) {
        wins = 0;
        game.LoadGame(0);
        game.MineCountText = "0";
        out.log.clear();
        Press(MouseButton::Left, c, r);
        EXPECT_EQ(wins, 1) << c << "," << r;
        EXPECT_EQ(Count("sound GOOD.wav"), 1);
        EXPECT_EQ(game.CountUncovered(), 100);
    }
}

TEST_F(GameFixture, NinetyNineMinesAndTheOneFreeCell) {
    game.LoadGame(99);
    game.MineCountText = "99";
    // The mines come from the generator, so the one free cell has to be looked up.
    const auto free = std::find_if(game.board.Value.begin(), game.board.Value.end(),
                                   [](auto v) { return v != CELL_MINE; });
    ASSERT_NE(free, game.board.Value.end());
    const int index = static_cast<int>(free - game.board.Value.begin());
    out.log.clear();
    // Cells are stored column after column: index 37 is column 3, row 7.
    Press(MouseButton::Left, index / 10, index % 10);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(Count("sound GOOD.wav"), 1);
    EXPECT_EQ(std::count_if(out.log.begin(), out.log.end(),
                            [](const std::string& e) { return e.starts_with("draw Flags"); }),
              99);
}

// No mine is placed, so the press uncovers all 100 cells, but a count of -3 asks for 103. The game
// stays open with its clock running.
TEST_F(GameFixture, NegativeCountCanNeverBeWon) {
    game.LoadGame(-3);
    game.MineCountText = "-3";
    Press(MouseButton::Left, 4, 4);
    EXPECT_EQ(game.CountUncovered(), 100);
    EXPECT_EQ(wins, 0);
    EXPECT_TRUE(out.board);
    EXPECT_TRUE(out.timer);
}

// The text is converted only when the win is tested, so cells are already uncovered when the error
// is raised. By then the 0 cell (0, 1) has opened the rest of the pocket, which makes six.
TEST_F(GameFixture, BadMineCountTextAbandonsThePressAtTheFirstWinTest) {
    Layout(kPocket);
    game.MineCountText = "ab";
    EXPECT_THROW(Press(MouseButton::Left, 0, 0), framework::Error);
    // The innermost level drew its window, then its test failed; the outer levels never ended.
    EXPECT_EQ(game.CountUncovered(), 6);
    // The error undoes nothing: the clock runs on and the board still takes presses.
    EXPECT_TRUE(out.timer);
    EXPECT_TRUE(out.board);
    EXPECT_EQ(wins, 0);
}

// A new game started inside the win's dialogs (from the tray, say) must leave a clean board:
// the press that won must not go on uncovering cells of the new game.
TEST_F(GameFixture, NewGameDuringTheWinEntryLeavesACleanBoard) {
    Layout({{9, 9}});
    out.onWinEntry = [this] {
        ++wins;
        game.MineCountText = "10";
        game.LoadGame(10);
    };
    // The win comes inside the nested fill, so the new game is loaded while the levels of the old
    // press are still waiting to return.
    Press(MouseButton::Left, 0, 0);
    EXPECT_EQ(wins, 1);
    // A level that went on would uncover cells of the new board and make this more than 0.
    EXPECT_EQ(game.CountUncovered(), 0);
    EXPECT_EQ(MinesOnBoard().size(), 10u);
    EXPECT_TRUE(out.board);
    // The new game stopped the clock, and the old press must not start it again.
    EXPECT_FALSE(out.timer);
}

TEST_F(GameFixture, PressOnTheNewBoardInsideTheWinEntryDoesNotRestartTheOldPress) {
    Layout({{9, 9}});
    out.onWinEntry = [this] {
        ++wins;
        out.onWinEntry = [this] { ++wins; };
        game.LoadGame(0);
        game.MineCountText = "1"; // never reached: the nested press cannot win
        // A press within the win entry of another. If beginning a press cleared the sign that the
        // old one is over, the old fill would go on when the entry returns.
        Press(MouseButton::Right, 3, 3);
    };
    Press(MouseButton::Left, 0, 0);
    EXPECT_EQ(wins, 1);
    // The new board has only 0 cells, so a single cell uncovered by the old press would spread
    // over it.
    EXPECT_EQ(game.CountUncovered(), 0);
    EXPECT_EQ(game.board.marked(3, 3), 1);
}

// --- Clock -----------------------------------------------------------------------------------

TEST(clockText, LeadingSpaceAndTwoDigitsAtLeast) {
    // Minutes and seconds are padded to two digits, but minutes may grow to three and do not wrap
    // at 100.
    struct {
        int minutes, seconds;
        const char* text;
    } const cases[] = {{0, 0, " 00:00"},  {0, 1, " 00:01"},   {1, 0, " 01:00"},
                       {10, 0, " 10:00"}, {99, 59, " 99:59"}, {100, 0, " 100:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::clockText(c.minutes, c.seconds), c.text);
}

TEST_F(GameFixture, TicksCarryIntoTheMinutes) {
    struct {
        int minutes, seconds;
        const char* next;
    } const cases[] = {{0, 0, " 00:01"},
                       {0, 59, " 01:00"},
                       {9, 59, " 10:00"},
                       {99, 59, " 100:00"},
                       {100, 0, " 100:01"}};
    for (const auto& c : cases) {
        // The time is set directly and the tick called by hand, so no real time passes. At 9:59
        // the seconds go back to 0 and the minutes to 10.
        game.ClockMinutes = c.minutes;
        game.ClockSeconds = c.seconds;
        out.log.clear();
        game.T1Timer();
        EXPECT_EQ(out.log, (std::vector<std::string>{"sound tic.wav",
                                                     std::string("clock '") + c.next + "'"}));
    }
}

TEST_F(GameFixture, ClockKeepsItsTextAfterTheGameEnds) {
    Layout({{0, 0}});
    // One mine in the corner leaves 99 cells that a single fill can reach.
    Press(MouseButton::Left, 5, 5); // wins at once
    game.T1Timer();                 // a tick already queued still counts (the view stops them)
    out.log.clear();
    // The tick after the win has moved the time on, so the zeros below are the work of this call.
    // It logs the same two entries as a new game does for its clock.
    game.Init_Compteur();
    EXPECT_EQ(out.log, (std::vector<std::string>{"clock ' 00:00'", "timer off"}));
    EXPECT_EQ(game.ClockMinutes, 0);
    EXPECT_EQ(game.ClockSeconds, 0);
}

} // namespace
