// Wave files of every common kind heard on the null sink: the clock's tick, its file replaced
// between ticks by the same kind of sound in another format, each at its own pitch; then by a
// wave of an unknown format, which plays the alert.

#include "kestrimo_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace e2e {
namespace {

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
