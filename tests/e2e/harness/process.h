// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Polls the condition every 20 ms until it holds or the deadline passes; the last answer is
// the result. Every wait of the end-to-end tests goes through here: no fixed sleeps.
bool WaitUntil(const std::function<bool()>& condition, Millis timeout = 5000ms);

// A child process. It gets SIGKILL if the test process dies, and is killed and reaped when
// this object goes away, so no test leaves a process behind.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        std::map<std::string, std::string> env; // added to (or replacing) ours
        std::string output;                     // stdout and stderr go here; empty: /dev/null
        std::string stdoutFile;                 // stdout alone goes here instead, if set
    };

    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return m_pid; }
    bool running();
    // The raw wait status once the process has ended.
    std::optional<int> status();
    bool waitExit(Millis timeout);
    void kill();

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// Runs a short command to its end (xdotool, pactl) and returns its exit code, or -1 if it
// did not end within the timeout.
int RunCommand(const std::vector<std::string>& argv, Millis timeout = 10000ms);

// "exited with 0", "killed by signal 9".
std::string DescribeStatus(int status);

} // namespace e2e
