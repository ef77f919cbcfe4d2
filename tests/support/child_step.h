// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads the pipe's read end until its end (true) or the deadline (false), appending what comes
// to text.
inline bool ReadToEnd(int fd, std::chrono::steady_clock::time_point end, std::string& text) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// Runs a step in a child process and returns the text the step returns, or nothing when it has
// not ended by the deadline (it is then killed) or did not end normally. A step that blocks (a
// FIFO opened for want of its other end) or never ends (/dev/zero read to its end) so fails its
// test instead of hanging the suite.
inline std::optional<std::string>
InChildProcess(const std::function<std::string()>& step,
               std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        try {
            text = step();
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t written = ::write(fds[1], text.data() + at, text.size() - at);
            if (written <= 0)
                ::_exit(2);
            at += static_cast<std::size_t>(written);
        }
        ::_exit(0); // no exit handlers: they belong to the parent
    }
    ::close(fds[1]);
    std::string text;
    const bool ended = ReadToEnd(fds[0], std::chrono::steady_clock::now() + deadline, text);
    ::close(fds[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// Runs count steps at once, step(0) … step(count - 1), each in a child process of its own. The
// children wait for one another before their step, so that the steps overlap. True when every
// step returned true by the deadline; a child still running then is killed.
inline bool InChildProcessesAtOnce(int count, const std::function<bool(int)>& step,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    // A child's step starts when the start pipe's read end sees the end of the pipe, that is
    // when the parent has closed the write end after the last fork. The done pipe sees its end
    // when every child has ended, as each child holds its write end until it exits.
    int start[2], done[2];
    if (::pipe(start) != 0)
        return false;
    if (::pipe(done) != 0) {
        ::close(start[0]);
        ::close(start[1]);
        return false;
    }
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            ::close(start[1]);
            ::close(done[0]);
            char byte;
            while (::read(start[0], &byte, 1) < 0 && errno == EINTR) {
            }
            bool ok = false;
            try {
                ok = step(i);
            } catch (const std::exception&) {
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(done[1]);
    std::string nothing; // the children write nothing: only the pipe's end is awaited
    const bool ended = ReadToEnd(done[0], std::chrono::steady_clock::now() + deadline, nothing);
    ::close(done[0]);
    bool ok = ended && static_cast<int>(children.size()) == count;
    for (const pid_t pid : children) {
        if (!ended)
            ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}
