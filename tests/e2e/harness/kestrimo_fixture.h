// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "process.h"
#include "sound.h"
#include "xsession.h"

#include "game/outputs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

inline const std::string kMainTitle = "Kestrimo  OrvanelSoft   ";
inline const std::string kErrorBoxTitle = "Kestrimo";

struct Cell {
    int column = 0;
    int row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// An instant that libfaketime freezes the program's clock at, and so the seed of its mine
// layout: the milliseconds since midnight UTC.
struct FrozenTime {
    std::string utc; // "YYYY-MM-DD hh:mm:ss"
    std::uint32_t seed() const;
};

// The mines and counts that the game core lays out for a seed, with the rules' answers the
// tests need, worked out here from the values alone.
class Layout {
public:
    static Layout ForSeed(std::uint32_t seed, int mines = 10);
    // The last of several games started one after another from the seed, with these counts.
    static Layout ForGames(std::uint32_t seed, const std::vector<int>& mineCounts);

    int value(Cell c) const { return m_value[static_cast<std::size_t>(c.column * 10 + c.row)]; }
    bool mine(Cell c) const { return value(c) == 9; }
    std::vector<Cell> cells(int value) const;
    // What a left press on a 0 cell uncovers: its connected area of 0 cells (neighbours in
    // eight directions) and every cell next to that area.
    std::vector<Cell> zeroArea(Cell start) const;

private:
    std::array<int, 100> m_value{};
};

// What the board shows: one tile name per cell ("Mine0".."Mine8", "Cases", "Bombs",
// "Flags", or "?" for anything else), column * 10 + row.
using Grid = std::array<std::string, 100>;
std::string TileFor(int value); // the tile of an uncovered cell: "Mine<n>" or "Bombs"
Grid Uniform(const std::string& tile);
inline std::string& At(Grid& g, Cell c) {
    return g[static_cast<std::size_t>(c.column * 10 + c.row)];
}
std::string Show(const Grid& grid); // ten lines, rows top to bottom

// Each pixel of the image as a scale x scale block: what Qt's scaling must show of a tile.
QImage Enlarged(const QImage& image, int scale);

// A private copy of the program folder (the executable and its skin folders) in a fresh
// temporary folder, so that the score file and the skins belong to one test.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string path() const { return m_program; } // canonical, no trailing slash
    std::string executable() const;
    std::string work() const { return m_work; } // logs and recordings, outside the program

private:
    std::string m_root, m_program, m_work;
};

// How to start the program, beyond the program folder's executable in the test's environment.
struct LaunchOptions {
    std::string executable;                 // empty: the program folder's
    std::vector<std::string> wrapper;       // a command that runs it (setpriv ...)
    std::map<std::string, std::string> env; // added to its environment
    std::vector<std::string> unset;         // taken out of its environment
    int scale = 1;                          // QT_SCALE_FACTOR: each board pixel is this big
};

// One test: a fresh program folder, the program started in it, its main window and board
// found on the screen, pressed with the real pointer.
class KestrimoTest : public testing::Test {
protected:
    void TearDown() override;

    // Starts the program; with a frozen time, under libfaketime. The skin's tiles are read
    // anew at each launch.
    void Launch(const std::optional<FrozenTime>& frozen = std::nullopt,
                const LaunchOptions& how = {});
    Process& app() { return *m_app; }
    std::string appLog() const;

    // Waits for the main window to be managed and viewable.
    WindowId MainWindow();
    // Waits until the board shows Cases on all 100 cells, and remembers where it is.
    // Fails the test if it never does.
    void FindCoveredBoard();
    // The same anywhere on the screen, for a window that X does not know (a Wayland client's).
    void FindCoveredBoardOnScreen();
    // Where the board shows Cases on all 100 cells inside the area of the screen, at one look.
    std::optional<QRect> CoveredBoardIn(const QRect& area);
    QRect board() const { return m_board; }
    // The board's place inside the main window.
    QPoint boardInWindow();

    Grid ReadBoard();
    // Waits until the board shows `expected`; returns what it showed last.
    Grid WaitForBoard(const Grid& expected, Millis timeout = 5000ms);
    QPoint CellPoint(Cell c, QPoint inCell = {10, 10}) const;
    void PressCell(Cell c, int button = 1, QPoint inCell = {10, 10});

    // Waits until every event sent before this call has been handled and painted: presses a
    // face button (the main window's own paint shows it) and lets it go off the button, so
    // that nothing is clicked.
    void SettleWithFacePress();

    const QImage& Tile(const std::string& name);
    // A name with the same pixels as `name` that ReadBoard would report.
    std::string Canonical(const std::string& name);
    Grid Canonical(Grid grid);

    XSession x;
    ProgramFolder folder;

    // The window moved by `delta`, and the board with it.
    void BoardMovedBy(QPoint delta) { m_board.translate(delta); }
    // A point of the area under the menu bar (the clock, the faces, the board's frame), given
    // in that area's own coordinates, in root coordinates.
    QPoint InClientArea(QPoint p) const;
    // Drags the main window with the left button: waits for the window manager's move to take
    // the pointer before moving it to its end, and for the move to end after the release.
    struct DragSteps {
        std::function<void()> afterPress;    // right after the press, before any motion
        std::function<void()> beforeRelease; // once the window has followed to the end
    };
    void DragWithWindowManager(QPoint from, QPoint to, const DragSteps& steps = {});
    // The menu bar's "Menu" pressed with the pointer; returns the menu it opens.
    WindowId OpenMainMenu();
    // Waits for a menu of the program to be open on the screen.
    WindowId WaitForMenu();
    // The items of an open menu, top to bottom: the bands of its rows that hold text (one per
    // item; separators hold none), in root coordinates.
    std::vector<QRect> MenuRows(WindowId menu, std::size_t expected);
    // The text of a message box, as a triple click on it selects it.
    std::string MessageText(WindowId box, const std::string& expected);
    // A dialog of the program with this title, once it holds the keyboard.
    WindowId Dialog(const std::string& title);
    // Types `reply` into that dialog and presses Return; returns once it has closed. A press
    // sent sooner, while the program is slow to take the Return, would land on the dialog,
    // which is centred over the board.
    void Answer(const std::string& title, const std::string& reply);
    // Whether the board shows this tile on all 100 cells.
    bool BoardAll(const QImage& tile);

private:
    void Stop();
    bool Matches(const QImage& screen, QPoint at, const QImage& tile) const;

    std::unique_ptr<Process> m_app;
    bool m_frozen = false;
    std::optional<WindowId> m_main;
    QRect m_board;
    std::map<std::string, QImage> m_tiles;
    int m_scale = 1;
};

// The bands of rows holding dark (text) pixels, full width, top to bottom.
std::vector<QRect> TextRows(const QImage& image);
// How many dark pixels the area holds: bold text holds more than regular text.
int DarkPixels(const QImage& image, const QRect& area);

// The tiles' names, in their slots' order.
inline const std::vector<std::string> kTileNames = [] {
    std::vector<std::string> names;
    for (int i = 0; i < game::kTileCount; ++i)
        names.emplace_back(game::TileName(static_cast<game::Tile>(i)));
    return names;
}();

} // namespace e2e
