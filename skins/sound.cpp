#include "skinset.h"
#include "soundmodule.h"

#include "framework/files.h"

#include <QAbstractEventDispatcher>
#include <QFile>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

// The module's file, built into the program (soundmodule_blob.cpp).
extern "C" const unsigned char kestrimo_sound_module[];
extern "C" const unsigned char kestrimo_sound_module_end[];

namespace skins {

namespace {

// The sound module, or nullptr (and a warning) where it cannot be loaded.
// dlopen needs a file: the module's bytes go to one that lives in memory only.
SoundModule* LoadSoundModule() {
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
    const auto make = reinterpret_cast<decltype(&KestrimoMakeSoundModule)>(
        dlsym(module, "KestrimoMakeSoundModule"));
    const QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    return make ? make(events && events->inherits("QEventDispatcherGlib")) : nullptr;
}

// The file's bytes; nothing for what is not a regular file (a FIFO would block the reader).
// A skin's sound goes through the one rule for opening files, so a FIFO never blocks; the
// built-in alert is a Qt resource.
QByteArray ReadSoundFile(const QString& path) {
    if (path.startsWith(u':')) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::string bytes;
    if (framework::ReadRegularFile(QFile::encodeName(path).toStdString(), bytes) != 0)
        return {};
    return QByteArray::fromStdString(bytes);
}

std::optional<Pcm> Decode(const SoundModule& module, const QByteArray& bytes) {
    return module.decode(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The samples of a playable wave file, or of the nearest thing to the system's alert sound: a
// short ding built into the program.
Pcm ReadSound(const SoundModule& module, const QString& path) {
    if (auto pcm = Decode(module, ReadSoundFile(path)))
        return *std::move(pcm);
    auto alert = Decode(module, ReadSoundFile(QStringLiteral(":/kestrimo/alert.wav")));
    Q_ASSERT(alert);
    return alert ? *std::move(alert) : Pcm{};
}

// What tells a file's content apart without reading it: a file written to or replaced gets a
// new change time, which no program can set back, or another inode.
struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified, changed;

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};
std::optional<FileStamp> Stamp(const QString& path) {
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

class SystemSoundOutput : public SoundOutput {
public:
    void play(const QString& path) override {
        if (!m_loaded) {
            m_loaded = true;
            m_output.reset(LoadSoundModule());
        }
        if (!m_output)
            return;
        // The file counts as read anew at every play: the clock's tick, once a second, only
        // reads it again once it has changed.
        const std::optional<FileStamp> stamp = Stamp(path);
        if (!m_last || path != m_lastPath || stamp != m_lastStamp) {
            m_last = ReadSound(*m_output, path);
            m_lastPath = path;
            m_lastStamp = stamp;
        }
        m_output->play(*m_last);
    }

private:
    bool m_loaded = false;
    std::unique_ptr<SoundModule> m_output;
    std::optional<Pcm> m_last; // the last sound played, its file and that file's stamp
    QString m_lastPath;
    std::optional<FileStamp> m_lastStamp;
};

} // namespace

std::unique_ptr<SoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<SystemSoundOutput>();
}

} // namespace skins
