#pragma once

#include <string>

// The system sound output speaks to the sound server through libpulse, which brings a dozen
// libraries with it (libsndfile and its codecs, among others). It lives in a module of its own,
// built into the program and loaded at the first sound, so that start-up loads none of them.

namespace skins {

// The samples of a PCM wave file, as they stood in it.
struct Pcm {
    int bits = 0; // 8 (unsigned), 16, 24 or 32 (signed); little-endian
    int channels = 0;
    unsigned rate = 0;
    std::string samples;
};

class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // Asynchronous; stops the sound still playing. Without a sound server, silent.
    virtual void play(Pcm pcm) = 0;
};

} // namespace skins

// The module's one entry point. `onGlibLoop`: the calling thread runs GLib's default main
// context (Qt's event loop on Linux), which then serves the sound output as well.
extern "C" skins::PcmOutput* KestrimoMakePcmOutput(bool onGlibLoop);
