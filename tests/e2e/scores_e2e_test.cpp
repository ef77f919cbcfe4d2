// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A game won through the real window, its line in the score file byte for byte, the Hall of
// Fame that follows, and "Effacer Scores" answered each way.

#include "e2e/harness/kestrimo_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// At this instant the second game, with one mine, has it at (7, 5), clear of the edges: one
// press on a 0 cell uncovers every other cell and wins before the clock's first tick.
const FrozenTime kFrozen{"2001-06-15 12:34:59"};
const std::string kHallOfFame = std::string(26, ' ') + "Kestrimo  Hall Of Fame";

// The French short date reads dd/mm/yyyy.
LaunchOptions InFrench() {
    LaunchOptions how;
    how.env = {{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}};
    return how;
}

// The menu bar's "Menu", top to bottom, without its separators.
constexpr std::size_t kMainMenuItems = 9;
constexpr std::size_t kEffacerScores = 7;

class ScoresTest : public KestrimoTest {
protected:
    std::string ScoreFile() const { return folder.path() + "/KestrimoInI.txt"; }
    std::string ScoreBytes() const {
        std::ifstream in(ScoreFile(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void WriteScores(const std::string& bytes) const {
        std::ofstream(ScoreFile(), std::ios::binary) << bytes;
    }
    void Closes(WindowId dialog, const std::string& how) {
        EXPECT_TRUE(WaitUntil([&] { return !x.viewable(dialog); })) << how << " left it open";
    }
};

TEST_F(ScoresTest, WinAppendsItsLineInWindows1252AndTheHallOfFameListsIt) {
    // An earlier win as the Windows program wrote it ("é" is 0xE9), then the line this win
    // must append: the Hall of Fame then shows two equal rows last.
    const std::string line = "RENEE\xA6LEFEBVRE-|15/06/2001| 00:00|1\r\n";
    const std::string before = "Ren\xE9"
                               "e|03/02/2001| 01:23|10\r\n" +
                               line;
    WriteScores(before);
    const Layout layout = Layout::ForGames(kFrozen.seed(), {10, 1});
    const Cell zero = layout.cells(0).front();
    ASSERT_EQ(layout.zeroArea(zero).size(), 99u);
    Grid won;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r)
            At(won, {c, r}) = layout.mine({c, r}) ? "Flags" : TileFor(layout.value({c, r}));

    Launch(kFrozen, InFrench());
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(MainWindow()); }));

    input::Key("ctrl+b");
    Answer("Personalisation", "1"); // replaces the selected "10"
    PressCell(zero);

    Dialog("Vous avez gagn\u00e9 !!!");
    // Cut to 15 characters, upper-cased; the bar must not shift the columns.
    input::Type("renee|lefebvre-martin");
    input::Key("Return");

    const WindowId hall = Dialog(kHallOfFame);
    EXPECT_EQ(ScoreBytes(), before + line);

    // The grid: the client area lies 7 pixels in, the grid at (2, 40) of the panel at (0, 41).
    const QRect grid = QRect(9, 88, 304, 307).translated(x.geometry(hall).topLeft());
    std::vector<QRect> rows;
    WaitUntil([&] { return (rows = TextRows(x.grab(grid))).size() == 3; });
    ASSERT_EQ(rows.size(), 3u) << "rows of text in the Hall of Fame";
    const QImage last = x.grab(rows[2].translated(grid.topLeft()));
    EXPECT_EQ(last, x.grab(rows[1].translated(grid.topLeft())))
        << "the new row does not show the line it repeats";

    input::Key("Return");
    Closes(hall, "Return");
    const Grid seen = WaitForBoard(won);
    EXPECT_EQ(seen, Canonical(won)) << "the won board:" << Show(seen);
}

struct ClearAnswer {
    const char* keys;
    bool clears;
};

TEST_F(ScoresTest, EffacerScoresEmptiesTheFileOnlyWhenAnsweredOui) {
    const ClearAnswer answers[] = {{"Escape", false}, {"alt+n", false}, {"alt+o", true}};
    const std::string lines = "BOSS|14/12/2024| 01:23|10\r\nZOE|15/12/2024| 00:42|12\r\n";
    WriteScores(lines);
    Launch();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());

    std::string expected = lines;
    const char* previous = "start-up";
    for (const auto& [keys, clears] : answers) {
        const std::vector<QRect> items = MenuRows(OpenMainMenu(), kMainMenuItems);
        input::Click(items[kEffacerScores].center());
        const WindowId warning = Dialog("Avertissement");
        // A new warning means the answer before it has been handled.
        EXPECT_EQ(ScoreBytes(), expected) << "after " << previous;

        input::Key(keys);
        Closes(warning, keys);
        if (clears)
            expected.clear();
        previous = keys;
    }
    WaitUntil([&] { return ScoreBytes() == expected; });
    EXPECT_EQ(ScoreBytes(), expected) << "after " << previous;
    EXPECT_TRUE(std::filesystem::is_regular_file(ScoreFile()));
}

} // namespace
} // namespace e2e
