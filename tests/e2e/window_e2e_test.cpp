// The main window's commands from the keyboard, its title bar, minimising and dragging, with
// openbox as the window manager: what X reports once the window manager has settled.

#include "kestrimo_fixture.h"

#include <algorithm>

namespace e2e {
namespace {

// At this instant the first game lays out (columns left to right, rows top to bottom):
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

constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

std::string Name(Cell c) {
    return "(" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
}

std::string Name(QPoint p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

std::string Name(const QRect& r) {
    return Name(r.topLeft()) + " " + std::to_string(r.width()) + " x " + std::to_string(r.height());
}

// The layout of the n-th game of a run that keeps 10 mines.
Layout Game(int n) {
    return Layout::ForGames(kFrozen.seed(), std::vector<int>(static_cast<std::size_t>(n), 10));
}

// A number cell whose value in the n-th game differs from its value in the games before and
// after: a press on it tells the n-th game from its neighbours.
Cell TellingCell(int n) {
    const Layout before = Game(n - 1), now = Game(n), after = Game(n + 1);
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r) {
            const Cell cell{c, r};
            const int v = now.value(cell);
            if (v >= 1 && v <= 8 && before.value(cell) != v && after.value(cell) != v)
                return cell;
        }
    throw std::runtime_error("no cell tells game " + std::to_string(n) + " from its neighbours");
}

class WindowTest : public KestrimoTest {
protected:
    // The program started at the frozen instant, its board found and the keyboard its own.
    void Start() {
        Launch(kFrozen);
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }))
            << "the main window never got the keyboard focus";
    }
    QPoint WindowAt() { return x.geometry(MainWindow()).topLeft(); }
};

TEST_F(WindowTest, CtrlNCoversTheBoardAgain) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const Cell one = Game(1).cells(1).front();
    Grid pressed = Uniform("Cases");
    At(pressed, one) = "Mine1";
    PressCell(one);
    ASSERT_EQ(WaitForBoard(pressed), Canonical(pressed));

    input::Key("ctrl+n");
    const Grid seen = WaitForBoard(Uniform("Cases"));
    EXPECT_EQ(seen, Canonical(Uniform("Cases"))) << "after Ctrl+N:" << Show(seen);
}

// Each row's keys, then Ctrl+N, then a press on a cell that tells which game is on the board:
// the count of games started so far shows through the mine layout.
struct NewGameKeys {
    const char* keys;
    int newGames;
};

TEST_F(WindowTest, EnterStartsExactlyOneNewGameAndOnlyWithoutModifiers) {
    const NewGameKeys rows[] = {
        {"Return", 1},      {"KP_Enter", 1},   {"shift+Return", 0},
        {"ctrl+Return", 0}, {"alt+Return", 0}, {"Return", 1},
    };
    Start();
    ASSERT_FALSE(HasFatalFailure());

    int game = 1;
    for (const auto& [keys, newGames] : rows) {
        input::Key(keys);
        input::Key("ctrl+n");
        game += newGames + 1;
        const Cell probe = TellingCell(game);
        const int value = Game(game).value(probe);
        Grid expected = Uniform("Cases");
        At(expected, probe) = TileFor(value);

        PressCell(probe);
        const Grid seen = WaitForBoard(expected);
        EXPECT_EQ(seen, Canonical(expected))
            << keys << " then Ctrl+N should give game " << game << ", where " << Name(probe)
            << " is a " << value << "; seen:" << Show(seen);
    }
}

struct TitleBarStep {
    QSize outer;
    bool titled;
};

TEST_F(WindowTest, F3ShowsTheTitleBarAt249x337AndTakesItAwayAt243x315KeepingTheTopLeft) {
    const TitleBarStep steps[] = {{{249, 337}, true}, {{243, 315}, false}, {{249, 337}, true}};
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();
    const QPoint topLeft = x.outerGeometry(main).topLeft();

    for (const auto& [outer, titled] : steps) {
        input::Key("F3");
        const QRect expected(topLeft, outer);
        const auto framed = [&] {
            const auto extents = x.frameExtents(main);
            return extents && (titled ? (*extents)[2] > 0 : *extents == std::array<long, 4>{});
        };
        // The window manager moves a window whose frame changes; the program puts it back.
        WaitUntil([&] { return x.outerGeometry(main) == expected && framed(); });
        EXPECT_EQ(Name(x.outerGeometry(main)), Name(expected))
            << (titled ? "with" : "without") << " the title bar";
        EXPECT_TRUE(framed()) << (titled ? "no title bar" : "a frame left") << " after F3";
    }
}

TEST_F(WindowTest, F2Minimises) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();
    ASSERT_EQ(x.wmState(main), kNormalState);

    input::Key("F2");
    EXPECT_TRUE(WaitUntil([&] { return x.wmState(main) == kIconicState; }))
        << "WM_STATE " << x.wmState(main).value_or(0) << " after F2";
    EXPECT_FALSE(x.viewable(main));
}

// Places in the area under the menu bar; the board lies at (21, 73) of it.
struct DragSurface {
    const char* name;
    QPoint at;
    bool moves;
};

TEST_F(WindowTest, DraggingMovesTheWindowFromTheClockPanelsAndNavyButNeverFromBoardOrFaces) {
    // Every row that must not move the window comes before one that must, which checks the
    // position reached so far.
    const DragSurface surfaces[] = {
        {"the clock", {118, 25}, true},
        {"the board", {21 + 10, 73 + 10}, false},
        {"the clock's panel", {51, 25}, true},
        {"the face Jeu", {24, 25}, false},
        {"the frame around the board", {8, 150}, true},
        {"the board's own frame", {19, 150}, false},
        {"the face Jeu2", {217, 25}, false},
        {"the navy area", {46, 25}, true},
    };
    Start();
    ASSERT_FALSE(HasFatalFailure());

    QPoint expected = WindowAt();
    QPoint step(60, 40);
    for (const auto& [name, at, moves] : surfaces) {
        const QPoint from = InClientArea(at);
        const QPoint to = from + step;
        if (moves) {
            DragWithWindowManager(from, to);
            expected += step;
            WaitUntil([&] { return WindowAt() == expected; });
            EXPECT_EQ(Name(WindowAt()), Name(expected)) << "after a drag on " << name;
            BoardMovedBy(step);
            step = -step; // back and forth, clear of the screen's edges
        } else {
            input::Press(from);
            input::Move(to);
            input::Release(to);
        }
    }
}

TEST_F(WindowTest, MagnetLeavesTheWindowFollowingThePointerFromTheSecondDragUntilAClick) {
    // A 1 of the first game, and of the second, which Ctrl+N starts.
    const Cell first = Game(1).cells(1).front(), second = Game(2).cells(1).front();
    const QPoint clock(118, 25);
    Start();
    ASSERT_FALSE(HasFatalFailure());
    Grid board = Uniform("Cases");
    const auto reveal = [&](Cell c) {
        At(board, c) = "Mine1";
        PressCell(c);
        return WaitForBoard(board);
    };

    input::Key("F4");
    // The first drag of the run ends on the release: a click on the board afterwards is a
    // press on a cell, and the window stays where the drag left it.
    QPoint expected = WindowAt() + QPoint(60, 40);
    DragWithWindowManager(InClientArea(clock), InClientArea(clock) + QPoint(60, 40));
    ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
        << "the first drag left the window at " << Name(WindowAt());
    BoardMovedBy({60, 40});
    Grid seen = reveal(first);
    EXPECT_EQ(seen, Canonical(board)) << "a click after the first drag:" << Show(seen);
    EXPECT_EQ(Name(WindowAt()), Name(expected)) << "the window followed the first drag";

    // The second drag leaves the window on the pointer with no button held.
    expected += QPoint(-90, 30);
    DragWithWindowManager(InClientArea(clock), InClientArea(clock) + QPoint(-90, 30));
    ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
        << "the second drag left the window at " << Name(WindowAt());
    BoardMovedBy({-90, 30});
    // Ctrl+N comes after the drag's end in the program's queue: once the board is covered,
    // the program has handled that end.
    input::Key("ctrl+n");
    board = Uniform("Cases");
    ASSERT_EQ(WaitForBoard(board), Canonical(board));

    // The pointer moves as a hand moves it, in small steps, up and to the right, then back
    // down; the window follows each one.
    QPoint pointer = InClientArea(clock);
    const std::pair<QPoint, int> path[] = {{{10, -14}, 5}, {{-6, 18}, 5}};
    for (const auto& [step, count] : path)
        for (int i = 0; i < count; ++i) {
            pointer += step;
            expected += step;
            input::Move(pointer);
            ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
                << "the pointer moved by " << Name(step) << " to " << Name(pointer)
                << " with no button held; the window is at " << Name(WindowAt()) << ", not "
                << Name(expected);
            BoardMovedBy(step);
        }

    // A click lets it go: the next click on the board presses a cell again.
    input::Click(pointer);
    seen = reveal(second);
    EXPECT_EQ(seen, Canonical(board)) << "a click after the window was let go:" << Show(seen);
    EXPECT_EQ(Name(WindowAt()), Name(expected)) << "the window still followed the pointer";
}

} // namespace
} // namespace e2e
