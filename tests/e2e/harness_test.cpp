// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The harness's own ears: each sound of the shipped skin, played on the null sink by paplay,
// must be recognised as itself, so a silent or misrecognised program is the program's fault.

#include "e2e/harness/kestrimo_fixture.h"

#include <cstdlib>

namespace e2e {
namespace {

TEST(Harness, RecognisesEachSkinSoundPlayedOnTheSink) {
    const char* sink = std::getenv("KESTRIMO_E2E_SINK");
    ASSERT_TRUE(sink) << "run the tests through scripts/e2e-env";
    ProgramFolder folder;
    std::vector<Wave> waves;
    for (const char* name : {"tic.wav", "DEAD.wav", "GOOD.wav"})
        waves.push_back(LoadWave(folder.path() + "/Default/" + name));

    Recorder recorder(std::string(sink) + ".monitor", folder.work());
    ASSERT_TRUE(recorder.waitReady()) << "parec recorded nothing";
    for (const Wave& wave : waves) {
        const std::size_t mark = recorder.sampleCount();
        ASSERT_EQ(RunCommand({"paplay", "--device=" + std::string(sink),
                              folder.path() + "/Default/" + wave.name}),
                  0);
        std::vector<Heard> heard;
        WaitUntil([&] { return !(heard = Identify(recorder.samples(), mark, waves)).empty(); });
        ASSERT_FALSE(heard.empty())
            << "nothing heard of " << wave.name << "; " << recorder.describe(mark);
        EXPECT_EQ(heard.front().name, wave.name) << Describe(heard, waves);
    }
}

} // namespace
} // namespace e2e
