// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

namespace files {

// Every file the program reads or writes is opened here, by one rule: only a regular file,
// after following links, is opened. Anything else (a folder, a FIFO, a socket, a device) is
// refused at once, so that nothing waits in open for the other end of a FIFO or reads a device
// such as /dev/zero for ever.
//
// Opens the path with these open(2) flags (O_CLOEXEC is added) and returns the descriptor, or
// -1 with errno set: EISDIR for a folder, ENXIO for any other file that is not a regular one,
// otherwise open's own error (ENOENT for a missing file...).
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0666);

// Reads from the descriptor to its end, appending to bytes. Returns 0, or read's errno.
int ReadToEnd(int fd, std::string& bytes);

// True when the path names anything but a folder (links followed): a file, but also a FIFO or
// a device, which OpenRegularFile then refuses.
bool ExistsAndIsNoFolder(const std::string& path);

// What tells a file's content apart without reading it: a file written to or replaced gets a
// new change time, which no program can set back, or another inode.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file (links followed); nothing for anything else or a missing file.
std::optional<FileStamp> StampOf(const std::string& path);

// A whole regular file. Returns 0, or the errno of the open (as OpenRegularFile) or the read.
int ReadRegularFile(const std::string& path, std::string& bytes);

} // namespace files
