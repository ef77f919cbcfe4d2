// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/outputs.h"

#include <functional>
#include <string>
#include <vector>

// Logs every output call in order, as text, so tests compare exact sequences.
class RecordingOutputs : public game::GameOutputs {
public:
    std::vector<std::string> log;
    bool board = true;
    bool timer = false;
    // What the win entry does besides being logged: it may start a new game, as the real one may.
    std::function<void()> onWinEntry;

    void drawTile(game::Tile tile, int column, int row) override {
        log.push_back("draw " + std::string(game::TileName(tile)) + " " + std::to_string(column) +
                      "," + std::to_string(row));
    }
    void setFaceCaption(game::Face face, std::string_view caption) override {
        log.push_back(std::string(face == game::Face::Jeu ? "Jeu " : "Jeu2 ") +
                      std::string(caption));
    }
    void setBoardEnabled(bool enabled) override {
        board = enabled;
        log.push_back(enabled ? "board on" : "board off");
    }
    void playSkinSound(game::Sound sound) override {
        log.push_back("sound " + std::string(game::SoundFile(sound)));
    }
    void setClockText(std::string_view text) override {
        log.push_back("clock '" + std::string(text) + "'");
    }
    void setTimerEnabled(bool enabled) override {
        timer = enabled;
        log.push_back(enabled ? "timer on" : "timer off");
    }
    bool timerEnabled() const override { return timer; }
    void winEntry() override {
        log.push_back("win entry");
        // A copy: the hook may replace itself.
        if (const auto hook = onWinEntry)
            hook();
    }
};
