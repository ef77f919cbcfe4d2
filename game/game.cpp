// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "game.h"

#include "framework/strtoint.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kCellCount = BOARD_SIZE * BOARD_SIZE;

// Appending, not "0" + text: GCC 12 at -O3 takes the latter for an overlapping copy.
void AppendTwoDigits(std::string& text, std::int32_t n) {
    // Pads to at least two digits: 5 gives "05", while 100 keeps all three.
    if (n < 10)
        text += '0';
    text += std::to_string(n);
}

} // namespace

std::string Game::clockText(std::int32_t minutes, std::int32_t seconds) {
    std::string text = " ";
    AppendTwoDigits(text, minutes);
    text += ':';
    AppendTwoDigits(text, seconds);
    return text;
}

void Game::Init_Compteur() {
    ClockSeconds = 0;
    ClockMinutes = 0;
    m_out.setClockText(" 00:00");
    m_out.setTimerEnabled(false);
}

void Game::T1Timer() {
    m_out.playSkinSound(Sound::Tic);
    if (++ClockSeconds == 60) {
        ClockSeconds = 0;
        ++ClockMinutes;
    }
    m_out.setClockText(clockText(ClockMinutes, ClockSeconds));
}

void Game::LoadGame(std::int32_t count) {
    // Any press still running on the previous board now counts as overtaken and leaves the new one
    // alone.
    ++m_generation;
    m_out.setBoardEnabled(true);
    board.ClearBoard();
    Init_Compteur();

    // No caller passes more than 100; more could never be placed.
    const std::int32_t mines = std::min(count, kCellCount);
    // A draw that lands on a mine is not counted and is drawn again, so the mines are all
    // distinct. This ends only because the count is capped at the number of cells; zero or less
    // places none.
    for (std::int32_t placed = 0; placed < mines;) {
        const int column = static_cast<int>(random.RandomBelow(BOARD_SIZE));
        const int row = static_cast<int>(random.RandomBelow(BOARD_SIZE));
        if (board.value(column, row) != CELL_MINE) {
            board.value(column, row) = CELL_MINE;
            ++placed;
        }
    }

    for (int column = 0; column < BOARD_SIZE; ++column)
        for (int row = 0; row < BOARD_SIZE; ++row) {
            // Counting needs every mine in place. Counts are at most 8, so one already written is
            // never taken for a mine by the cells after it.
            if (board.value(column, row) != CELL_MINE)
                board.CountNeighbours(column, row);
            m_out.drawTile(Tile::Cases, column, row);
        }
}

int Game::CountUncovered() const {
    return static_cast<int>(std::count(board.Covered.begin(), board.Covered.end(), 0));
}

void Game::Image1MouseDown(MouseButton button, int column, int row) {
    // A press on a new board, made inside a nested loop of this one, must not hand this press
    // its generation when it returns.
    struct PressScope {
        std::uint64_t& current;
        std::uint64_t saved;
        // Suppose a press of generation 5 wins, which makes it 6, and winEntry starts a game, 7. A
        // press there stores 7; putting 5 back on its return keeps the outer press overtaken. This
        // also runs when winTest throws.
        ~PressScope() { current = saved; }
    } scope{m_pressGeneration, m_pressGeneration};
    m_pressGeneration = m_generation;
    // Must be asked before the timer is enabled below: only a press that finds the clock stopped
    // ticks.
    if (!m_out.timerEnabled())
        m_out.playSkinSound(Sound::Tic);
    m_out.setFaceCaption(Face::Jeu, "J");
    m_out.setFaceCaption(Face::Jeu2, "J");
    m_out.setTimerEnabled(true);

    switch (button) {
    case MouseButton::Left: {
        if (board.covered(column, row) == 0 || board.marked(column, row) == 1)
            return;
        const std::uint8_t v = board.value(column, row);
        if (v == 0) {
            // The fill's square includes the pressed cell itself, so it draws and uncovers it;
            // hence no tile is drawn for a zero below.
            RaiseMine0(column, row);
            // Without this return, the lines below could uncover a cell of a new game's board.
            if (overtaken())
                return;
        }
        board.covered(column, row) = 0;
        if (v != 0)
            m_out.drawTile(v == CELL_MINE ? Tile::Bombs : NumberTile(v), column, row);
        if (v == CELL_MINE) {
            // The mine is already uncovered, so the win test must be skipped: with 10 mines, 89
            // free cells and this one would make the winning 90.
            Perdu();
            return;
        }
        winTest();
        return;
    }
    case MouseButton::Right:
        if (board.covered(column, row) == 0)
            return;
        if (board.marked(column, row) == 1) {
            m_out.drawTile(Tile::Cases, column, row);
            board.marked(column, row) = 0;
        } else {
            m_out.drawTile(Tile::Flags, column, row);
            board.marked(column, row) = 1;
        }
        return;
    case MouseButton::Middle:
        return;
    }
}

// Called only around a cell of value 0, so no mine lies in the square and NumberTile gets 0 to 8.
// Flagged cells stay covered and stop the fill.
void Game::RaiseMine0(int a, int b) {
    for (int column = std::max(0, a - 1); column <= std::min(BOARD_SIZE - 1, a + 1); ++column)
        for (int row = std::max(0, b - 1); row <= std::min(BOARD_SIZE - 1, b + 1); ++row) {
            if (board.covered(column, row) != 1 || board.marked(column, row) != 0)
                continue;
            const std::uint8_t d = board.value(column, row);
            m_out.drawTile(NumberTile(d), column, row);
            // Uncovered before the recursion: neighbouring zeros would otherwise call each other
            // without end.
            board.covered(column, row) = 0;
            if (d == 0) {
                RaiseMine0(column, row);
                if (overtaken())
                    return;
            }
        }
    // Each level tests for the win as it finishes, so an inner one can win while outer ones are
    // open; they then stop at overtaken().
    winTest();
}

void Game::winTest() {
    // A failed conversion throws: the rest of the press is abandoned, as the error box says.
    const std::int32_t n = framework::StrToInt(MineCountText);
    // With "10" typed, the win comes at 90 uncovered cells. The 64-bit subtraction cannot
    // overflow, even for the lowest negative number.
    if (CountUncovered() == kCellCount - static_cast<std::int64_t>(n))
        Gagne();
}

void Game::Perdu() {
    m_out.playSkinSound(Sound::Dead);
    m_out.setBoardEnabled(false);
    // Shows what lies under every covered cell, flagged ones included, but leaves the Covered
    // layer as it is.
    for (int column = 0; column < BOARD_SIZE; ++column)
        for (int row = 0; row < BOARD_SIZE; ++row)
            if (board.covered(column, row) == 1) {
                const std::uint8_t v = board.value(column, row);
                m_out.drawTile(v == CELL_MINE ? Tile::Bombs : NumberTile(v), column, row);
            }
    m_out.setTimerEnabled(false);
    m_out.setFaceCaption(Face::Jeu, "L");
    m_out.setFaceCaption(Face::Jeu2, "L");
}

void Game::Gagne() {
    // The game is over: the tests still pending in this press must not win it again
    // (a board without mines would otherwise be won once per open flood-fill level).
    ++m_generation;
    m_out.playSkinSound(Sound::Good);
    m_out.setFaceCaption(Face::Jeu, "J");
    m_out.setBoardEnabled(false);
    m_out.setTimerEnabled(false);
    for (int column = 0; column < BOARD_SIZE; ++column)
        for (int row = 0; row < BOARD_SIZE; ++row)
            if (board.covered(column, row) == 1) {
                const std::uint8_t v = board.value(column, row);
                m_out.drawTile(v == CELL_MINE ? Tile::Flags : NumberTile(v), column, row);
                board.covered(column, row) = 0;
            }
    // Last, because a new game may have replaced the board by the time it returns.
    m_out.winEntry();
}

} // namespace game
