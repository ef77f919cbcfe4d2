// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/outputs.h"
#include "sound/soundoutput.h"

#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace skins {

// The current skin: its folder, its twelve image slots and its sounds.
class SkinSet {
public:
    explicit SkinSet(sound::SoundOutput* output = nullptr) : m_sound(output) {}

    QString SkinDir; // ends in "/"
    bool SoundOn = true;

    // Fills the twelve slots in their order from SkinDir, each file found by FindSkinFile.
    // Throws framework::Error at the first file that fails, naming SkinDir + its name; that
    // slot then holds an empty image and the slots after it nothing.
    void LoadSkin();
    // Releases every slot; empty slots are passed over.
    void FreeSkin();
    // The image of a slot, or nullptr while the slot holds nothing or an empty image.
    const QImage* image(game::Tile tile) const;
    // Plays the sound's file in SkinDir, found by FindSkinFile, while SoundOn; reports nothing.
    void PlaySkinSound(game::Sound sound);

    static const char* fileName(game::Tile tile);
    static const char* fileName(game::Sound sound);

private:
    std::array<std::optional<QImage>, game::kTileCount> m_images;
    sound::SoundOutput* m_sound;
};

} // namespace skins
