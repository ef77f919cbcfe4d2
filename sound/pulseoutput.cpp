// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound module (see module.h): the system sound output on libpulse, which speaks to
// PulseAudio and to PipeWire's PulseAudio server alike.
#include "module.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace sound {
namespace {

using Clock = std::chrono::steady_clock;

// Sounds up to this size go to the server's sample cache: the clock's tick, played every
// second, then costs one short message to the server and its answer. Longer ones are played
// through a stream of their own, which costs more per play but keeps nothing on the server.
constexpr std::size_t kCacheableBytes = 1 << 20;
// Samples kept on the server: a skin's three sounds, and the alert.
constexpr std::size_t kCachedSounds = 4;

pa_sample_spec FormatOf(const Pcm& pcm) {
    pa_sample_spec format{};
    format.format = pcm.format == Pcm::Format::S16   ? PA_SAMPLE_S16NE
                    : pcm.format == Pcm::Format::S32 ? PA_SAMPLE_S32NE
                                                     : PA_SAMPLE_FLOAT32NE;
    format.rate = pcm.rate;
    format.channels = static_cast<std::uint8_t>(pcm.channels);
    return format;
}

// Wave files order their channels as Microsoft's extensible format does. The server's own
// default order stops at six channels, and a stream of seven or eight then fails to start.
pa_channel_map ChannelsOf(const Pcm& pcm) {
    pa_channel_map map;
    if (!pa_channel_map_init_auto(&map, static_cast<unsigned>(pcm.channels), PA_CHANNEL_MAP_WAVEEX))
        pa_channel_map_init(&map);
    return map;
}

Clock::duration Length(const Pcm& pcm) {
    const pa_sample_spec format = FormatOf(pcm);
    return std::chrono::microseconds(pa_bytes_to_usec(pcm.samples.size(), &format));
}

void Done(pa_operation* op) {
    if (op)
        pa_operation_unref(op);
}

// Lets go of a stream, which calls nothing of ours from then on, and takes it off the server. The
// server refuses to end one it has not finished making: a sound cut off that early would stay
// there, silent, as long as the connection. That one ends as soon as it is made.
void Abandon(pa_stream* stream) {
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        pa_stream_set_state_callback(
            stream,
            [](pa_stream* made, void*) {
                if (pa_stream_get_state(made) == PA_STREAM_READY)
                    pa_stream_disconnect(made);
            },
            nullptr);
    } else {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream); // the connection keeps it until it ends
}

// Samples stay on the server after the program that put them there has gone: the program
// removes its own as it ends. It does so through a connection and a loop of their own, since
// the program's event loop must not run here, and waits half a second at most.
void RemoveSamples(const std::vector<std::string>& names) {
    if (names.empty())
        return;
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = loop ? pa_context_new(pa_mainloop_get_api(loop), "Kestrimo") : nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0) {
        const pa_usec_t deadline = pa_rtclock_now() + 500'000;
        pa_operation* last = nullptr;
        for (pa_usec_t now = pa_rtclock_now(); now < deadline; now = pa_rtclock_now()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !last) {
                for (const std::string& name : names) {
                    Done(last);
                    last = pa_context_remove_sample(context, name.c_str(), nullptr, nullptr);
                }
                if (!last)
                    break;
            }
            if (last && pa_operation_get_state(last) != PA_OPERATION_RUNNING)
                break;
            if (pa_mainloop_prepare(loop, static_cast<int>(deadline - now)) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        Done(last);
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    if (loop)
        pa_mainloop_free(loop);
}

// One connection to the server, kept for the run. Between sounds, and while one plays, this side
// has nothing to do and never wakes up.
// libpulse's callbacks run from the program's own GLib event loop where Qt runs one: a sound
// then costs no thread switch. Otherwise they run on a thread of libpulse's, and everything below
// runs either there or on the caller's thread with that thread's lock held.
class PulseOutput : public Module {
public:
    explicit PulseOutput(bool onGlibLoop) {
        if (onGlibLoop) {
            m_glib = pa_glib_mainloop_new(nullptr);
            return;
        }
        m_threaded = pa_threaded_mainloop_new();
        if (m_threaded && pa_threaded_mainloop_start(m_threaded) < 0) {
            pa_threaded_mainloop_free(m_threaded);
            m_threaded = nullptr;
        }
    }
    ~PulseOutput() override {
        if (!api())
            return;
        lock();
        std::vector<std::string> samples;
        samples.reserve(m_samples.size() + 1);
        for (const Sample& sample : m_samples)
            samples.push_back(sample.name);
        // An upload may be complete on the server before its answer has come.
        if (m_upload)
            samples.push_back(m_uploading.name);
        dropStream();
        dropUpload();
        dropContext();
        unlock();
        if (m_threaded) {
            pa_threaded_mainloop_stop(m_threaded);
            pa_threaded_mainloop_free(m_threaded);
        } else {
            pa_glib_mainloop_free(m_glib);
        }
        RemoveSamples(samples);
    }
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    std::optional<Pcm> decode(std::string_view wave) const override { return DecodeWave(wave); }

    void play(Pcm pcm) override {
        if (!api())
            return;
        lock();
        ++m_requests;
        cutOff();
        m_next = std::move(pcm);
        m_pending = true;
        // A server that went away, or was not there at the last sound, is looked for again.
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            connect();
        else if (pa_context_get_state(m_context) == PA_CONTEXT_READY && !m_upload)
            start();
        // Otherwise the connection, or the upload under way, starts it.
        unlock();
    }

private:
    struct Sample {
        std::string name;
        pa_sample_spec format;
        Pcm pcm;
    };
    struct Sent { // a play request the server has not answered yet
        unsigned long request;
        Clock::duration length;
    };

    // --- The loop ---------------------------------------------------------------------------

    pa_mainloop_api* api() const {
        return m_threaded ? pa_threaded_mainloop_get_api(m_threaded)
               : m_glib   ? pa_glib_mainloop_get_api(m_glib)
                          : nullptr;
    }
    void lock() {
        if (m_threaded)
            pa_threaded_mainloop_lock(m_threaded);
    }
    void unlock() {
        if (m_threaded)
            pa_threaded_mainloop_unlock(m_threaded);
    }
    // --- The connection ---------------------------------------------------------------------

    void connect() {
        dropUpload();
        dropContext();
        m_context = pa_context_new(api(), "Kestrimo");
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &PulseOutput::contextChanged, this);
        // A game never starts a sound server of its own.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            dropContext();
    }
    static void contextChanged(pa_context* context, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        if (pa_context_get_state(context) == PA_CONTEXT_READY && out->m_pending)
            out->start();
    }
    void dropContext() {
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        // What was on that server is out of reach.
        m_samples.clear();
        m_sent.clear();
        m_playing = PA_INVALID_INDEX;
    }

    // --- Playing ----------------------------------------------------------------------------

    // Plays m_next: from the sample cache, once it is there, or through a stream.
    void start() {
        m_pending = false;
        const pa_sample_spec format = FormatOf(m_next);
        if (!pa_sample_spec_valid(&format) || m_next.samples.empty())
            return;
        if (!m_cacheWorks || m_next.samples.size() > kCacheableBytes)
            return startStream();
        // Read anew from the file at every play, so compared with what the server holds.
        const auto cached = std::find_if(m_samples.begin(), m_samples.end(), [&](const Sample& s) {
            return pa_sample_spec_equal(&s.format, &format) && s.pcm.samples == m_next.samples;
        });
        if (cached != m_samples.end())
            return playSample(*cached);
        startUpload(format);
    }

    // A new sound cuts off what this program still plays.
    void cutOff() {
        dropStream();
        if (m_playing != PA_INVALID_INDEX && Clock::now() < m_playingUntil)
            Done(pa_context_kill_sink_input(m_context, m_playing, nullptr, nullptr));
        m_playing = PA_INVALID_INDEX;
    }

    void playSample(const Sample& sample) {
        pa_operation* op = pa_context_play_sample_with_proplist(
            m_context, sample.name.c_str(), nullptr, PA_VOLUME_INVALID, nullptr, &played, this);
        if (op)
            m_sent.push_back({m_requests, Length(sample.pcm)});
        Done(op);
    }
    static void played(pa_context* context, std::uint32_t index, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        if (out->m_sent.empty())
            return;
        const Sent sent = out->m_sent.front();
        out->m_sent.pop_front();
        if (index == PA_INVALID_INDEX)
            return;
        if (sent.request != out->m_requests) // a newer sound was asked for meanwhile
            Done(pa_context_kill_sink_input(context, index, nullptr, nullptr));
        else {
            out->m_playing = index;
            out->m_playingUntil = Clock::now() + sent.length;
        }
    }

    // --- Uploading to the sample cache ------------------------------------------------------

    void startUpload(const pa_sample_spec& format) {
        const std::string name =
            "kestrimo-" + std::to_string(getpid()) + "-" + std::to_string(++m_uploads);
        const pa_channel_map channels = ChannelsOf(m_next);
        m_upload = pa_stream_new(m_context, name.c_str(), &format, &channels);
        if (!m_upload)
            return;
        m_uploading = {name, format, std::move(m_next)};
        m_uploaded = 0;
        pa_stream_set_write_callback(m_upload, &PulseOutput::uploadWritable, this);
        pa_stream_set_state_callback(m_upload, &PulseOutput::uploadChanged, this);
        if (pa_stream_connect_upload(m_upload, m_uploading.pcm.samples.size()) < 0)
            uploadFailed();
    }
    static void uploadWritable(pa_stream* stream, std::size_t bytes, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        const std::string& samples = out->m_uploading.pcm.samples;
        const std::size_t count = std::min(bytes, samples.size() - out->m_uploaded);
        if (count > 0 && pa_stream_write(stream, samples.data() + out->m_uploaded, count, nullptr,
                                         0, PA_SEEK_RELATIVE) == 0)
            out->m_uploaded += count;
        if (out->m_uploaded == samples.size())
            pa_stream_finish_upload(stream);
    }
    static void uploadChanged(pa_stream* stream, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_TERMINATED: // the sample is on the server
            out->dropUpload();
            out->m_samples.push_back(std::move(out->m_uploading));
            if (out->m_samples.size() > kCachedSounds) {
                Done(pa_context_remove_sample(out->m_context, out->m_samples.front().name.c_str(),
                                              nullptr, nullptr));
                out->m_samples.erase(out->m_samples.begin());
            }
            if (out->m_pending) // a newer sound waits
                out->start();
            else
                out->playSample(out->m_samples.back());
            break;
        case PA_STREAM_FAILED:
            out->uploadFailed();
            break;
        default:
            break;
        }
    }
    // A server without a sample cache: every sound goes through a stream from now on.
    void uploadFailed() {
        dropUpload();
        m_cacheWorks = false;
        if (!m_pending) {
            m_next = std::move(m_uploading.pcm);
            m_pending = true;
        }
        start();
    }
    void dropUpload() {
        if (m_upload) {
            Abandon(m_upload);
            m_upload = nullptr;
        }
    }

    // --- Streams, for long sounds -----------------------------------------------------------

    void startStream() {
        m_streamed = std::move(m_next);
        m_written = 0;
        const pa_sample_spec format = FormatOf(m_streamed);
        const pa_channel_map channels = ChannelsOf(m_streamed);
        m_stream = pa_stream_new(m_context, "Kestrimo", &format, &channels);
        if (!m_stream)
            return;
        pa_stream_set_write_callback(m_stream, &PulseOutput::writable, this);
        // The server asks for as much as its buffer holds: few refills while it plays.
        const auto whole = static_cast<std::uint32_t>(
            std::min<std::size_t>(m_streamed.samples.size(), std::size_t{1} << 22));
        const auto unset = static_cast<std::uint32_t>(-1);
        pa_buffer_attr attr{unset, whole, unset, unset, unset};
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0)
            dropStream();
    }
    static void writable(pa_stream* stream, std::size_t bytes, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        const std::string& samples = out->m_streamed.samples;
        const std::size_t count = std::min(bytes, samples.size() - out->m_written);
        if (count > 0 && pa_stream_write(stream, samples.data() + out->m_written, count, nullptr, 0,
                                         PA_SEEK_RELATIVE) == 0)
            out->m_written += count;
        // Draining starts playback even where the sound is shorter than the server's buffer,
        // and tells when the sound has ended.
        if (out->m_written == samples.size() && !out->m_draining) {
            out->m_draining = true;
            Done(pa_stream_drain(stream, &PulseOutput::drained, self));
        }
    }
    static void drained(pa_stream* stream, int, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        if (stream == out->m_stream)
            out->dropStream(); // the operation holds the stream until this returns
    }
    void dropStream() {
        if (m_stream) {
            Abandon(m_stream);
            m_stream = nullptr;
        }
        m_draining = false;
    }

    pa_threaded_mainloop* m_threaded = nullptr; // one of the two, or neither if it failed
    pa_glib_mainloop* m_glib = nullptr;
    pa_context* m_context = nullptr;
    Pcm m_next;                   // the sound asked for, until it starts
    bool m_pending = false;       // m_next waits for the connection or an upload
    unsigned long m_requests = 0; // sounds asked for so far
    bool m_cacheWorks = true;
    std::vector<Sample> m_samples; // on the server, oldest first
    std::deque<Sent> m_sent;
    std::uint32_t m_playing = PA_INVALID_INDEX; // the sample playing, while it may still play
    Clock::time_point m_playingUntil;
    pa_stream* m_upload = nullptr;
    Sample m_uploading;
    std::size_t m_uploaded = 0;
    unsigned long m_uploads = 0;
    pa_stream* m_stream = nullptr;
    Pcm m_streamed;
    std::size_t m_written = 0;
    bool m_draining = false;
};

} // namespace
} // namespace sound

extern "C" sound::Module* KestrimoMakeSoundModule(bool onGlibLoop) {
    return new sound::PulseOutput(onGlibLoop);
}
