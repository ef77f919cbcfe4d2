// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <string_view>

// Wave files of every common kind, decoded by libsndfile: PCM of 8 to 32 bits, extensible,
// floating point, µ-law, A-law, IMA and Microsoft ADPCM, GSM 6.10. The sound module
// (module.h) decodes there, since libpulse loads libsndfile anyway: nothing of it loads at
// start-up.

namespace sound {

// A sound as the sound server takes it: interleaved samples in the machine's byte order.
struct Pcm {
    enum class Format { S16, S32, Float };
    Format format = Format::S16;
    int channels = 0;
    unsigned rate = 0;
    std::string samples;
};
int BytesPerSample(Pcm::Format format);

// The sound of a wave file's bytes, or nothing for what the system sound output does not play:
// anything but a little-endian RIFF WAVE file whose "fmt " chunk comes before a "data" chunk
// that is all there (and, uncompressed, holds whole frames), one of an encoding not named above,
// or one libsndfile cannot decode.
// Nothing after the data chunk is looked at.
std::optional<Pcm> DecodeWave(std::string_view bytes);

} // namespace sound
