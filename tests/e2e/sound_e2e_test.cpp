// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The skins' sounds heard on a PulseAudio null sink (scripts/e2e-env) through its monitor: which
// sound each press makes, each played to its end and cut off by the next, and wave files of every
// common kind. Every test of the sound is here, so that the run without a GLib event loop
// (ctest e2e_sound_threaded) takes each of them.

#include "e2e/harness/kestrimo_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

// The seed the game core lays its mines from at this instant.
const FrozenTime kFrozen{"2001-06-15 12:34:56"};

TEST_F(KestrimoTest, FirstPressTicksAndALossSoundsDead) {
    const char* sink = std::getenv("KESTRIMO_E2E_SINK");
    ASSERT_TRUE(sink) << "run the tests through scripts/e2e-env";
    const Layout layout = Layout::ForSeed(kFrozen.seed());

    Launch(kFrozen);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Wave> waves;
    for (const char* name : {"tic.wav", "DEAD.wav", "GOOD.wav"})
        waves.push_back(LoadWave(folder.path() + "/Default/" + name));
    Recorder recorder(std::string(sink) + ".monitor", folder.work());
    ASSERT_TRUE(recorder.waitReady()) << "parec recorded nothing";

    // Nothing sounds until the first press; then the tick.
    std::size_t mark = recorder.sampleCount();
    std::vector<Heard> heard;
    PressCell(layout.cells(1).front());
    WaitUntil([&] { return !(heard = Identify(recorder.samples(), mark, waves)).empty(); });
    ASSERT_FALSE(heard.empty()) << "nothing heard after the first press; "
                                << recorder.describe(mark);
    EXPECT_EQ(heard.front().name, "tic.wav") << Describe(heard, waves);

    // A mine: the loss sound (the clock's ticks may come before it).
    mark = recorder.sampleCount();
    PressCell(layout.cells(9).front());
    const auto dead = [&] {
        heard = Identify(recorder.samples(), mark, waves);
        return std::any_of(heard.begin(), heard.end(),
                           [](const Heard& h) { return h.name == "DEAD.wav"; });
    };
    EXPECT_TRUE(WaitUntil(dead)) << "no DEAD.wav after a press on a mine; "
                                 << Describe(heard, waves) << "; " << recorder.describe(mark);
}

// How long the first sound after `from` stays loud, in seconds, looking no further than
// `window` seconds past its start (the clock's next tick comes a second after the first).
double LoudLength(const std::vector<float>& recording, std::size_t from, double window) {
    const auto loud = [](float v) { return std::abs(v) > 0.1f; };
    const auto first =
        std::find_if(recording.begin() + static_cast<std::ptrdiff_t>(from), recording.end(), loud);
    if (first == recording.end())
        return 0;
    const auto end = first + std::min<std::ptrdiff_t>(recording.end() - first,
                                                      static_cast<std::ptrdiff_t>(window * kRate));
    const auto last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), loud);
    return static_cast<double>(last.base() - first) / kRate;
}

// A skin's sound plays to its last sample: a short one from the server's sample cache, a long
// one (over 1 MB) through a stream of its own, cut off by the next tick. Once the program has
// ended, the server holds nothing of it.
TEST_F(KestrimoTest, SoundsPlayToTheirEndAndLeaveNothingOnTheServer) {
    const char* sink = std::getenv("KESTRIMO_E2E_SINK");
    ASSERT_TRUE(sink) << "run the tests through scripts/e2e-env";
    struct Case {
        const char* seconds;
        const char* channels;
        double atLeast, atMost; // the loud length heard
    };
    for (const Case& c : {Case{"0.4", "1", 0.39, 0.45}, Case{"8", "2", 0.9, 1.05}}) {
        SCOPED_TRACE(std::string(c.seconds) + " s");
        const std::string tic = folder.path() + "/Default/tic.wav";
        ASSERT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-b", "16", "-c", c.channels, tic,
                              "synth", c.seconds, "sine", "440", "vol", "0.5"}),
                  0);
        Launch();
        const WindowId main = MainWindow();
        FindCoveredBoard();
        ASSERT_FALSE(HasFatalFailure());
        Recorder recorder(std::string(sink) + ".monitor", folder.work());
        ASSERT_TRUE(recorder.waitReady()) << "parec recorded nothing";

        const std::size_t mark = recorder.sampleCount();
        PressCell({0, 0}, 3); // a right press: a flag, and the clock starts with the tick
        double heard = 0;
        WaitUntil([&] { return (heard = LoudLength(recorder.samples(), mark, 1.0)) >= c.atLeast; },
                  3000ms);
        EXPECT_GE(heard, c.atLeast);
        EXPECT_LE(heard, c.atMost);

        if (c.channels == std::string("1")) {
            // The file is read anew: a shorter one put in its place sounds from the next tick
            // that starts well after the change.
            const std::string shorter = folder.work() + "/shorter.wav";
            ASSERT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-b", "16", "-c", "1", shorter,
                                  "synth", "0.2", "sine", "660", "vol", "0.5"}),
                      0);
            std::filesystem::rename(shorter, tic);
            const std::size_t changed = recorder.sampleCount() + kRate / 10;
            std::vector<std::size_t> onsets;
            ASSERT_TRUE(WaitUntil(
                [&] { return !(onsets = Onsets(recorder.samples(), changed)).empty(); }, 3000ms))
                << "no tick after the change";
            double after = 0;
            WaitUntil(
                [&] { return (after = LoudLength(recorder.samples(), onsets[0], 0.9)) >= 0.19; },
                3000ms);
            EXPECT_GE(after, 0.19);
            EXPECT_LE(after, 0.25);
        }

        ASSERT_TRUE(WaitUntil([&] { return x.hasFocus(main); }));
        input::Key("Escape");
        const std::string samples = "kestrimo-" + std::to_string(app().pid()) + "-";
        ASSERT_TRUE(app().waitExit(5000ms)) << "still running after Esc";
        // Samples are named after the program's process (other tests' programs were killed).
        EXPECT_EQ(RunCommand({"sh", "-c", "pactl list short samples | grep -q " + samples}), 1)
            << "samples left on the server";
    }
}

// A new sound cuts off the one still playing: a four-second tick falls silent where the loss
// sound starts, and nothing sounds once that has ended (the clock stops with the loss).
TEST_F(KestrimoTest, ANewSoundCutsOffTheOneStillPlaying) {
    const char* sink = std::getenv("KESTRIMO_E2E_SINK");
    ASSERT_TRUE(sink) << "run the tests through scripts/e2e-env";
    const std::string tic = folder.path() + "/Default/tic.wav";
    ASSERT_EQ(RunCommand({"sox", "-n", "-r", "44100", "-b", "16", "-c", "1", tic, "synth", "4",
                          "sine", "440", "vol", "0.5"}),
              0);
    const Wave dead = LoadWave(folder.path() + "/Default/DEAD.wav");
    const Layout layout = Layout::ForSeed(kFrozen.seed());

    Launch(kFrozen);
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    Recorder recorder(std::string(sink) + ".monitor", folder.work());
    ASSERT_TRUE(recorder.waitReady()) << "parec recorded nothing";

    const std::size_t start = recorder.sampleCount();
    PressCell(layout.cells(1).front(), 3); // a flag; the long tick starts
    ASSERT_TRUE(
        WaitUntil([&] { return LoudLength(recorder.samples(), start, 1.0) >= 0.2; }, 3000ms))
        << "no tick heard";
    PressCell(layout.cells(9).front()); // a mine
    const std::size_t quietFrom = recorder.sampleCount() + dead.soundEnd + kRate / 2;
    const std::size_t quietTo = start + 3 * kRate; // the tick would still sound here
    ASSERT_LT(quietFrom, quietTo) << "the presses took too long";
    ASSERT_TRUE(WaitUntil([&] { return recorder.sampleCount() >= quietTo; }, 8000ms));
    const std::vector<float> heard = recorder.samples();
    const auto loud = std::count_if(heard.begin() + static_cast<std::ptrdiff_t>(quietFrom),
                                    heard.begin() + static_cast<std::ptrdiff_t>(quietTo),
                                    [](float v) { return std::abs(v) > 0.1f; });
    EXPECT_EQ(loud, 0) << "the tick went on after the loss sound";
}

// Wave files of every common kind: the clock's tick, its file replaced between ticks by the same
// kind of sound in another format, each at its own pitch; then by a wave of an unknown format,
// which plays the alert.
TEST_F(KestrimoTest, WavesOfEveryCommonKindAreHeard) {
    const char* sink = std::getenv("KESTRIMO_E2E_SINK");
    ASSERT_TRUE(sink) << "run the tests through scripts/e2e-env";
    struct Kind {
        const char* name;
        std::vector<std::string> options; // sox's, for the file written
        const char* pitch;
    };
    const std::vector<Kind> kinds{
        {"24-bit stereo, extensible", {"-r", "44100", "-b", "24", "-c", "2"}, "330"},
        {"32-bit float", {"-r", "22050", "-e", "floating-point", "-b", "32"}, "550"},
        {"IMA ADPCM", {"-r", "22050", "-e", "ima-adpcm", "-c", "1"}, "770"},
        {"MS ADPCM stereo", {"-r", "22050", "-e", "ms-adpcm", "-c", "2"}, "990"},
        {"16-bit, 8 channels, extensible", {"-r", "48000", "-b", "16", "-c", "8"}, "660"},
        {"µ-law", {"-r", "8000", "-e", "u-law", "-c", "1"}, "440"},
    };
    // Each file, and what the harness compares the recording with: the same sound decoded by
    // sox to 16-bit mono PCM.
    std::vector<Wave> heardAs;
    for (const Kind& kind : kinds) {
        const std::string file = folder.work() + "/" + kind.pitch + ".wav";
        std::vector<std::string> sox{"sox", "-n"};
        sox.insert(sox.end(), kind.options.begin(), kind.options.end());
        sox.insert(sox.end(), {file, "synth", "0.3", "sine", kind.pitch, "vol", "0.5"});
        ASSERT_EQ(RunCommand(sox), 0) << kind.name;
        const std::string reference = folder.work() + "/" + kind.name + ".wav";
        ASSERT_EQ(
            RunCommand({"sox", file, "-b", "16", "-e", "signed-integer", "-c", "1", reference}), 0);
        heardAs.push_back(LoadWave(reference));
    }
    // A wave of a format tag no one uses: the tick's 16-bit file with its tag overwritten.
    const std::string unknown = folder.work() + "/unknown.wav";
    {
        std::ifstream in(folder.work() + "/660.wav", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(bytes.size(), 22u);
        bytes.replace(20, 2, "\x21\x43");
        std::ofstream(unknown, std::ios::binary) << bytes;
    }
    std::vector<std::string> files;
    for (const Kind& kind : kinds)
        files.push_back(folder.work() + "/" + kind.pitch + ".wav");
    files.push_back(unknown);
    heardAs.push_back(LoadWave(KESTRIMO_E2E_ALERT));
    const std::string tic = folder.path() + "/Default/tic.wav";
    std::filesystem::copy_file(files[0], tic, std::filesystem::copy_options::overwrite_existing);

    Launch();
    FindCoveredBoard();
    ASSERT_FALSE(HasFatalFailure());
    Recorder recorder(std::string(sink) + ".monitor", folder.work());
    ASSERT_TRUE(recorder.waitReady()) << "parec recorded nothing";
    std::size_t mark = recorder.sampleCount();
    PressCell({0, 0}, 3); // a right press: a flag, and the clock starts with the tick
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        if (i > 0) {
            // The file is read anew at the clock's next tick once it has changed.
            const std::string next = folder.work() + "/next.wav";
            std::filesystem::copy_file(files[i], next);
            std::filesystem::rename(next, tic);
            mark = recorder.sampleCount() + kRate / 10;
        }
        std::vector<Heard> heard;
        WaitUntil([&] { return !(heard = Identify(recorder.samples(), mark, heardAs)).empty(); },
                  3000ms);
        ASSERT_FALSE(heard.empty()) << "nothing heard";
        EXPECT_EQ(heard.front().name, heardAs[i].name) << Describe(heard, heardAs);
    }
}

} // namespace
} // namespace e2e
