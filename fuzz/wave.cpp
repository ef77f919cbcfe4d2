// IsPlayableWave and DecodeWave on any bytes: they never read outside them, a wave accepted
// stays accepted whatever follows it in the file (nothing after the data chunk is looked at),
// and what it decodes is whole frames of a format the sound server takes.
#include "skins/skinset.h"
#include "skins/soundmodule.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's own buffer, of exactly the input's size: a read past its end is reported.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (skins::IsPlayableWave(bytes)) {
        if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
            std::abort();
        if (!skins::IsPlayableWave(bytes + QByteArray(7, '\x5a')))
            std::abort();
    }
    const std::optional<skins::Pcm> pcm = skins::DecodeWave(bytes);
    if (pcm.has_value() != skins::IsPlayableWave(bytes))
        std::abort();
    if (pcm) {
        const std::size_t frame = static_cast<std::size_t>(pcm->channels * pcm->bits / 8);
        if (frame == 0 || pcm->samples.size() % frame != 0 || pcm->samples.size() >= size ||
            pcm->rate < 1000 || pcm->rate > 192000)
            std::abort();
    }
    return 0;
}
