// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// DecodeWave on any bytes: it never reads outside them, a wave accepted stays accepted whatever
// follows it in the file (nothing after the data chunk is looked at), what it decodes is whole
// frames of a format the sound server takes and no more than the densest codec makes of the
// bytes, and a plain PCM wave decodes to exactly the samples of its data chunk.
// libsndfile itself is not built for coverage: the fuzzer steers by what the reader does with it.
#include "sound/wave.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint32_t Le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The samples of a wave whose first chunks are a plain PCM "fmt " (tag 1, 8 to 32 bits, its
// block the size of a frame) and its data, as 16- or 32-bit samples; empty for any other.
std::string PlainPcm(const std::uint8_t* data, std::size_t size, int* channels) {
    std::size_t at = 12, bits = 0;
    while (at + 8 <= size) {
        const std::size_t length = Le(data + at + 4, 4), body = at + 8;
        if (length > size - body)
            return {};
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (bits != 0 || length < 16 || Le(data + body, 2) != 1)
                return {};
            *channels = static_cast<int>(Le(data + body + 2, 2));
            bits = Le(data + body + 14, 2);
            if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                Le(data + body + 12, 2) != *channels * bits / 8)
                return {};
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            std::string samples;
            for (std::size_t i = 0; bits != 0 && i + bits / 8 <= length; i += bits / 8) {
                const std::uint8_t* p = data + body + i;
                if (bits == 8) {
                    const auto s = static_cast<std::int16_t>((p[0] - 128) * 256);
                    samples.append(reinterpret_cast<const char*>(&s), 2);
                } else if (bits == 16) {
                    const auto s = static_cast<std::int16_t>(Le(p, 2));
                    samples.append(reinterpret_cast<const char*>(&s), 2);
                } else {
                    const auto s = static_cast<std::int32_t>(Le(p, bits / 8) << (32 - bits));
                    samples.append(reinterpret_cast<const char*>(&s), 4);
                }
            }
            return samples;
        }
        at = body + length + (length & 1);
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's own buffer, of exactly the input's size: a read past its end is reported.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<sound::Pcm> pcm = sound::DecodeWave(bytes);
    if (!pcm)
        return 0;
    if (!bytes.starts_with("RIFF") || bytes.substr(8, 4) != "WAVE")
        std::abort();
    const std::optional<sound::Pcm> longer = sound::DecodeWave(std::string(bytes) + "ZZZZZZZ");
    if (!longer || longer->samples != pcm->samples)
        std::abort();
    const auto frame = static_cast<std::size_t>(pcm->channels * BytesPerSample(pcm->format));
    // GSM 6.10 makes 640 bytes of samples out of 65.
    if (pcm->channels < 1 || pcm->channels > 8 || pcm->samples.size() % frame != 0 ||
        pcm->samples.size() > 32 * size || pcm->rate < 1000 || pcm->rate > 192000)
        std::abort();
    int channels = 0;
    const std::string plain = PlainPcm(data, size, &channels);
    if (!plain.empty() && (pcm->channels != channels || pcm->samples != plain))
        std::abort();
    return 0;
}
