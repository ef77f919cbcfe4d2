// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace files {

// The text of a failed file operation, from the system's error number.
std::string IoErrorText(int error);

// A file bound to a path and opened within one operation. Every open, write and close is
// checked and raises Error with IoErrorText. A failing step closes the file before it raises,
// so no operation ever leaves it open. Only a regular file is opened (OpenRegularFile): a
// folder, a FIFO or a device gives "Accès au fichier refusé".
class TextFile {
public:
    explicit TextFile(std::string path) : m_path(std::move(path)) {}
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const std::string& path() const { return m_path; }

    // Opens for writing at its start, creating the file when missing; what it holds stays.
    void openOrCreate();
    // Opens the existing file for writing at its end; a missing file is an error.
    void append();
    // Takes the open file's exclusive advisory lock (flock), which other programs writing it
    // through this class take too; close releases it. Raises "Accès au fichier refusé", as for
    // a file that cannot be written, when another holds it past the deadline. On a file system
    // without such locks it goes on without one, as writing worked before there were locks.
    void lock(std::chrono::milliseconds deadline);
    // Empties the open file in place: a program waiting for its lock writes to this same file
    // afterwards, where a new file put in its place would exclude nothing.
    void truncate();
    void write(std::string_view bytes);
    // Puts what was written on the disk (fdatasync), so that a power cut after it loses
    // nothing. A file system that cannot flush a file goes on without it.
    void sync();
    void close();

    // True when the file exists and its last byte is neither CR nor LF: its last line has no
    // line end. Never raises; a file that cannot be read counts as ending with a line end.
    static bool endsInsideALine(const std::string& path);

private:
    void open(int flags);
    [[noreturn]] void fail(int error);

    std::string m_path;
    int m_fd = -1;
};

// Reads a whole file. Raises "Impossible d'ouvrir le fichier <path>" when it cannot be opened
// for reading or read to its end, and for anything but a regular file (a folder, a device).
std::string ReadWholeFile(const std::string& path);

} // namespace files
