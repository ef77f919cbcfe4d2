// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>

namespace sound {

// Plays one sound file. The real one goes to the sound server; tests record instead.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Asynchronous; stops the sound still playing. A missing or unplayable file plays the alert.
    virtual void play(const QString& path) = 0;
};

// The sound server (PulseAudio, or PipeWire's PulseAudio server). Never reports an error.
// The sound module (module.h) is loaded at the first sound.
std::unique_ptr<SoundOutput> MakeSystemSoundOutput();

} // namespace sound
