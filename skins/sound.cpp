#include "skinset.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

namespace skins {

// Qt 6.4's wave decoder reads a little-endian RIFF file: chunks one after the other (it skips
// no pad byte after an odd-sized chunk), the first "fmt " one plain PCM, then "data". It
// refuses other encodings, but a file it would wait on forever (RIFX, data cut short, a last
// sample cut in two) it never reports: such a sound stays silent, and the effect that holds it
// blocks the next one's release. So only what it surely plays is handed to it.
bool IsPlayableWave(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    const auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    qint64 frameBytes = 0; // known once the format is
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(at + 4), body = at + 8, left = bytes.size() - body;
        if (id == "fmt " && frameBytes == 0) {
            if (size < 16 || size > left)
                return false;
            const int format = u16(body), channels = u16(body + 2), bits = u16(body + 14);
            const quint32 rate = u32(body + 4);
            // PulseAudio plays nothing at rates far out of this range.
            if (format != 1 || channels < 1 || channels > 8 || rate < 1000 || rate > 192000 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return false;
            frameBytes = channels * bits / 8;
        } else if (id == "data") {
            return frameBytes > 0 && size <= left && size % frameBytes == 0;
        }
        at = body + size;
    }
    return false;
}

namespace {

// The file, or the nearest thing to the system's alert sound: a short ding built into the
// program.
QUrl PlayableSource(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && IsPlayableWave(file.readAll()))
        return QUrl::fromLocalFile(path);
    return QUrl(QStringLiteral("qrc:/kestrimo/alert.wav"));
}

class SystemSoundOutput : public SoundOutput {
public:
    void play(const QString& path) override {
        // The previous effect goes first. A new sound cuts the old one off, and while an effect
        // of the same file lives, Qt's sample cache would hand over its samples instead of
        // reading the file anew.
        if (m_effect)
            m_effect->stop();
        m_effect.reset();
        // Made at the first play, not at start-up; with no sound server it stays silent.
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(PlayableSource(path));
        m_effect->play(); // starts once the file is loaded, on Qt's loading thread
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace

std::unique_ptr<SoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<SystemSoundOutput>();
}

} // namespace skins
