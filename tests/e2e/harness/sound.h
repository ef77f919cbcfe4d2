// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "process.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// Everything here works on mono samples in [-1, 1] at the rate the sink's monitor is recorded.
constexpr int kRate = 44100;

// A PCM wave file (8, 16, 24 or 32 bits, any channel count, any rate), mixed down to mono
// and brought to kRate.
struct Wave {
    std::string name;
    std::vector<float> samples;
    std::size_t soundStart = 0; // first and one past the last sample that is not silence
    std::size_t soundEnd = 0;
};
Wave LoadWave(const std::string& path);

// Where a sound starts in a recording: a loud sample after at least 10 ms of quiet.
std::vector<std::size_t> Onsets(const std::vector<float>& samples, std::size_t from = 0);

// How much the recording from `onset` on looks like the start of the wave: the best
// normalised cross-correlation over small shifts, 1 for the same shape. `available` is false
// when the recording does not yet reach far enough past the onset to tell.
struct Likeness {
    double score = 0;
    bool available = false;
};
Likeness Compare(const std::vector<float>& recording, std::size_t onset, const Wave& wave);

// The sound among `waves` that an onset is, by the best likeness; empty if none is convincing.
struct Heard {
    std::size_t onset = 0;
    std::string name;
    std::vector<double> scores; // per wave, in the order given
};
std::vector<Heard> Identify(const std::vector<float>& recording, std::size_t from,
                            const std::vector<Wave>& waves, bool* complete = nullptr);
std::string Describe(const std::vector<Heard>& heard, const std::vector<Wave>& waves);

// Records the null sink's monitor with parec into a file, as 16-bit mono at kRate.
class Recorder {
public:
    Recorder(const std::string& device, const std::string& folder);
    // parec delivers nothing for up to a second after it starts: wait for its first data,
    // then for one more second of it, before playing anything worth hearing.
    bool waitReady(Millis timeout = 10000ms);
    std::vector<float> samples() const;
    std::size_t sampleCount() const;
    // For a failure's message: how far the recording reaches past `mark`, where its first loud
    // sample lies, and whether parec still runs, so a sound the server never played, one the
    // recording missed and one the harness did not recognise tell apart.
    std::string describe(std::size_t mark) const;

private:
    std::string m_file;
    std::unique_ptr<Process> m_parec;
};

} // namespace e2e
