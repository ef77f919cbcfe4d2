#include "skinset.h"

#include "framework/bmp.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace skins {

QString ProgramDir() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + '/';
}

const char* SkinSet::FileName(game::Tile tile) {
    static const char* const names[] = {"Mine1.bmp", "Mine2.bmp", "Mine3.bmp", "Mine4.bmp",
                                        "Mine5.bmp", "Mine6.bmp", "Mine7.bmp", "Mine8.bmp",
                                        "Mine0.bmp", "Cases.bmp", "Bombs.bmp", "Flags.bmp"};
    return names[static_cast<int>(tile)];
}

void SkinSet::LoadSkin() {
    for (int i = 0; i < game::TILE_COUNT; ++i) {
        m_images[i].emplace();
        *m_images[i] = framework::LoadBitmap(SkinDir + FileName(static_cast<game::Tile>(i)));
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

void SkinSet::PlaySkinSound(std::string_view name) {
    if (SoundOn && m_sound)
        m_sound->play(SkinDir +
                      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace skins
