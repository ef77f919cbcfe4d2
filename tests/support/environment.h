#pragma once

#include "app/tform1.h"

// A main window's world for a test: its program folder and sound output, and optionally its clock.
inline Environment TestEnvironment(
    std::function<QString()> programDir, skins::SoundOutput* sound,
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now) {
    Environment env;
    env.programDir = std::move(programDir);
    env.sound = sound;
    env.now = std::move(now);
    return env;
}
