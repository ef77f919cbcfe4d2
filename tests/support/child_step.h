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
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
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
