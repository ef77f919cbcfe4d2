// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's commands from the keyboard, its title bar, minimising and dragging, under
// the window manager scripts/e2e-env runs: what X reports once the window manager has settled.

#include "e2e/harness/kestrimo_fixture.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// What sway does not do, whoever asks: the tests that need it are skipped there.
const char* const kSwayFrames = "sway sets no _NET_FRAME_EXTENTS around its title bar and keeps "
                                "no floating window above another";
const char* const kSwayMinimise = "sway has no minimise";
const char* const kSwayMoves =
    "sway puts a floating X11 window that moves itself back where it was";
bool Sway() {
    return WaylandCompositor() == "sway";
}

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

// As _NET_FRAME_EXTENTS gives them: left, right, top, bottom.
std::string Name(const QMargins& m) {
    return std::to_string(m.left()) + ", " + std::to_string(m.right()) + ", " +
           std::to_string(m.top()) + ", " + std::to_string(m.bottom());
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
    void Start(const LaunchOptions& how = {}) {
        Launch(kFrozen, how);
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }))
            << "the main window never got the keyboard focus";
        // A nested GNOME Shell gives Xwayland the keyboard a moment after the X focus: a key
        // sent at once was lost in half the runs. A player's first click on the game (a tap on
        // the navy area moves nothing) comes after that in the compositor's order.
        if (!WaylandCompositor().empty())
            input::Click(InClientArea({46, 25}));
    }
    QPoint WindowAt() { return x.geometry(MainWindow()).topLeft(); }

    // The frame the window manager has put around the window: none where it has put the
    // window in no frame window (metacity and mutter then leave the property as it was; KWin
    // takes it away).
    QMargins Frame(WindowId w) {
        const auto extents = x.frameExtents(w);
        if (!extents || !x.hasFrameWindow(w))
            return {};
        const auto& [left, right, top, bottom] = *extents;
        return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom)};
    }
    // With the title bar or without, the window itself is the same: the frame goes around it,
    // and its outer corner is `corner`.
    bool FramedAt(WindowId w, QPoint corner, bool titled) {
        const QMargins frame = Frame(w);
        return (frame.top() > 0) == titled &&
               x.geometry(w) == QRect(corner + QPoint(frame.left(), frame.top()), kClient) &&
               x.outerGeometry(w) == QRect(corner, kClient.grownBy(frame));
    }
    bool Above(WindowId w) {
        const auto state = x.netWmState(w);
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
    }
    static constexpr QSize kClient{243, 315};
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

TEST_F(WindowTest, F3PutsTheTitleBarAroundTheUnchangedWindowAndKeepsItsOuterCorner) {
    if (Sway())
        GTEST_SKIP() << kSwayFrames;
    // Twelve presses in a row: a window manager that keeps some state across the switches
    // shows it only after a few.
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();
    const QPoint corner = x.outerGeometry(main).topLeft();
    // The pointer off the window: what it hovers would show in the pictures.
    input::Move(corner + QPoint(kClient.width() + 100, kClient.height() + 100));
    ASSERT_TRUE(WaitUntil([&] { return FramedAt(main, corner, false); }));
    const QImage before = x.grab(x.geometry(main));

    for (int press = 1; press <= 12; ++press) {
        const bool titled = press % 2 == 1;
        input::Key("F3");
        // The window manager moves a window whose frame changes; the program puts it back.
        WaitUntil([&] {
            return FramedAt(main, corner, titled) && Above(main) && x.hasFocus(main) &&
                   x.grab(x.geometry(main)) == before;
        });
        const std::string when = "after F3 number " + std::to_string(press);
        const QMargins frame = Frame(main);
        EXPECT_EQ(frame.top() > 0, titled)
            << (titled ? "no title bar " : "a frame left ") << when << ": " << Name(frame);
        EXPECT_EQ(Name(x.geometry(main)),
                  Name(QRect(corner + QPoint(frame.left(), frame.top()), kClient)))
            << "the window itself " << when << ", in a frame of " << Name(frame);
        EXPECT_EQ(Name(x.outerGeometry(main)), Name(QRect(corner, kClient.grownBy(frame))))
            << "the outer rectangle " << when << ", a frame of " << Name(frame);
        EXPECT_TRUE(x.grab(x.geometry(main)) == before) << "the window's picture changed " << when;
        EXPECT_TRUE(Above(main)) << "not above the other windows " << when;
        // The next F3 must reach the window.
        ASSERT_TRUE(x.hasFocus(main)) << "no keyboard focus " << when;
    }
}

// Its title bar makes the window no ordinary one: neither resized nor maximised, by any means.
TEST_F(WindowTest, TheTitledWindowKeepsItsSizeAndCannotBeMaximised) {
    if (Sway())
        GTEST_SKIP() << kSwayFrames;
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const WindowId main = MainWindow();
    const QPoint topLeft = x.outerGeometry(main).topLeft();
    const QPoint client = WindowAt();
    input::Key("F3");
    ASSERT_TRUE(WaitUntil([&] { return FramedAt(main, topLeft, true); }))
        << "the title bar never came: " << Name(x.outerGeometry(main)) << ", a frame of "
        << Name(Frame(main));
    const QRect titled = x.outerGeometry(main);

    for (const std::string action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                     "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        const auto allowed = x.allowedActions(main);
        EXPECT_EQ(std::find(allowed.begin(), allowed.end(), action), allowed.end())
            << action << " is allowed";
    }

    // A double click on the title bar, then a press on the board: once the board shows the
    // press, the window manager has had the double click.
    const int titleHeight = static_cast<int>((*x.frameExtents(main))[2]);
    input::Click(topLeft + QPoint(124, titleHeight / 2), 1, 2);
    BoardMovedBy(WindowAt() - client); // below the title bar
    const Cell one = Game(1).cells(1).front();
    Grid board = Uniform("Cases");
    At(board, one) = "Mine1";
    PressCell(one);
    const Grid seen = WaitForBoard(board);
    EXPECT_EQ(seen, Canonical(board)) << "a press after the double click:" << Show(seen);
    EXPECT_EQ(Name(x.outerGeometry(main)), Name(titled)) << "after a double click on the title";
    const auto state = x.netWmState(main);
    EXPECT_EQ(std::count_if(state.begin(), state.end(),
                            [](const std::string& s) { return s.find("MAXIMIZED") != s.npos; }),
              0);
}

TEST_F(WindowTest, F2Minimises) {
    if (Sway())
        GTEST_SKIP() << kSwayMinimise;
    // With the title bar the window has no minimise button, and mutter refuses to minimise
    // a window without one unless the program offers it.
    for (const bool titled : {false, true}) {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        const WindowId main = MainWindow();
        ASSERT_EQ(x.wmState(main), kNormalState);
        const std::string when = titled ? "with the title bar" : "without the title bar";
        if (titled) {
            const QPoint corner = x.outerGeometry(main).topLeft();
            input::Key("F3");
            ASSERT_TRUE(WaitUntil([&] { return FramedAt(main, corner, true) && x.hasFocus(main); }))
                << "no title bar after F3";
        }

        input::Key("F2");
        // Unmapped, or, where a compositing manager keeps the window mapped (mutter), hidden:
        // it draws nothing of it.
        const auto hidden = [&] {
            const auto state = x.netWmState(main);
            return !x.viewable(main) ||
                   std::find(state.begin(), state.end(), "_NET_WM_STATE_HIDDEN") != state.end();
        };
        EXPECT_TRUE(WaitUntil([&] { return x.wmState(main) == kIconicState && hidden(); }));
        EXPECT_EQ(x.wmState(main), kIconicState) << "after F2 " << when;
        EXPECT_TRUE(hidden()) << "still shown after F2 " << when;
    }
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
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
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

// Presses that end before the pointer moves, and drags with another button: the window stays
// where the release left it, and a later pointer move with no button held leaves it there.
struct PressThatEnds {
    const char* name;
    QPoint at;   // in the area under the menu bar
    QPoint drag; // how far the pointer moves with the button held
    int button;
    int repeat;
};

TEST_F(WindowTest, TapsAndOtherButtonsDragsEndWithTheirRelease) {
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
    const PressThatEnds rows[] = {
        {"a tap on the navy area", {46, 25}, {0, 0}, 1, 1},
        {"a tap on the clock", {118, 25}, {0, 0}, 1, 1},
        {"a tap on the frame around the board", {8, 150}, {0, 0}, 1, 1},
        {"a right-button drag on the navy area", {46, 25}, {40, 30}, 3, 1},
        {"a middle-button drag on the clock", {118, 25}, {-40, 30}, 2, 1},
    };
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Cell> ones = Game(1).cells(1);
    ASSERT_GE(ones.size(), std::size(rows));
    Grid board = Uniform("Cases");
    QPoint expected = WindowAt();

    std::size_t n = 0;
    for (const auto& [name, at, drag, button, repeat] : rows) {
        const QPoint from = InClientArea(at);
        if (drag.isNull()) {
            input::Click(from, button, repeat);
        } else {
            input::Press(from, button);
            input::Move(from + drag);
            input::Release(from + drag, button);
            expected += drag;
            ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
                << name << " left the window at " << Name(WindowAt()) << ", not " << Name(expected);
            BoardMovedBy(drag);
        }
        input::Move(from + QPoint(70, 50));
        // A press on the board after it: a window still on the pointer would move instead.
        const Cell cell = ones[n++];
        At(board, cell) = "Mine1";
        PressCell(cell);
        const Grid seen = WaitForBoard(board);
        EXPECT_EQ(seen, Canonical(board)) << "a press on the board after " << name << Show(seen);
        EXPECT_EQ(Name(WindowAt()), Name(expected)) << "the window moved after " << name;
        if (HasFailure())
            return;
    }
}

// Drags whose release comes right behind one large motion: before the window manager's move
// can begin, or once it holds the pointer but before it has seen any motion.
struct Flick {
    const char* name;
    QPoint motion;
    bool releaseOnceTheMoveHolds;
};

TEST_F(WindowTest, AFlickMovesTheWindowByTheWholeMotionWithOrWithoutTheMagnet) {
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
    const Flick flicks[] = {
        {"a flick", {200, 0}, false},
        {"a release the window manager's move sees no motion before", {-200, 60}, true},
    };
    const QPoint clock(118, 25);
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Cell> ones = Game(1).cells(1);
    ASSERT_GE(ones.size(), 2 * std::size(flicks));
    Grid board = Uniform("Cases");
    QPoint expected = WindowAt();

    // A nested compositor reads the press, the motion and the release from its window in one
    // batch, and hands Xwayland the motion without the press: the program sees the pointer come
    // and go, no button. Only the row whose release waits for the move can run there.
    const bool flicksReachUs = WaylandCompositor().empty();
    std::size_t n = 0, magnetDrags = 0;
    for (const bool magnet : {false, true}) {
        if (magnet)
            input::Key("F4");
        for (const auto& [name, motion, waitForTheMove] : flicks) {
            if (!waitForTheMove && !flicksReachUs)
                continue;
            const std::string what = std::string(name) + (magnet ? " with the magnet" : "");
            const QPoint from = InClientArea(clock), to = from + motion;
            if (waitForTheMove) {
                // The window manager's move shows a cursor of its own: neither the bare
                // desktop's, where the pointer ends, nor the program's, which the press holds.
                input::Move(to);
                const unsigned long desktop = x.cursorSerial();
                input::Move(from);
                WaitUntil([&] { return x.cursorSerial() != desktop; });
                const unsigned long program = x.cursorSerial();
                input::Press(from);
                input::Move(to);
                WaitUntil([&] {
                    const unsigned long shown = x.cursorSerial();
                    return shown != desktop && shown != program;
                });
                input::Release(to);
            } else {
                input::Flick(from, to);
            }
            expected += motion;
            ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
                << what << " left the window at " << Name(WindowAt()) << ", not " << Name(expected);
            BoardMovedBy(motion);

            // The magnet's second drag leaves the window on the pointer until a click.
            const QPoint aside = to + QPoint(10, -12);
            input::Move(aside);
            if (magnet && ++magnetDrags % 2 == 0) {
                expected += aside - to;
                ASSERT_TRUE(WaitUntil([&] { return WindowAt() == expected; }))
                    << "after " << what << " the window does not follow the pointer";
                BoardMovedBy(aside - to);
                input::Click(aside);
            }
            // A press on the board after it: a window still on the pointer would move instead.
            const Cell cell = ones[n++];
            At(board, cell) = "Mine1";
            PressCell(cell);
            const Grid seen = WaitForBoard(board);
            EXPECT_EQ(seen, Canonical(board))
                << "a press on the board after " << what << Show(seen);
            EXPECT_EQ(Name(WindowAt()), Name(expected)) << "the window moved after " << what;
            if (HasFailure())
                return;
        }
    }
}

// The window manager's move takes the release, and the program learns of it only when it next
// asks the server for the button. Stopped from before the release until the next press is
// down, with no motion between them, it finds the button held: that press begins the player's
// next drag, not part of the last one.
TEST_F(WindowTest, ADragRightAfterAnotherMovesTheWindowAgain) {
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const int pid = app().pid();
    struct Resume {
        int pid = 0;
        ~Resume() {
            if (pid > 0)
                ::kill(pid, SIGCONT);
        }
    } resume;
    const QPoint first = InClientArea({118, 25}), second = first + QPoint(-120, 40);
    const QPoint start = WindowAt();
    DragSteps stop, resumeAtPress;
    stop.beforeRelease = [&] {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        resume.pid = pid;
    };
    resumeAtPress.afterPress = [&] {
        ::kill(pid, SIGCONT);
        resume.pid = 0;
    };
    DragWithWindowManager(first, second, stop);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Name(WindowAt()), Name(start + (second - first)));

    const QPoint third = second + QPoint(90, 30);
    try {
        DragWithWindowManager(second, third, resumeAtPress);
    } catch (const std::exception& e) {
        FAIL() << "the drag right after another: " << e.what();
    }
    EXPECT_EQ(Name(WindowAt()), Name(start + (third - first)));
}

TEST_F(WindowTest, AQuickDoubleClickOnTheClockOpensTheFontDialog) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const QPoint before = WindowAt();
    input::Click(InClientArea({118, 25}), 1, 2);
    EXPECT_TRUE(x.waitForWindow(app().pid(), "Choisir une police").has_value())
        << "no font dialog after a double click on the clock";
    EXPECT_EQ(Name(WindowAt()), Name(before));
}

// The colour chosen from the keyboard in the clock's font dialog is the colour of the clock's
// digits on the screen, Enter taken on the colour list itself: with the session's platform
// theme, and with GNOME's, where Qt's list opened its pop-up at Enter.
class FontDialogTest : public WindowTest, public testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Themes, FontDialogTest, testing::Values("", "gnome"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "session");
                         });

TEST_P(FontDialogTest, TheClockTakesTheColourChosenInItsFontDialog) {
    LaunchOptions how;
    if (*GetParam())
        how.env["QT_QPA_PLATFORMTHEME"] = GetParam();
    Start(how);
    ASSERT_FALSE(HasFatalFailure());
    // Pixels of pure red: red text keeps some where its strokes cover them whole, the maroon
    // clock has none.
    const QRect clock(InClientArea({50, 4}), QSize(137, 42));
    const auto redPixels = [&] {
        const QImage shot = x.grab(clock);
        int red = 0;
        for (int py = 0; py < shot.height(); ++py)
            for (int px = 0; px < shot.width(); ++px) {
                const QColor c = shot.pixelColor(px, py);
                red += c.red() >= 224 && c.green() <= 48 && c.blue() <= 48;
            }
        return red;
    };
    ASSERT_EQ(redPixels(), 0) << "the clock is red before any choice";

    input::Click(InClientArea({118, 25}), 1, 2);
    const WindowId dialog = Dialog("Choisir une police");
    input::Key("alt+c"); // "&Couleur"
    input::Key("r");     // the first colour that starts with R: Rouge
    input::Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !x.viewable(dialog); })) << "the font dialog stays open";
    int red = 0;
    const auto shown = [&] { return (red = redPixels()) >= 10; };
    EXPECT_TRUE(WaitUntil(shown)) << "the clock shows " << red << " red pixels";
}

TEST_F(WindowTest, EscDuringTheMagnetsFollowPutsTheWindowBackAndTheProgramGoesOn) {
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
    const QPoint clock(118, 25);
    Start();
    ASSERT_FALSE(HasFatalFailure());
    input::Key("F4");
    // The second drag of the run leaves the window on the pointer.
    QPoint start = WindowAt();
    for (const QPoint step : {QPoint(60, 40), QPoint(-90, 30)}) {
        DragWithWindowManager(InClientArea(clock), InClientArea(clock) + step);
        start += step;
        ASSERT_TRUE(WaitUntil([&] { return WindowAt() == start; }))
            << "the drag left the window at " << Name(WindowAt());
        BoardMovedBy(step);
    }
    input::Key("ctrl+n");
    Grid board = Uniform("Cases");
    ASSERT_EQ(WaitForBoard(board), Canonical(board));

    QPoint pointer = InClientArea(clock);
    for (int i = 0; i < 4; ++i) {
        pointer += QPoint(12, -9);
        input::Move(pointer);
        ASSERT_TRUE(WaitUntil([&] {
            return WindowAt() == start + (pointer - InClientArea(clock));
        })) << "the window did not follow the pointer; it is at "
            << Name(WindowAt());
    }

    input::Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return WindowAt() == start; }))
        << "after Esc the window is at " << Name(WindowAt()) << ", not " << Name(start);
    // Let go, and still running: a press on the board uncovers a cell again.
    input::Move(pointer + QPoint(20, 20));
    const Cell one = Game(2).cells(1).front();
    At(board, one) = "Mine1";
    PressCell(one);
    const Grid seen = WaitForBoard(board);
    EXPECT_EQ(seen, Canonical(board)) << "a press on the board after Esc:" << Show(seen);
    EXPECT_TRUE(app().running()) << "Esc during the follow ended the program";
    EXPECT_EQ(Name(WindowAt()), Name(start));
}

// Under XWayland the compositor learns nothing of an X keyboard grab: KWin dropped the game's
// activation as the follow's grab ended, and the keys went to the window below, or to none.
// Ended by a click where it is, or by Esc where it began, the follow leaves the game active and
// with the keyboard.
struct FollowEnd {
    const char* name;
    bool escape;
};

TEST_F(WindowTest, AfterTheMagnetsFollowTheKeysGoToTheGameNotToTheWindowBelow) {
    if (WaylandCompositor().empty())
        GTEST_SKIP() << "on X11 the follow holds the keyboard with a grab of its own";
    if (Sway())
        GTEST_SKIP() << kSwayMoves;
    const FollowEnd ends[] = {{"a click", false}, {"Esc", true}};
    const QPoint clock(118, 25);
    for (const auto& [name, escape] : ends) {
        const std::string what = std::string("after the follow ended by ") + name;
        // An X window under the game, which logs each key it gets (line-buffered: read while
        // it runs).
        const std::string log = folder.work() + "/below.log";
        const QSize screen = x.screenSize();
        const std::string geometry = "700x600+" + std::to_string(screen.width() / 2 - 350) + "+" +
                                     std::to_string(screen.height() / 2 - 300);
        Process below({.argv = {"stdbuf", "-oL", "xev", "-event", "keyboard", "-name",
                                "kestrimo-below", "-geometry", geometry},
                       .env = {},
                       .output = folder.work() + "/below.err",
                       .stdoutFile = log});
        ASSERT_TRUE(WaitUntil([&] { return x.findAnyWindow("kestrimo-below").has_value(); }))
            << "the window below never showed";
        Start();
        ASSERT_FALSE(HasFatalFailure());
        const WindowId main = MainWindow();
        // The player's click on the game (a tap on the navy area moves nothing).
        input::Click(InClientArea({46, 25}));
        input::Key("F4");
        // The second drag of the run leaves the window on the pointer.
        QPoint start = WindowAt();
        for (const QPoint step : {QPoint(60, 40), QPoint(-90, 30)}) {
            DragWithWindowManager(InClientArea(clock), InClientArea(clock) + step);
            start += step;
            ASSERT_TRUE(WaitUntil([&] { return WindowAt() == start; }))
                << "the drag left the window at " << Name(WindowAt());
            BoardMovedBy(step);
        }
        QPoint pointer = InClientArea(clock);
        for (int i = 0; i < 4; ++i) {
            pointer += QPoint(12, -9);
            input::Move(pointer);
            ASSERT_TRUE(WaitUntil([&] {
                return WindowAt() == start + (pointer - InClientArea(clock));
            })) << "the window did not follow the pointer; it is at "
                << Name(WindowAt());
        }
        const QPoint followed = WindowAt();
        if (escape)
            input::Key("Escape");
        else
            input::Click(pointer);
        const QPoint end = escape ? start : followed;
        EXPECT_TRUE(WaitUntil([&] { return WindowAt() == end; }))
            << what << " the window is at " << Name(WindowAt()) << ", not " << Name(end);
        input::Move(pointer + QPoint(40, 40));

        EXPECT_TRUE(WaitUntil([&] { return x.activeWindow() == main; }))
            << what << " the active window is "
            << (x.activeWindow() ? std::to_string(*x.activeWindow()) : "none")
            << ", not the game's " << main;
        const QPoint corner = x.outerGeometry(main).topLeft();
        input::Key("F3");
        EXPECT_TRUE(WaitUntil([&] { return FramedAt(main, corner, true); }))
            << "F3 " << what << " gave the window no title bar: a frame of " << Name(Frame(main));
        std::ifstream in(log);
        std::stringstream keys;
        keys << in.rdbuf();
        EXPECT_EQ(keys.str().find("KeyPress"), std::string::npos)
            << "the window below got keys " << what << ":\n"
            << keys.str();
        if (HasFailure())
            return;
    }
}

// A Wayland client can neither place its window nor hold the pointer: the compositor moves it
// from the drag's threshold on, and ends the move with the release. X knows nothing of the
// window: its board is found on the screen.
TEST_F(WindowTest, AsAWaylandClientADragOfTheClockMovesTheWindowAndATapDoesNot) {
    const std::string compositor = WaylandCompositor();
    if (compositor != "plasma" && compositor != "gnome")
        GTEST_SKIP() << "the program as a Wayland client, in a nested KWin or GNOME Shell";
    LaunchOptions how;
    how.env["QT_QPA_PLATFORM"] = "wayland";
    Launch(kFrozen, how);
    FindCoveredBoardOnScreen();
    ASSERT_FALSE(HasFatalFailure());
    const QRect screen(QPoint(), x.screenSize());
    const QRect before = board();

    // The compositor's move starts at the motion that crosses the threshold and follows the
    // pointer from there: the window may stay up to one step behind.
    const QPoint step(30, 20);
    constexpr int steps = 5;
    const QPoint from = InClientArea({118, 25}), to = from + step * steps;
    input::Press(from);
    for (int i = 1; i <= steps; ++i)
        input::Move(from + step * i);
    input::Release(to);
    input::Move(to + QPoint(0, 300));
    QPoint moved;
    const auto arrived = [&] {
        const auto found = CoveredBoardIn(screen);
        if (!found)
            return false;
        moved = found->topLeft() - before.topLeft();
        const QPoint behind = to - from - moved;
        return behind.x() >= 0 && behind.x() <= step.x() && behind.y() >= 0 &&
               behind.y() <= step.y();
    };
    ASSERT_TRUE(WaitUntil(arrived))
        << "a drag by " << Name(to - from) << " moved the window by " << Name(moved);
    BoardMovedBy(moved);

    // Then a tap on the clock. A press on the board after each shows there: a window the
    // compositor still moved would go with the pointer to the cell.
    const std::vector<Cell> ones = Game(1).cells(1);
    Grid board = Uniform("Cases");
    for (const std::string after : {"the drag", "a tap on the clock"}) {
        if (after != "the drag")
            input::Click(InClientArea({118, 25}));
        const Cell cell = ones[after == "the drag" ? 0 : 1];
        At(board, cell) = "Mine1";
        PressCell(cell);
        input::Move(to + QPoint(0, 300));
        const Grid seen = WaitForBoard(board);
        EXPECT_EQ(seen, Canonical(board)) << "a press on the board after " << after << Show(seen);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace e2e
