// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace game {

constexpr int BOARD_SIZE = 10;
constexpr std::uint8_t CELL_MINE = 9;
constexpr std::uint8_t CELL_UNSET = 10;

// Three layers of 10 x 10 bytes. Cell (column, row) is element column * 10 + row of each layer,
// so a layer is stored column by column.
//   Value:   0-8 neighbouring mines, CELL_MINE, or CELL_UNSET before the counts are made.
//   Covered: 1 while the cell is covered.
//   Marked:  1 while the cell carries a flag.
struct Board {
    using Layer = std::array<std::uint8_t, BOARD_SIZE * BOARD_SIZE>;
    Layer Value{};
    Layer Covered{};
    Layer Marked{};

    static constexpr int index(int column, int row) { return column * BOARD_SIZE + row; }
    std::uint8_t& value(int column, int row) { return Value[index(column, row)]; }
    std::uint8_t& covered(int column, int row) { return Covered[index(column, row)]; }
    std::uint8_t& marked(int column, int row) { return Marked[index(column, row)]; }
    std::uint8_t value(int column, int row) const { return Value[index(column, row)]; }
    std::uint8_t covered(int column, int row) const { return Covered[index(column, row)]; }
    std::uint8_t marked(int column, int row) const { return Marked[index(column, row)]; }

    void ClearBoard();
    void CountNeighbours(int column, int row);
};

// A 32-bit linear congruential generator; the only source of random numbers in the program.
struct Random {
    std::uint32_t RandomState = 0;

    // Milliseconds since midnight UTC of the given instant.
    void SeedRandom(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // Advances the state, then returns floor(RandomState * n / 2^32), that is 0 to n - 1.
    std::uint32_t RandomBelow(std::uint32_t n);
};

} // namespace game
