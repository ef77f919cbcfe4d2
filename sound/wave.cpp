// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wave.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sound {

int BytesPerSample(Pcm::Format format) {
    return format == Pcm::Format::S16 ? 2 : 4;
}

namespace {

std::uint16_t U16(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The two chunks that make the sound, as they stand in the file.
struct Chunks {
    std::string_view format, data; // their bodies
};

// The "fmt " chunk (the first) and the "data" chunk after it, which must be all there. Each
// chunk is padded to an even size, as RIFF wants. libsndfile would also take big-endian RIFX
// files, and play a file cut short up to where it ends.
std::optional<Chunks> FindChunks(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<std::string_view> format;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::size_t size = U32(bytes, at + 4), body = at + 8;
        if (size > bytes.size() - body)
            return std::nullopt;
        if (id == "fmt " && !format) {
            if (size < 16) // plain PCM's, the shortest
                return std::nullopt;
            format = bytes.substr(body, size);
        } else if (id == "data") {
            return format ? std::optional(Chunks{*format, bytes.substr(body, size)}) : std::nullopt;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::string Le32(std::size_t v) {
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return std::string(bytes, 4);
}

// What libsndfile reads: a wave file of these two chunks alone. The others (lists, cue points,
// instrument data...) play no part in the sound, so none of libsndfile's readers for them runs
// on a file from outside, and nothing after the data chunk counts. The samples are read where
// they are.
class Memory {
public:
    explicit Memory(const Chunks& chunks) : m_data(chunks.data) {
        const std::string_view format = chunks.format;
        const std::string formatChunk = "fmt " + Le32(format.size()) + std::string(format) +
                                        std::string(format.size() & 1, '\0');
        m_head = "RIFF" + Le32(4 + formatChunk.size() + 8 + m_data.size()) + "WAVE" + formatChunk +
                 "data" + Le32(m_data.size());
    }

    static sf_count_t length(void* self) {
        const Memory& m = of(self);
        return static_cast<sf_count_t>(m.m_head.size() + m.m_data.size());
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        Memory& m = of(self);
        const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.m_at : length(self);
        if (offset < -from || offset > INT64_MAX - from)
            return -1;
        return m.m_at = from + offset;
    }
    static sf_count_t read(void* into, sf_count_t count, void* self) {
        Memory& m = of(self);
        sf_count_t done = 0, start = 0; // start: where a part begins in the file
        for (const std::string_view part : {std::string_view(m.m_head), m.m_data}) {
            const auto size = static_cast<sf_count_t>(part.size());
            const sf_count_t at = m.m_at + done - start;
            if (done < count && at >= 0 && at < size) {
                const sf_count_t n = std::min(count - done, size - at);
                std::memcpy(static_cast<char*>(into) + done, part.data() + at,
                            static_cast<std::size_t>(n));
                done += n;
            }
            start += size;
        }
        m.m_at += done;
        return done;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return of(self).m_at; }

private:
    static Memory& of(void* self) { return *static_cast<Memory*>(self); }

    std::string m_head; // up to the data chunk's samples
    std::string_view m_data;
    sf_count_t m_at = 0;
};

// The bytes a frame takes in the data chunk, for the encodings stored uncompressed; 0 for the
// compressed ones, whose blocks libsndfile checks itself.
int StoredFrameBytes(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return info.channels;
    case SF_FORMAT_PCM_16:
        return 2 * info.channels;
    case SF_FORMAT_PCM_24:
        return 3 * info.channels;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4 * info.channels;
    case SF_FORMAT_DOUBLE:
        return 8 * info.channels;
    default:
        return 0;
    }
}

// Reads every frame, a block at a time: a header may claim any length, so nothing is set
// aside for it in advance.
template <typename Sample, typename Read>
bool ReadAll(SNDFILE* file, int channels, Read read, std::string& out) {
    constexpr sf_count_t kBlock = 4096;
    std::vector<Sample> block(static_cast<std::size_t>(kBlock * channels));
    for (sf_count_t n; (n = read(file, block.data(), kBlock)) > 0;)
        out.append(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::size_t>(n * channels) * sizeof(Sample));
    return sf_error(file) == SF_ERR_NO_ERROR;
}

} // namespace

std::optional<Pcm> DecodeWave(std::string_view bytes) {
    const std::optional<Chunks> chunks = FindChunks(bytes);
    if (!chunks)
        return std::nullopt;
    Memory memory(*chunks);
    SF_VIRTUAL_IO io{&Memory::length, &Memory::seek, &Memory::read, &Memory::write, &Memory::tell};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
        sf_open_virtual(&io, SFM_READ, &info, &memory), &sf_close);
    if (!file)
        return std::nullopt;
    const int type = info.format & SF_FORMAT_TYPEMASK;
    // Sound servers play nothing at rates far out of this range.
    if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) || info.channels < 1 ||
        info.channels > 8 || info.samplerate < 1000 || info.samplerate > 192000)
        return std::nullopt;
    // Uncompressed, the header's frame size is the samples' own, and the data chunk holds whole
    // frames: libsndfile reads on past either contradiction.
    const auto frameBytes = static_cast<std::size_t>(StoredFrameBytes(info));
    const std::size_t dataSize = chunks->data.size();
    if (frameBytes > 0 && (U16(chunks->format, 12) != frameBytes || dataSize % frameBytes != 0 ||
                           info.frames != static_cast<sf_count_t>(dataSize / frameBytes)))
        return std::nullopt;

    Pcm pcm;
    pcm.channels = info.channels;
    pcm.rate = static_cast<unsigned>(info.samplerate);
    bool read = false;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        pcm.format = Pcm::Format::S32;
        read = ReadAll<int>(file.get(), info.channels, &sf_readf_int, pcm.samples);
        break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        pcm.format = Pcm::Format::Float;
        read = ReadAll<float>(file.get(), info.channels, &sf_readf_float, pcm.samples);
        break;
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
        pcm.format = Pcm::Format::S16;
        read = ReadAll<short>(file.get(), info.channels, &sf_readf_short, pcm.samples);
        break;
    default:
        // MPEG audio among others: libmpg123 makes up to 128 bytes of samples out of each byte
        // of junk (any real codec here makes at most 10), and complains of it on stderr.
        return std::nullopt;
    }
    if (!read)
        return std::nullopt;
    return pcm;
}

} // namespace sound
