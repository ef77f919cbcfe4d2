#pragma once

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>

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

// Answers the modal dialogs that a call opens, in order: each new modal window gets the next
// answer. A modal window runs its own loop, so the answers come from a timer that looks for
// it. A window beyond the script is counted as unexpected and rejected, so no test hangs.
class ModalScript : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalScript(std::deque<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(5);
    }

    int unexpected = 0;
    bool done() const { return m_answers.empty(); }

protected:
    // The same window shown again is a new dialog to answer.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == m_current) {
            watched->removeEventFilter(this);
            m_current = nullptr;
        }
        return false;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == m_current)
            return; // not answered yet, or an answer that left it open
        m_current = modal;
        if (!modal)
            return;
        modal->installEventFilter(this);
        if (m_answers.empty()) {
            ++unexpected;
            QMetaObject::invokeMethod(modal, "reject");
            return;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(modal);
    }

    std::deque<Answer> m_answers;
    QPointer<QWidget> m_current;
    QTimer m_poll;
};
