#pragma once

#include "game/outputs.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace skins {

// Plays one sound file. The real one goes to the sound server; tests record instead.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Asynchronous; stops the sound still playing. A missing or unplayable file plays the alert.
    virtual void play(const QString& path) = 0;
};

// The sound server (PulseAudio, or PipeWire's PulseAudio server). Never reports an error.
std::unique_ptr<SoundOutput> MakeSystemSoundOutput();

// The current skin: its folder, its twelve image slots and its sounds.
class SkinSet {
public:
    explicit SkinSet(SoundOutput* sound = nullptr) : m_sound(sound) {}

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
    // Plays SkinDir + name, found by FindSkinFile, while SoundOn; reports nothing.
    void PlaySkinSound(std::string_view name);

    static const char* fileName(game::Tile tile);

private:
    std::array<std::optional<QImage>, game::kTileCount> m_images;
    SoundOutput* m_sound;
};

} // namespace skins
