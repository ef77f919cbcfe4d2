// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "skinset.h"

#include "discovery.h"

#include "files/bmp.h"

namespace skins {

const char* SkinSet::fileName(game::Tile tile) {
    // A view of a literal, so its text ends in the literal's NUL.
    return game::kTileFiles[static_cast<int>(tile)].data();
}

const char* SkinSet::fileName(game::Sound sound) {
    return game::SoundFile(sound).data();
}

void SkinSet::LoadSkin() {
    // Callers free the slots first; clearing them again means a failure below can never leave
    // an image of an earlier skin in a slot after the failing one.
    FreeSkin();
    for (int i = 0; i < game::kTileCount; ++i) {
        QImage& slot = m_images[i].emplace(); // the failing slot keeps this empty image
        const QString name = QString::fromLatin1(fileName(static_cast<game::Tile>(i)));
        slot = files::LoadBitmap(FindSkinFile(SkinDir, name), SkinDir + name);
    }
}

void SkinSet::FreeSkin() {
    for (auto& slot : m_images)
        slot.reset();
}

const QImage* SkinSet::image(game::Tile tile) const {
    const auto& slot = m_images[static_cast<int>(tile)];
    return slot && !slot->isNull() ? &*slot : nullptr;
}

void SkinSet::PlaySkinSound(game::Sound sound) {
    if (SoundOn && m_sound)
        m_sound->play(FindSkinFile(SkinDir, QString::fromLatin1(fileName(sound))));
}

} // namespace skins
