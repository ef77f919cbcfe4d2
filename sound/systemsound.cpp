// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "module.h"
#include "soundoutput.h"

#include "files/files.h"

#include <QAbstractEventDispatcher>
#include <QFile>

#include <optional>
#include <string>

// The module's file, built into the program (module_blob.cpp).
extern "C" const unsigned char kestrimo_sound_module[];
extern "C" const unsigned char kestrimo_sound_module_end[];

namespace sound {

namespace {

// The sound module, or nullptr (and a warning) where it cannot be loaded.
Module* LoadSoundModule() {
    std::string why;
    const auto make = reinterpret_cast<decltype(&KestrimoMakeSoundModule)>(sound::LoadModuleEntry(
        std::string_view(
            reinterpret_cast<const char*>(kestrimo_sound_module),
            static_cast<std::size_t>(kestrimo_sound_module_end - kestrimo_sound_module)),
        "kestrimo-sound", "KestrimoMakeSoundModule", why));
    if (!make) {
        qWarning("Kestrimo: no sound: %s", why.c_str());
        return nullptr;
    }
    const QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    return make(events && events->inherits("QEventDispatcherGlib"));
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
    if (files::ReadRegularFile(QFile::encodeName(path).toStdString(), bytes) != 0)
        return {};
    return QByteArray::fromStdString(bytes);
}

std::optional<Pcm> Decode(const Module& module, const QByteArray& bytes) {
    return module.decode(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The samples of a playable wave file, or of the nearest thing to the system's alert sound: a
// short ding built into the program.
Pcm ReadSound(const Module& module, const QString& path) {
    if (auto pcm = Decode(module, ReadSoundFile(path)))
        return *std::move(pcm);
    auto alert = Decode(module, ReadSoundFile(QStringLiteral(":/kestrimo/alert.wav")));
    Q_ASSERT(alert);
    return alert ? *std::move(alert) : Pcm{};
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
        const std::optional<files::FileStamp> stamp =
            files::StampOf(QFile::encodeName(path).toStdString());
        if (!m_last || path != m_lastPath || stamp != m_lastStamp) {
            m_last = ReadSound(*m_output, path);
            m_lastPath = path;
            m_lastStamp = stamp;
        }
        m_output->play(*m_last);
    }

private:
    bool m_loaded = false;
    std::unique_ptr<Module> m_output;
    std::optional<Pcm> m_last; // the last sound played, its file and that file's stamp
    QString m_lastPath;
    std::optional<files::FileStamp> m_lastStamp;
};

} // namespace

std::unique_ptr<SoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<SystemSoundOutput>();
}

} // namespace sound
