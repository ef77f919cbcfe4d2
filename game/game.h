// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board.h"
#include "outputs.h"

#include <cstdint>
#include <string>

namespace game {

// One game in progress: the board, the generator, the clock counters and the rules.
// Names follow the handlers of the main window that drive them.
class Game {
public:
    explicit Game(GameOutputs& outputs) : m_out(outputs) {}

    Board board;
    Random random;
    // The mine count of the next game as the user typed it; read afresh by every win test.
    std::string MineCountText;
    std::int32_t ClockMinutes = 0;
    std::int32_t ClockSeconds = 0;

    void LoadGame(std::int32_t count);
    // A press on the cell at column, row, each in 0..BOARD_SIZE-1.
    void Image1MouseDown(MouseButton button, int column, int row);
    void T1Timer();
    void Init_Compteur();
    int CountUncovered() const;

    static std::string clockText(std::int32_t minutes, std::int32_t seconds);

private:
    void RaiseMine0(int column, int row);
    void winTest();
    void Perdu();
    void Gagne();
    // True once the press that is running has been overtaken: the game was won, or a new
    // game started inside a nested event loop. The rest of that press then does nothing.
    bool overtaken() const { return m_generation != m_pressGeneration; }

    GameOutputs& m_out;
    std::uint64_t m_generation = 0;
    std::uint64_t m_pressGeneration = 0;
};

} // namespace game
