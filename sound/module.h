// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "wave.h"

#include <optional>
#include <string>
#include <string_view>

// The system sound output speaks to the sound server through libpulse, which brings a dozen
// libraries with it (libsndfile and its codecs, among others). It lives in a module of its own,
// built into the program and loaded at the first sound, so that start-up loads none of them.
// Wave files are decoded there too, by that same libsndfile.

namespace sound {

class Module {
public:
    virtual ~Module() = default;
    // DecodeWave (wave.h).
    virtual std::optional<Pcm> decode(std::string_view wave) const = 0;
    // Asynchronous; stops the sound still playing. Without a sound server, silent.
    virtual void play(Pcm pcm) = 0;
};

} // namespace sound

namespace sound {

// Loads a shared object from its bytes, through a file that lives in memory only: no copy on
// disk to find, replace or leave behind. Returns the symbol `entry` of the loaded object, or
// nullptr with the reason in `why`. The object stays loaded until the program ends. The
// program loads the sound module so (module.cpp), never the module itself.
void* LoadModuleEntry(std::string_view image, const char* name, const char* entry,
                      std::string& why);

} // namespace sound

// The module's one entry point. `onGlibLoop`: the calling thread runs GLib's default main
// context (Qt's event loop on Linux), which then serves the sound output as well.
extern "C" sound::Module* KestrimoMakeSoundModule(bool onGlibLoop);
