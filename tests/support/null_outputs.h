// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/outputs.h"

// GameOutputs that show and play nothing, for what wants the game's board alone (a layout, a
// benchmark). The timer's state is kept, as the game reads it back.
class NullOutputs : public game::GameOutputs {
public:
    void drawTile(game::Tile, int, int) override {}
    void setFaceCaption(game::Face, std::string_view) override {}
    void setBoardEnabled(bool) override {}
    void playSkinSound(game::Sound) override {}
    void setClockText(std::string_view) override {}
    void setTimerEnabled(bool enabled) override { m_timer = enabled; }
    bool timerEnabled() const override { return m_timer; }
    void winEntry() override {}

private:
    bool m_timer = false;
};
