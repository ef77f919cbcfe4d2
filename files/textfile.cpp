// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfile.h"

#include "files.h"
#include "framework/error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace files {

std::string IoErrorText(int error) {
    switch (error) {
    case ENOENT:
        return "Fichier introuvable";
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
    case EINVAL:
        return "Nom de fichier incorrect";
    case EMFILE:
    case ENFILE:
        return "Trop de fichiers ouverts";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // Windows refuses a folder opened as a file the same way
    case ENXIO:  // a FIFO, a device or a socket: no file to keep text in
    case ETXTBSY:
        return "Accès au fichier refusé";
    case ENOSPC:
    case EDQUOT:
        return "Disque plein";
    default:
        return "Erreur E/S " + std::to_string(error);
    }
}

TextFile::~TextFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void TextFile::openOrCreate() {
    open(O_WRONLY | O_CREAT);
}

void TextFile::append() {
    open(O_WRONLY | O_APPEND);
}

void TextFile::open(int flags) {
    if (m_fd >= 0)
        close();
    m_fd = OpenRegularFile(m_path, flags);
    if (m_fd < 0)
        fail(errno);
}

void TextFile::lock(std::chrono::milliseconds deadline) {
    // flock has no timeout of its own; polling spares a signal to interrupt it. A holder keeps
    // the lock for one short write, so the first retries almost always get it.
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kLongestPause(10);
    const Clock::time_point end = Clock::now() + deadline;
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // ENOLCK, EOPNOTSUPP...: no locks here
        const Clock::time_point now = Clock::now();
        if (now >= end)
            fail(EACCES); // to the player, a file kept by another copy cannot be written now
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
        pause = std::min(pause * 2, kLongestPause);
    }
}

void TextFile::truncate() {
    while (::ftruncate(m_fd, 0) != 0) {
        if (errno != EINTR)
            fail(errno);
    }
}

void TextFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void TextFile::sync() {
    while (::fdatasync(m_fd) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS)
            return;
        fail(errno); // the bytes may never reach the disk: the player must hear of it
    }
}

void TextFile::close() {
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

void TextFile::fail(int error) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    throw framework::Error(IoErrorText(error));
}

bool TextFile::endsInsideALine(const std::string& path) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    bool inside = false;
    struct stat info;
    char last = 0;
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1)
        inside = last != '\r' && last != '\n';
    ::close(fd);
    return inside;
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    if (ReadRegularFile(path, bytes) != 0)
        throw framework::Error("Impossible d'ouvrir le fichier " + path);
    return bytes;
}

} // namespace files
