// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board.h"

#include <algorithm>

namespace game {

void Board::ClearBoard() {
    Value.fill(CELL_UNSET);
    Marked.fill(0);
    Covered.fill(1);
}

// The square around the cell is clamped to the board, so corner (0, 0) scans four cells. The
// result replaces the cell's value, so the cell must not hold a mine.
void Board::CountNeighbours(int column, int row) {
    std::uint8_t count = 0;
    for (int c = std::max(0, column - 1); c <= std::min(BOARD_SIZE - 1, column + 1); ++c)
        for (int r = std::max(0, row - 1); r <= std::min(BOARD_SIZE - 1, row + 1); ++r)
            if (value(c, r) == CELL_MINE)
                ++count;
    value(column, row) = count;
}

void Random::SeedRandom(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch());
    const auto day = duration_cast<milliseconds>(days{1});
    auto ms = sinceEpoch % day;
    // The remainder keeps the sign of the dividend: one millisecond before 1970 gives -1, which
    // becomes 86399999.
    if (ms < milliseconds::zero()) // an instant before 1970
        ms += day;
    RandomState = static_cast<std::uint32_t>(ms.count());
}

std::uint32_t Random::RandomBelow(std::uint32_t n) {
    // The state wraps modulo 2^32; the product below needs 64 bits.
    RandomState = RandomState * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomState) * n) >> 32);
}

} // namespace game
