// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <string_view>

namespace game {

// The skin's image slots, in the order they are loaded and released.
enum class Tile {
    Mine1,
    Mine2,
    Mine3,
    Mine4,
    Mine5,
    Mine6,
    Mine7,
    Mine8,
    Mine0,
    Cases,
    Bombs,
    Flags
};
constexpr int kTileCount = 12;

// Each slot's picture in a skin folder. The one list of the names: the skin set loads them, the
// asset generator draws them, the tests look for them.
constexpr std::array<std::string_view, kTileCount> kTileFiles{
    "Mine1.bmp", "Mine2.bmp", "Mine3.bmp", "Mine4.bmp", "Mine5.bmp", "Mine6.bmp",
    "Mine7.bmp", "Mine8.bmp", "Mine0.bmp", "Cases.bmp", "Bombs.bmp", "Flags.bmp"};

// A slot's name: its file's without the ".bmp".
constexpr std::string_view TileName(Tile tile) {
    const std::string_view file = kTileFiles[static_cast<int>(tile)];
    return file.substr(0, file.size() - 4);
}

// The tile that shows an uncovered cell with 0-8 neighbouring mines.
constexpr Tile NumberTile(int count) {
    return count == 0 ? Tile::Mine0 : static_cast<Tile>(static_cast<int>(Tile::Mine1) + count - 1);
}

// The skin's sounds: a press that starts the clock and each tick, a loss, a win.
enum class Sound { Tic, Dead, Good };
constexpr int kSoundCount = 3;

// Each sound's file in a skin folder, the one list of them as kTileFiles is of the tiles.
constexpr std::array<std::string_view, kSoundCount> kSoundFiles{"tic.wav", "DEAD.wav", "GOOD.wav"};

constexpr std::string_view SoundFile(Sound sound) {
    return kSoundFiles[static_cast<int>(sound)];
}

enum class Face { Jeu, Jeu2 };
enum class MouseButton { Left, Right, Middle };

// Every visible and audible effect of the game goes out through here. The game keeps no
// picture of its own, and reads its phase (clock running) back from here.
class GameOutputs {
public:
    virtual ~GameOutputs() = default;

    virtual void drawTile(Tile tile, int column, int row) = 0;
    virtual void setFaceCaption(Face face, std::string_view caption) = 0;
    virtual void setBoardEnabled(bool enabled) = 0;
    virtual void playSkinSound(Sound sound) = 0;
    virtual void setClockText(std::string_view text) = 0;
    // Enabling a running timer must not restart its rhythm.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual bool timerEnabled() const = 0;
    // What follows the board part of a win (the name prompt, the score line, the Hall of Fame).
    // It may run nested event loops, and so a new game, before it returns.
    virtual void winEntry() = 0;
};

} // namespace game
