// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace framework {
namespace {

// The signal handler's end of the pair, and the event loop's.
std::array<int, 2> g_pair = {-1, -1};
bool g_requested = false;

// Only async-signal-safe calls here: one byte into the pair, errno left as it was. A full
// pair already holds a request, so a failed write loses nothing.
extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

void QuitOnTerminationSignals() {
    // Called again (the tests do), it starts afresh with no signal noted.
    g_requested = false;
    if (g_pair[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair.data()) != 0)
        return; // no pair: the signals keep their default action
    auto* notifier =
        new QSocketNotifier(g_pair[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        std::array<char, 64> bytes;
        while (::read(g_pair[1], bytes.data(), bytes.size()) > 0) {
        }
        g_requested = true;
        // Not quit(): before the program's loop has started (an error box at start-up) it does
        // nothing. exit() ends every loop running, the dialogs' own included, and any loop
        // begun after it returns at once, so the start-up runs to its end without waiting.
        QCoreApplication::exit(0);
    });

    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

bool TerminationRequested() {
    return g_requested;
}

// FIXME: works around Qt ending its D-Bus thread from a static destructor, racing the leak
// check; drop it once Qt joins that thread before exit.
void LetThreadsEndBeforeTheLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    // Exit handlers run last registered first; the sanitizer's check was registered before main.
    std::atexit([] {
        const auto threads = [] {
            int count = 0;
            if (DIR* tasks = ::opendir("/proc/self/task")) {
                while (const dirent* entry = ::readdir(tasks))
                    count += entry->d_name[0] != '.';
                ::closedir(tasks);
            }
            return count;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (threads() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
#endif
}

} // namespace framework
