// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Real files for tests: their bytes, and the faults a disk gives (a file taken away or made
// read-only, a full disk).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The whole content of a regular file as bytes; empty when it cannot be read, and for a device
// such as /dev/full, which has no end.
inline QByteArray ReadBytes(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Makes the entries under root: "name" an empty file, "name/" a folder, "a/b" a file in a
// folder, "link -> target" a symbolic link (target relative to the link).
inline void MakeEntries(const QString& root, const QStringList& entries) {
    QDir(root).mkpath(".");
    for (const QString& entry : entries) {
        const QString path = root + '/' + entry.section(" -> ", 0, 0);
        if (entry.contains(" -> ")) {
            QVERIFY2(QFile::link(entry.section(" -> ", 1), path), qPrintable(entry));
        } else if (entry.endsWith('/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        }
    }
}

// How many file descriptors the process holds: a failed operation must not leave one open.
inline int OpenDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count());
}

// Makes a file or folder immutable while it lives. Root ignores permission bits, but not this:
// writing, appending, truncating or creating inside fails with EPERM.
class Immutable {
public:
    explicit Immutable(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        m_ok = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_flags) == 0;
        if (m_ok) {
            int on = m_flags | FS_IMMUTABLE_FL;
            m_ok = ::ioctl(m_fd, FS_IOC_SETFLAGS, &on) == 0;
        }
    }
    ~Immutable() {
        if (m_ok)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    // False where the file system or the user's rights do not allow it.
    bool ok() const { return m_ok; }

private:
    int m_fd;
    int m_flags = 0;
    bool m_ok = false;
};

// A file system of one page of its own over a folder, holding a file that fills it: writing more
// to that file fails with ENOSPC, as on a full disk. It is mounted in a mount namespace private
// to the test process, so nothing outside sees it. Needs root; ok() tells whether it worked.
class FullDisk {
public:
    static constexpr int PageSize = 4096;

    FullDisk(const QString& folder, const QString& file, const QByteArray& bytes)
        : m_folder(QFile::encodeName(folder)) {
        static const bool privateMounts =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_ok = privateMounts && bytes.size() == PageSize &&
               ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=4k") == 0;
        if (m_ok)
            WriteBytes(file, bytes);
    }
    ~FullDisk() {
        if (m_ok)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_folder;
    bool m_ok = false;
};

// The ways a file is taken from the program between two uses: deleted, a folder in its place, a
// link to a device (/dev/full, which would take every write and keep nothing), or made
// immutable.
enum class FileFault { Deleted, Folder, Device, Immutable };
Q_DECLARE_METATYPE(FileFault)

// Puts a fault in a file's place, until restore() puts the file's own bytes back. An immutable
// file is made writable again at the latest when this goes.
class FaultyFile {
public:
    FaultyFile(const QString& path, FileFault fault)
        : m_path(path), m_fault(fault), m_bytes(ReadBytes(path)) {
        if (fault == FileFault::Immutable) {
            m_immutable.emplace(path);
            return;
        }
        QFile::remove(path);
        if (fault == FileFault::Folder)
            QDir().mkpath(path);
        else if (fault == FileFault::Device)
            QFile::link(QStringLiteral("/dev/full"), path);
    }
    // Whether the fault is in place: only an immutable file may not be, where the file system
    // or the user's rights do not allow it (a test skips then).
    bool ok() const {
        const QFileInfo info(m_path);
        switch (m_fault) {
        case FileFault::Deleted:
            return !info.exists() && !info.isSymLink();
        case FileFault::Folder:
            return info.isDir();
        case FileFault::Device:
            return info.symLinkTarget() == QStringLiteral("/dev/full");
        case FileFault::Immutable:
            return m_immutable->ok();
        }
        return false;
    }
    void restore() {
        m_immutable.reset();
        if (m_fault == FileFault::Folder)
            QDir().rmdir(m_path);
        else
            QFile::remove(m_path);
        WriteBytes(m_path, m_bytes);
    }

private:
    QString m_path;
    FileFault m_fault;
    QByteArray m_bytes;
    std::optional<Immutable> m_immutable;
};
