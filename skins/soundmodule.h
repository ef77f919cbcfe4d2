#pragma once

#include "skinset.h"

// The system sound output is the program's only user of Qt Multimedia, which brings some forty
// libraries with it (PulseAudio, codecs, Qt Network). It lives in a module of its own, built
// into the program and loaded at the first sound, so that start-up loads none of them.

namespace skins {
using PlayableCheck = bool (*)(const QByteArray& bytes);
}

// The module's one entry point: a new system sound output that plays what `playable` accepts
// and the alert otherwise.
extern "C" skins::SoundOutput* KestrimoMakeSoundOutput(skins::PlayableCheck playable);
