// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound module's output where Qt runs no GLib event loop: libpulse calls it back from a
// thread of its own while the caller plays. Driven through the module's one entry point, against
// the sound server that scripts/e2e-env starts, which the test watches through pactl.
// scripts/test runs it again under ThreadSanitizer (KESTRIMO_TSAN).

#include "sound/module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using sound::Pcm;

// Polls every 20 ms until the condition holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The module's output as the program makes it where no GLib loop runs. The program loads the
// module from memory; here it comes from its file, where the sanitizer's reports find its
// functions' names.
std::unique_ptr<sound::Module> MakeOutput() {
    static const auto make = [] {
        void* module = dlopen(KESTRIMO_SOUND_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        void* entry = module ? dlsym(module, "KestrimoMakeSoundModule") : nullptr;
        if (!entry)
            ADD_FAILURE() << KESTRIMO_SOUND_MODULE_FILE << ": " << dlerror();
        return reinterpret_cast<decltype(&KestrimoMakeSoundModule)>(entry);
    }();
    return std::unique_ptr<sound::Module>(make ? make(false) : nullptr);
}

// A sine tone. Sounds up to 1 MiB go to the server's sample cache, longer ones through a
// stream: 16-bit mono at 44.1 kHz stays in the cache up to 11 s, while 8 channels of floats at
// 192 kHz, 6 MB a second, stream even a short sound.
Pcm Tone(Pcm::Format format, int channels, unsigned rate, double pitch, double seconds) {
    Pcm pcm{format, channels, rate, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = 0.25 * std::sin(2 * std::numbers::pi * pitch * i / rate);
        const auto s16 = static_cast<std::int16_t>(32767 * value);
        const auto f32 = static_cast<float>(value);
        for (int channel = 0; channel < channels; ++channel) {
            if (format == Pcm::Format::S16)
                pcm.samples.append(reinterpret_cast<const char*>(&s16), sizeof s16);
            else
                pcm.samples.append(reinterpret_cast<const char*>(&f32), sizeof f32);
        }
    }
    return pcm;
}
Pcm Cached(double pitch, double seconds = 2) {
    return Tone(Pcm::Format::S16, 1, 44100, pitch, seconds);
}
Pcm Streamed(double pitch) {
    return Tone(Pcm::Format::Float, 8, 192000, pitch, 0.3);
}
// Longer than any wait here: only a cut-off ends it in time.
Pcm LongStreamed(double pitch) {
    return Tone(Pcm::Format::S16, 1, 44100, pitch, 15);
}

// How the output names the samples it puts in the server's cache.
std::string SamplePrefix() {
    return "kestrimo-" + std::to_string(getpid()) + "-";
}

// What a command prints, and whether it succeeded.
bool Run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(("LC_ALL=C " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        if (output)
            output->append(buffer, n);
    return pclose(pipe) == 0;
}

// The sound server as pactl sees it. The test speaks to it through a process of its own: the
// libpulse in this one is the output's alone, as in the program.
class Server {
public:
    bool ready() { return Run("pactl info"); }

    // The samples this process left in the sample cache.
    std::vector<std::string> samples() {
        std::string listing;
        Run("pactl list short samples", &listing);
        std::vector<std::string> names;
        std::istringstream lines(listing);
        for (std::string index, name, rest; lines >> index >> name && std::getline(lines, rest);)
            if (name.starts_with(SamplePrefix()))
                names.push_back(name);
        return names;
    }
    // What plays: a cached sound under its sample's name, a stream under the program's.
    struct Playing {
        std::string index;
        std::string name;
    };
    std::vector<Playing> playing() {
        std::string listing;
        Run("pactl list sink-inputs", &listing);
        std::vector<Playing> inputs;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            const auto value = [&](std::string_view key) -> std::optional<std::string> {
                const auto at = line.find(key);
                return at == std::string::npos ? std::nullopt
                                               : std::optional(line.substr(at + key.size()));
            };
            if (const auto index = value("Sink Input #"))
                inputs.push_back({*index, {}});
            else if (const auto name = value("media.name = \""); name && !inputs.empty())
                inputs.back().name = name->substr(0, name->rfind('"'));
        }
        return inputs;
    }
    std::size_t streams() {
        const std::vector<Playing> inputs = playing();
        return static_cast<std::size_t>(std::count_if(
            inputs.begin(), inputs.end(), [](const Playing& p) { return p.name == "Kestrimo"; }));
    }
    bool cachedSoundPlays() {
        const std::vector<Playing> inputs = playing();
        return std::any_of(inputs.begin(), inputs.end(),
                           [](const Playing& p) { return p.name.starts_with(SamplePrefix()); });
    }
    // Stops whatever still plays, so that the next test starts in silence.
    void silence() {
        for (const Playing& input : playing())
            Run("pactl kill-sink-input " + input.index);
    }
};

std::string Describe(const std::vector<Server::Playing>& inputs) {
    std::string text = std::to_string(inputs.size()) + " playing:";
    for (const Server::Playing& input : inputs)
        text += " " + input.name;
    return text;
}

class ThreadedOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << "no sound server: run the test through scripts/e2e-env";
        output = MakeOutput();
        ASSERT_TRUE(output);
    }
    // The output first: a sound it asked for may start on the server as it ends.
    void TearDown() override {
        output.reset();
        server.silence();
    }

    Server server;
    std::unique_ptr<sound::Module> output;
};

// A burst of sounds over each other, cached and streamed, faster than the server answers: the
// caller's thread plays while the loop's thread uploads, starts and cuts off. The last sound
// alone plays, the cache keeps four, and the output takes them away as it ends.
TEST_F(ThreadedOutput, EachSoundCutsOffTheOneBefore) {
    std::ifstream in(KESTRIMO_ALERT, std::ios::binary);
    const std::optional<Pcm> alert =
        output->decode(std::string{std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(alert) << KESTRIMO_ALERT;
    const std::vector<Pcm> sounds{Cached(330), *alert,        Streamed(550), Cached(660),
                                  Cached(770), Streamed(880), Cached(990)};
    for (int round = 0; round < 3; ++round)
        for (const Pcm& sound : sounds)
            output->play(sound);
    output->play(Cached(330, 8)); // long enough to be seen alone on a slow machine

    const auto lastAlone = [&] {
        const std::vector<Server::Playing> inputs = server.playing();
        return inputs.size() == 1 && inputs.front().name.starts_with(SamplePrefix());
    };
    EXPECT_TRUE(WaitUntil(lastAlone)) << Describe(server.playing());
    const std::size_t cached = server.samples().size();
    EXPECT_GE(cached, 1u);
    EXPECT_LE(cached, 4u);
    output.reset();
    EXPECT_EQ(server.samples().size(), 0u);
}

// A stream is dropped once drained, on the loop's thread. A later sound cuts one off, even one
// the server has not yet made: the sounds are made beforehand, so that nothing but the calls
// themselves comes between two plays.
TEST_F(ThreadedOutput, StreamsPlayToTheirEndOrAreCutOff) {
    const auto started = [&] { return server.streams() == 1; };
    const auto ended = [&] { return server.streams() == 0; };
    output->play(Streamed(440));
    ASSERT_TRUE(WaitUntil(started)) << Describe(server.playing());
    ASSERT_TRUE(WaitUntil(ended)) << Describe(server.playing());

    std::vector<Pcm> sounds{LongStreamed(660), Streamed(880)};
    for (Pcm& sound : sounds)
        output->play(std::move(sound));
    ASSERT_TRUE(WaitUntil(started)) << Describe(server.playing());
    ASSERT_TRUE(WaitUntil(ended)) << Describe(server.playing());

    // A cached sound, once on the server, starts at once: each stream before it is cut off
    // while the server makes it.
    output->play(Cached(550));
    const auto cachedPlays = [&] { return server.cachedSoundPlays(); };
    ASSERT_TRUE(WaitUntil(cachedPlays)) << Describe(server.playing());
    sounds.clear();
    for (int i = 0; i < 5; ++i) {
        sounds.push_back(LongStreamed(330));
        sounds.push_back(Cached(550));
    }
    for (Pcm& sound : sounds)
        output->play(std::move(sound));
    EXPECT_TRUE(WaitUntil(cachedPlays)) << Describe(server.playing());
    EXPECT_TRUE(WaitUntil(ended)) << Describe(server.playing());
}

// The output ended at each step of a sound: connecting, playing from the cache, streaming, in
// the middle of a burst. It leaves nothing on the server, and the next one plays anew.
TEST_F(ThreadedOutput, EndsWhilePlaying) {
    struct Step {
        const char* name;
        std::function<bool(sound::Module&, Server&)> reach; // false: never reached
    };
    const std::vector<Step> steps{
        {"connecting", [](sound::Module& out, Server&) { return out.play(Cached(440)), true; }},
        {"playing from the cache",
         [](sound::Module& out, Server& server) {
             out.play(Cached(550));
             return WaitUntil([&] { return server.cachedSoundPlays(); });
         }},
        {"streaming",
         [](sound::Module& out, Server& server) {
             out.play(LongStreamed(660));
             return WaitUntil([&] { return server.streams() == 1; });
         }},
        {"in a burst",
         [](sound::Module& out, Server&) {
             for (int i = 0; i < 10; ++i)
                 out.play(i % 3 ? Cached(300 + 50 * i) : Streamed(300 + 50 * i));
             return true;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!output)
            output = MakeOutput();
        ASSERT_TRUE(output);
        EXPECT_TRUE(step.reach(*output, server)) << Describe(server.playing());
        output.reset();
        // The output waits for its samples' removal; its streams go with its connection, which
        // the server sees closed in its own time.
        EXPECT_EQ(server.samples().size(), 0u);
        const auto noStream = [&] { return server.streams() == 0; };
        EXPECT_TRUE(WaitUntil(noStream)) << Describe(server.playing());
    }
}

} // namespace
