// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// Quieter than this is silence: far above the null sink's zero, far below any real sound.
constexpr float kLoud = 0.01f;
// 441 samples in a row.
constexpr std::size_t kQuietBefore = kRate / 100; // 10 ms
// A sound is recognised by 150 ms of it (or all of it, if shorter) from where the recording
// hears it start. The server may have dropped the first few milliseconds from the monitor
// (it rewinds the sink when a stream starts), so the recording may begin up to 60 ms into
// the wave, or 5 ms before where the wave's first loud sample is.
constexpr std::size_t kWindow = kRate * 15 / 100;
// 220 samples.
constexpr std::ptrdiff_t kEarly = kRate / 200;
// 2646 samples.
constexpr std::ptrdiff_t kLate = kRate * 6 / 100;
// 441 samples: a shorter overlap is not scored.
constexpr std::size_t kShortest = kRate / 100;
// A score has to be above this, not equal to it, for the sound to get a name.
constexpr double kConvincing = 0.8;

// Reads a little-endian number by starting at its last byte: 44 AC 00 00 gives 0xAC44, which is
// 44100.
std::uint32_t Le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

float Sample(const unsigned char* p, int bits) {
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 128 becomes 0. The
        // wider formats are signed.
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
        return static_cast<std::int16_t>(Le(p, 2)) / 32768.0f;
    case 24:
        // Shifting up by 8 puts the 24-bit sign bit at the top of the 32-bit value: 0x800000
        // becomes 0x80000000, which is -1.
        return static_cast<std::int32_t>(Le(p, 3) << 8) / 2147483648.0f;
    default:
        return static_cast<std::int32_t>(Le(p, 4)) / 2147483648.0f;
    }
}

} // namespace

Wave LoadWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const auto bad = [&](const std::string& why) { return std::runtime_error(path + ": " + why); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw bad("not a RIFF WAVE file");

    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // Walks the RIFF chunks after the 12-byte header; those other than "fmt " and "data" are
    // stepped over.
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::size_t size = Le(&bytes[pos + 4], 4);
        const unsigned char* body = &bytes[pos + 8];
        // A chunk may claim more bytes than the file holds; it is cut to what is there, so the
        // reads below stay inside the buffer.
        const std::size_t avail = std::min(size, bytes.size() - pos - 8);
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && avail >= 16) {
            format = static_cast<int>(Le(body, 2));
            channels = static_cast<int>(Le(body + 2, 2));
            rate = static_cast<int>(Le(body + 4, 4));
            bits = static_cast<int>(Le(body + 14, 2));
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            data = body;
            dataSize = avail;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + size + (size & 1);
    }
    // Format 1 is plain PCM. These checks also keep the frame size and the rate below from being
    // zero.
    if (format != 1 || channels < 1 || rate <= 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32) || !data)
        throw bad("not an uncompressed PCM wave the harness reads");

    // 16-bit stereo has 2 * 16 / 8 = 4 bytes per frame; an incomplete last frame is dropped by the
    // division.
    const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
    const std::size_t frames = dataSize / frameBytes;
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += Sample(data + f * frameBytes + static_cast<std::size_t>(c * bits / 8), bits);
        mono[f] = sum / static_cast<float>(channels);
    }

    Wave wave;
    wave.name = std::filesystem::path(path).filename().string();
    // Linear interpolation to the recording's rate: close enough for a likeness.
    const double step = static_cast<double>(rate) / kRate;
    // A 22050 Hz file has a step of 0.5, so 1000 frames become 2000 samples.
    const auto outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
    wave.samples.resize(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        const auto a = static_cast<std::size_t>(at);
        // The last output samples may lie past the last frame: with those 1000 frames, sample 1999
        // is at 999.5 and has no frame 1000 to blend with, so frame 999 is used twice.
        const auto b = std::min(a + 1, frames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        wave.samples[i] = mono[a] * (1 - t) + mono[b] * t;
    }
    const auto loud = [](float s) { return std::fabs(s) > kLoud; };
    const auto first = std::find_if(wave.samples.begin(), wave.samples.end(), loud);
    const auto last = std::find_if(wave.samples.rbegin(), wave.samples.rend(), loud);
    wave.soundStart = static_cast<std::size_t>(first - wave.samples.begin());
    // The distance from the reverse position to rend() is one past the last loud index: with 10
    // samples and the last loud one at index 6, it is 10 - 3 = 7.
    wave.soundEnd = static_cast<std::size_t>(wave.samples.rend() - last);
    // With no loud sample, soundStart is the sample count and soundEnd is 0. An empty data chunk
    // gives 0 and 0, and ends here too.
    if (wave.soundStart >= wave.soundEnd)
        throw bad("the file is silent");
    return wave;
}

std::vector<std::size_t> Onsets(const std::vector<float>& samples, std::size_t from) {
    std::vector<std::size_t> onsets;
    // The count starts at zero, so a sound already playing at `from`, or one starting within 441
    // samples of it, is not reported. Quiet has to be unbroken: one loud sample resets the count,
    // so a wave's brief zero crossings do not start new onsets.
    std::size_t quiet = 0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > kLoud) {
            if (quiet >= kQuietBefore)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

Likeness Compare(const std::vector<float>& recording, std::size_t onset, const Wave& wave) {
    // The full window of 6615 samples is asked for even when the wave is shorter, so the answer
    // does not depend on which wave is compared.
    if (onset + kWindow > recording.size())
        return {};
    double best = 0;
    // Shift > 0: the recording begins that far into the wave.
    for (std::ptrdiff_t shift = -kEarly; shift <= kLate; ++shift) {
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(wave.soundStart) + shift;
        // A negative shift may reach before the start of the file, and a large one past the end of
        // a short sound.
        if (from < 0 || from >= static_cast<std::ptrdiff_t>(wave.soundEnd))
            continue;
        const std::size_t length =
            std::min(kWindow, wave.soundEnd - static_cast<std::size_t>(from));
        if (length < kShortest)
            continue;
        const float* w = wave.samples.data() + from;
        const float* r = recording.data() + onset;
        double rw = 0, rr = 0, ww = 0;
        for (std::size_t i = 0; i < length; ++i) {
            rw += static_cast<double>(r[i]) * w[i];
            rr += static_cast<double>(r[i]) * r[i];
            ww += static_cast<double>(w[i]) * w[i];
        }
        // Dividing by both energies takes the volume out: a recording at half the wave's level
        // gives 0.5 / sqrt(0.25) = 1. An all-zero side has no shape and would divide by zero.
        // Inverted shapes score below zero and so lose to the initial 0.
        if (rr > 0 && ww > 0)
            best = std::max(best, rw / std::sqrt(rr * ww));
    }
    return {best, true};
}

std::vector<Heard> Identify(const std::vector<float>& recording, std::size_t from,
                            const std::vector<Wave>& waves, bool* complete) {
    std::vector<Heard> heard;
    if (complete)
        *complete = true;
    for (std::size_t onset : Onsets(recording, from)) {
        Heard h{onset, {}, {}};
        double best = kConvincing;
        for (const Wave& wave : waves) {
            const Likeness like = Compare(recording, onset, wave);
            // The recording ends too soon after this onset. Sounds before it are returned and
            // `complete` tells the caller that a longer recording may give more.
            if (!like.available) {
                if (complete)
                    *complete = false;
                return heard;
            }
            // Scores are kept for unrecognised sounds too, so that Describe can show how near each
            // wave came.
            h.scores.push_back(like.score);
            // On equal scores the wave given first keeps the name.
            if (like.score > best) {
                best = like.score;
                h.name = wave.name;
            }
        }
        heard.push_back(h);
    }
    return heard;
}

std::string Describe(const std::vector<Heard>& heard, const std::vector<Wave>& waves) {
    std::ostringstream out;
    out << heard.size() << " sound(s) heard";
    for (const Heard& h : heard) {
        // Sample index to milliseconds: onset 66150 is 66150 * 1000 / 44100 = 1500 ms.
        out << "\n  at " << h.onset * 1000 / kRate
            << " ms: " << (h.name.empty() ? "(not recognised)" : h.name) << ", likeness";
        for (std::size_t i = 0; i < h.scores.size() && i < waves.size(); ++i)
            out << " " << waves[i].name << "=" << h.scores[i];
    }
    return out.str();
}

Recorder::Recorder(const std::string& device, const std::string& folder)
    : m_file(folder + "/monitor.raw") {
    // The samples and parec's own messages go to separate files, since text among the raw bytes
    // would be read back as sound. The format here has to agree with kRate and with the two-byte
    // reading in samples() and sampleCount().
    m_parec = std::make_unique<Process>(
        Process::Options{.argv = {"parec", "--device=" + device, "--rate=44100", "--channels=1",
                                  "--format=s16le", "--latency-msec=10", "--raw"},
                         .env = {},
                         .output = folder + "/parec.log",
                         .stdoutFile = m_file});
}

std::size_t Recorder::sampleCount() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_file, ec);
    // Two bytes per sample; a half-written one is not counted. A file that does not exist yet
    // counts as empty.
    return ec ? 0 : static_cast<std::size_t>(size / 2);
}

bool Recorder::waitReady(Millis timeout) {
    // Stops early if parec ends, instead of sitting out the timeout.
    if (!WaitUntil([this] { return sampleCount() > 0 || !m_parec->running(); }, timeout) ||
        !m_parec->running())
        return false;
    const std::size_t first = sampleCount();
    // The second wait has the timeout to itself, so the whole call may take up to twice as long.
    return WaitUntil([&] { return sampleCount() >= first + kRate; }, timeout);
}

std::string Recorder::describe(std::size_t mark) const {
    const std::vector<float> recording = samples();
    const auto ms = [](std::ptrdiff_t samples) { return samples * 1000 / kRate; };
    // `mark` is a sample index; one past the end is taken as the end, and then reads as 0 ms
    // recorded and all quiet.
    const auto from =
        recording.begin() + static_cast<std::ptrdiff_t>(std::min(mark, recording.size()));
    std::ostringstream out;
    out << "recorded " << ms(recording.end() - from) << " ms past the mark, ";
    const auto loud =
        std::find_if(from, recording.end(), [](float s) { return std::fabs(s) > kLoud; });
    if (loud == recording.end())
        out << "all quiet";
    else
        out << "the first loud sample " << ms(loud - from) << " ms after it";
    if (!m_parec->running())
        out << "; parec " << DescribeStatus(*m_parec->status());
    return out.str();
}

// Reads the whole file from its start each time, so an index from sampleCount() or an earlier call
// still means the same sample.
std::vector<float> Recorder::samples() const {
    std::ifstream in(m_file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The bytes are joined low first, then read as signed: 00 80 is 0x8000, which is -32768
        // and so -1.
        out[i] = static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0f;
    }
    return out;
}

} // namespace e2e
