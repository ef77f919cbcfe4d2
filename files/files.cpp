// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

int Refused(mode_t mode) {
    errno = S_ISDIR(mode) ? EISDIR : ENXIO;
    return -1;
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
    // What is known to be no regular file is not even opened: opening a device may do
    // something by itself (a terminal would become ours, a tape would rewind).
    struct stat info = {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return Refused(info.st_mode);
    // It may still be replaced in between. O_NONBLOCK keeps the open of a FIFO from waiting for
    // its other end (for writing it fails with ENXIO), and fstat judges what was opened.
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const mode_t opened = info.st_mode; // a failed fstat leaves no folder: ENXIO
        ::close(fd);
        return Refused(opened);
    }
    // A regular file never makes a read or a write wait; the flag goes all the same, so that
    // the descriptor is an ordinary one.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

int ReadToEnd(int fd, std::string& bytes) {
    struct stat info;
    std::size_t used = bytes.size();
    // Read to the end whatever the size said, as the file may have grown meanwhile.
    bytes.resize(used + (::fstat(fd, &info) == 0 && info.st_size > 0
                             ? static_cast<std::size_t>(info.st_size) + 1
                             : 4096));
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            bytes.resize(used);
            return error;
        }
        used += static_cast<std::size_t>(got);
    }
}

bool ExistsAndIsNoFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; };
    return FileStamp{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

int ReadRegularFile(const std::string& path, std::string& bytes) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return errno;
    const int error = ReadToEnd(fd, bytes);
    ::close(fd);
    return error;
}

} // namespace files
