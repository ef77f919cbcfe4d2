// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child processes for the tests and follows them by polling. The constructor builds the
// argument and environment arrays, forks, and lets the child redirect its streams and exec. After
// that the parent learns the outcome through status(), which reaps the child and stores its raw
// wait status; running(), waitExit() and kill() all rest on that stored value. RunCommand wraps
// one such object for a short command.
extern char** environ;

namespace e2e {

bool WaitUntil(const std::function<bool()>& condition, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look after the deadline: a condition met during the final sleep still counts, and a
    // zero timeout still asks once.
    return condition();
}

namespace {

[[noreturn]] void ChildFail(const char* what) {
    const std::string text = std::string("e2e: ") + what + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] auto n = write(STDERR_FILENO, text.data(), text.size());
    _exit(127);
}

// Appending matters when stdout and stderr name the same file: each is opened separately, and
// without O_APPEND they would overwrite each other.
void RedirectTo(const std::string& path, int fd) {
    const int file = path.empty() ? open("/dev/null", O_WRONLY)
                                  : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0 || dup2(file, fd) < 0)
        ChildFail("redirect");
    close(file);
}

} // namespace

Process::Process(const Options& options) {
    if (options.argv.empty())
        throw std::invalid_argument("Process: empty command");

    // Everything the child needs is built before fork: after it, only async-signal-safe calls.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.env)
        env[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    // These pointers reach into envStrings, which must not change until the exec.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // The death signal works only from this call on. If the parent died before it, getppid()
        // no longer matches and the child leaves by itself.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        RedirectTo(options.output, STDERR_FILENO);
        RedirectTo(options.stdoutFile.empty() ? options.output : options.stdoutFile, STDOUT_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        // execvpe searches PATH for bare names such as "xdotool".
        execvpe(argv[0], argv.data(), envp.data());
        ChildFail(argv[0]);
    }
}

Process::~Process() {
    kill();
}

std::optional<int> Process::status() {
    // Once reaped, the pid may belong to another process, so it is not waited for again.
    if (!m_status && m_pid > 0) {
        int st = 0;
        if (waitpid(m_pid, &st, WNOHANG) == m_pid)
            m_status = st;
    }
    return m_status;
}

bool Process::running() {
    return !status().has_value();
}

bool Process::waitExit(Millis timeout) {
    return WaitUntil([this] { return !running(); }, timeout);
}

void Process::kill() {
    // running() reaps a child that has already ended, so the signal goes only to one still
    // unreaped.
    if (m_pid > 0 && running()) {
        ::kill(m_pid, SIGKILL);
        int st = 0;
        if (waitpid(m_pid, &st, 0) == m_pid)
            m_status = st;
    }
}

int RunCommand(const std::vector<std::string>& argv, Millis timeout) {
    Process p({.argv = argv, .env = {}, .output = {}, .stdoutFile = {}});
    // On a timeout the destructor of p kills the command.
    if (!p.waitExit(timeout))
        return -1;
    const int st = *p.status();
    // A command ended by a signal also gives -1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string DescribeStatus(int status) {
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

} // namespace e2e
