#include "skinset.h"
#include "soundmodule.h"

#include <QtEndian>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// The module's file, built into the program (soundmodule_blob.cpp).
extern "C" const unsigned char kestrimo_sound_module[];
extern "C" const unsigned char kestrimo_sound_module_end[];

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

// The output of the sound module, or nullptr (and a warning) where it cannot be loaded.
// dlopen needs a file: the module's bytes go to one that lives in memory only.
SoundOutput* LoadSoundModule() {
    const int fd = memfd_create("kestrimo-sound", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const unsigned char* at = kestrimo_sound_module;
    while (at < kestrimo_sound_module_end) {
        const ssize_t written = write(fd, at, static_cast<size_t>(kestrimo_sound_module_end - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(fd);
            return nullptr;
        }
        at += written;
    }
    // Never closed: its code runs until the program ends.
    void* module = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
    close(fd);
    if (!module) {
        qWarning("Kestrimo: no sound: %s", dlerror());
        return nullptr;
    }
    const auto make = reinterpret_cast<decltype(&KestrimoMakeSoundOutput)>(
        dlsym(module, "KestrimoMakeSoundOutput"));
    return make ? make(&IsPlayableWave) : nullptr;
}

class SystemSoundOutput : public SoundOutput {
public:
    void play(const QString& path) override {
        if (!m_loaded) {
            m_loaded = true;
            m_output.reset(LoadSoundModule());
        }
        if (m_output)
            m_output->play(path);
    }

private:
    bool m_loaded = false;
    std::unique_ptr<SoundOutput> m_output;
};

} // namespace

std::unique_ptr<SoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<SystemSoundOutput>();
}

} // namespace skins
