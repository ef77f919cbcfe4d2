// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of a clock that ticks aloud (bare_window.h): the bare window also plays a wave file
// through the sound server wherever the game plays its tick. The samples go to the server's
// sample cache once, at the press that starts the clock; then each tick asks the server to play
// them by name. libpulse runs on GLib's main context, which Qt's event loop runs: no thread of
// its own, as in the game.
//
// Usage: kestrimo_bare_tick_sound FILE.wav [--clock]
#include "bare_window.h"

#include <QAbstractEventDispatcher>

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSampleName = "kestrimo-bench-tick";

void Done(pa_operation* op) {
    if (op)
        pa_operation_unref(op);
}

// A floor that went silent would pass every budget: any fault ends the program.
void Fail(const char* what) {
    std::fprintf(stderr, "kestrimo_bare_tick_sound: %s\n", what);
    QCoreApplication::exit(1);
}

class TickSound {
public:
    TickSound() : m_loop(pa_glib_mainloop_new(nullptr)) {}
    ~TickSound() {
        if (m_upload)
            pa_stream_unref(m_upload);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_glib_mainloop_free(m_loop);
    }
    TickSound(const TickSound&) = delete;
    TickSound& operator=(const TickSound&) = delete;

    // Reads the file as 16-bit samples, as the game reads a 16-bit wave.
    bool read(const char* path) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path, SFM_READ, &info);
        if (!file)
            return false;
        m_samples.resize(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t read = sf_readf_short(file, m_samples.data(), info.frames);
        sf_close(file);
        m_format.format = PA_SAMPLE_S16NE;
        m_format.rate = static_cast<std::uint32_t>(info.samplerate);
        m_format.channels = static_cast<std::uint8_t>(info.channels);
        return read == info.frames && !m_samples.empty() && pa_sample_spec_valid(&m_format);
    }

    void play() {
        if (m_cached)
            Done(pa_context_play_sample(m_context, kSampleName, nullptr, PA_VOLUME_INVALID, nullptr,
                                        nullptr));
        else if (!m_context)
            connect(); // the upload then plays it
    }

private:
    std::size_t bytes() const { return m_samples.size() * sizeof(m_samples[0]); }

    void connect() {
        m_context = pa_context_new(pa_glib_mainloop_get_api(m_loop), "Bare Qt");
        pa_context_set_state_callback(m_context, &TickSound::contextChanged, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            Fail("no sound server");
    }
    static void contextChanged(pa_context* context, void* self) {
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            static_cast<TickSound*>(self)->upload();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            Fail("lost or never reached the sound server");
            break;
        default:
            break;
        }
    }

    void upload() {
        m_upload = pa_stream_new(m_context, kSampleName, &m_format, nullptr);
        pa_stream_set_write_callback(m_upload, &TickSound::writable, this);
        pa_stream_set_state_callback(m_upload, &TickSound::uploadChanged, this);
        if (pa_stream_connect_upload(m_upload, bytes()) < 0)
            Fail("no upload");
    }
    static void writable(pa_stream* stream, std::size_t bytes, void* self) {
        auto* sound = static_cast<TickSound*>(self);
        const auto* data = reinterpret_cast<const char*>(sound->m_samples.data());
        const std::size_t count = std::min(bytes, sound->bytes() - sound->m_written);
        if (count > 0 && pa_stream_write(stream, data + sound->m_written, count, nullptr, 0,
                                         PA_SEEK_RELATIVE) == 0)
            sound->m_written += count;
        if (sound->m_written == sound->bytes())
            pa_stream_finish_upload(stream);
    }
    static void uploadChanged(pa_stream* stream, void* self) {
        auto* sound = static_cast<TickSound*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_TERMINATED: // in the sample cache
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            sound->m_upload = nullptr;
            sound->m_cached = true;
            sound->play();
            break;
        case PA_STREAM_FAILED:
            Fail("the upload failed");
            break;
        default:
            break;
        }
    }

    pa_glib_mainloop* m_loop;
    pa_context* m_context = nullptr;
    pa_stream* m_upload = nullptr;
    pa_sample_spec m_format{};
    std::vector<short> m_samples;
    std::size_t m_written = 0;
    bool m_cached = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool clock = argc > 2 && std::strcmp(argv[2], "--clock") == 0;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrimo_bare_tick_sound FILE.wav [--clock]\n");
        return 2;
    }
    // Qt's other event loop would never serve libpulse's: the floor would tick in silence.
    const QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    if (!events || !events->inherits("QEventDispatcherGlib")) {
        std::fprintf(stderr, "kestrimo_bare_tick_sound: Qt runs no GLib event loop\n");
        return 1;
    }
    TickSound sound;
    if (!sound.read(argv[1])) {
        std::fprintf(stderr, "kestrimo_bare_tick_sound: %s: no 16-bit wave file\n", argv[1]);
        return 1;
    }
    return bench::RunBareWindow(app, clock, [&sound] { sound.play(); });
}
