// The sound module (see soundmodule.h): the system sound output on Qt Multimedia.
#include "soundmodule.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace skins {
namespace {

class SystemSoundOutput : public SoundOutput {
public:
    explicit SystemSoundOutput(PlayableCheck playable) : m_playable(playable) {}

    void play(const QString& path) override {
        // The previous effect goes first. A new sound cuts the old one off, and while an effect
        // of the same file lives, Qt's sample cache would hand over its samples instead of
        // reading the file anew.
        if (m_effect)
            m_effect->stop();
        m_effect.reset();
        // Made at the first play, not at start-up; with no sound server it stays silent.
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(playableSource(path));
        m_effect->play(); // starts once the file is loaded, on Qt's loading thread
    }

private:
    // The file, or the nearest thing to the system's alert sound: a short ding built into the
    // program.
    QUrl playableSource(const QString& path) const {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && m_playable(file.readAll()))
            return QUrl::fromLocalFile(path);
        return QUrl(QStringLiteral("qrc:/kestrimo/alert.wav"));
    }

    PlayableCheck m_playable;
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace
} // namespace skins

extern "C" skins::SoundOutput* KestrimoMakeSoundOutput(skins::PlayableCheck playable) {
    return new skins::SystemSoundOutput(playable);
}
