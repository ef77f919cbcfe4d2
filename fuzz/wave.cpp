// IsPlayableWave on any bytes: it never reads outside them, and a wave it accepts stays
// accepted whatever follows it in the file (nothing after the data chunk is looked at).
#include "skins/skinset.h"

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
    return 0;
}
