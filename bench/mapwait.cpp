// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// mapwait [--timeout SECONDS] PROGRAM [ARGS...]
//
// Starts PROGRAM and reports how long it took until its first top-level window was mapped and
// viewable. Event-driven: it listens to the root window's substructure (the window manager's
// frame being mapped, or the program's own window where there is no window manager) and to
// the program's window itself, and never polls.
//
// Prints one line once the window is viewable: "PID MILLISECONDS WINDOW CPU" (the program's own
// window, not the frame, in hex; CPU: the milliseconds of CPU time the program had used by
// then, every thread's, ended ones too), then stays the program's parent until it ends, and exits
// with its status. The program's own output goes to standard error. Prints "FAIL reason" and exits
// with 1 if the program ends or the timeout passes first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A window that vanished between its event and our look at it must not end the run.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

std::optional<pid_t> WindowPid(Display* dpy, Window w) {
    static const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The parent of a process, from /proc; 0 once it is gone.
// The process's CPU clock: its threads' time, those that have ended included, to the
// nanosecond. The threads' own counters in /proc would miss a thread that ended before.
double CpuMs(pid_t pid) {
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(end + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// The program itself, or a process it started.
bool Ours(pid_t pid, pid_t program) {
    for (int depth = 0; pid > 1 && depth < 8; ++depth, pid = ParentOf(pid))
        if (pid == program)
            return true;
    return false;
}

// Every window of the program at or below w: the window manager puts the program's window a
// level or two down in its frame.
void OwnWindows(Display* dpy, Window w, pid_t program, int depth, std::vector<Window>& own) {
    if (const auto pid = WindowPid(dpy, w); pid && Ours(*pid, program))
        own.push_back(w);
    if (depth == 4)
        return;
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            OwnWindows(dpy, children[i], program, depth + 1, own);
        if (children)
            XFree(children);
    }
}

// The program's first viewable window that the window manager manages (not a menu or a
// tooltip), or None. Listens to the map of every window of the program it sees.
Window ViewableOwnWindow(Display* dpy, pid_t program, std::set<Window>& heard) {
    std::vector<Window> own;
    OwnWindows(dpy, DefaultRootWindow(dpy), program, 0, own);
    bool listening = false;
    for (Window w : own)
        if (heard.insert(w).second) {
            XSelectInput(dpy, w, StructureNotifyMask);
            listening = true;
        }
    // A map that came before we listened shows in the look below.
    if (listening)
        XSync(dpy, False);
    for (Window w : own) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect)
            return w;
    }
    return None;
}

int Usage() {
    std::fprintf(stderr, "usage: mapwait [--timeout SECONDS] PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    double timeoutMs = 30000;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutMs = std::atof(argv[2]) * 1000;
        first = 3;
    }
    if (first >= argc)
        return Usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::printf("FAIL no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False); // the server listens for us before the program exists

    const double start = Now();
    const pid_t child = fork();
    if (child < 0) {
        std::printf("FAIL fork\n");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        dup2(STDERR_FILENO, STDOUT_FILENO); // our standard output carries the report alone
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    // Any change among the top-level windows, or a map of one of the program's windows, is a
    // moment to look; the 200 ms wake-ups only notice a program that ended.
    std::set<Window> heard;
    Window own = None;
    bool mapped = false;
    std::string failure;
    double mappedAt = 0;
    while (!mapped) {
        bool look = false;
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            look = look || event.type == MapNotify || event.type == ReparentNotify ||
                   event.type == CreateNotify;
        }
        if (look) {
            mappedAt = Now(); // the event's arrival, not the end of our look
            own = ViewableOwnWindow(dpy, child, heard);
            mapped = own != None;
        }
        if (mapped)
            break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            failure = "the program ended before mapping a window";
            break;
        }
        const double left = start + timeoutMs - Now();
        if (left <= 0) {
            failure = "no window mapped in time";
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            break;
        }
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left < 200 ? left : 200));
    }
    const double elapsed = mappedAt - start;
    const double cpu = mapped ? CpuMs(child) : 0;
    if (!mapped) {
        std::printf("FAIL %s\n", failure.c_str());
        return 1;
    }
    // An unread clock is "nan": the budgets then fail rather than pass on nothing.
    if (cpu < 0)
        std::printf("%d %.2f 0x%lx nan\n", static_cast<int>(child), elapsed, own);
    else
        std::printf("%d %.2f 0x%lx %.2f\n", static_cast<int>(child), elapsed, own, cpu);
    std::fflush(stdout);
    XCloseDisplay(dpy);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
