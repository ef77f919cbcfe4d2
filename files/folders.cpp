// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace files {
namespace {

// A file name is bytes. Qt would decode bytes that are not UTF-8 to U+FFFD, and the name could
// not be found again (a folder of Latin-1 name could not be listed, and would look empty).
// Such a name keeps each byte above 0x7F as a lone surrogate U+DC80-U+DCFF instead, and
// gets it back when encoded.
QString DecodeFileName(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(bytes);
    if (!utf8.hasError())
        return name;
    name.clear();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        name += QChar(static_cast<char16_t>(byte < 0x80 ? byte : 0xDC00 + byte));
    }
    return name;
}

} // namespace

QString ProgramDir() {
    // The link's text, not its canonical path: that stays right while a rebuild has replaced
    // the running file (the text then ends in " (deleted)").
    return ProgramDirOf(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

QString ProgramDirOf(const QString& programFile) {
    QString dir = QFileInfo(programFile).path();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray bytes;
    qsizetype run = 0; // start of the characters not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i; // a pair, whose second half may lie in the escape range
            continue;
        }
        if (c < 0xDC80 || c > 0xDCFF)
            continue;
        bytes += QFile::encodeName(name.mid(run, i - run));
        bytes += static_cast<char>(c - 0xDC00);
        run = i + 1;
    }
    return bytes + QFile::encodeName(name.mid(run));
}

bool EntryExists(const QString& path) {
    struct stat st = {};
    return lstat(EncodeFileName(path).constData(), &st) == 0;
}

QList<FolderEntry> ListFolder(const QString& path) {
    QList<FolderEntry> entries;
    DIR* dir = opendir(EncodeFileName(path).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems don't fill d_type; a symbolic link counts as what it points to.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st = {};
            const int fd = dirfd(dir);
            isFolder = fd >= 0 && fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.append({DecodeFileName(name), isFolder});
    }
    closedir(dir);
    return entries;
}

} // namespace files
