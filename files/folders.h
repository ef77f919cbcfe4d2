// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace files {

// The folder of the running program's file, ending in "/". Computed afresh at each call.
QString ProgramDir();
// The folder of a program file, ending in one "/" (the root stays "/").
QString ProgramDirOf(const QString& programFile);

// The names of the entries of a folder, in the order the file system lists them (not sorted),
// hidden ones included, "." and ".." left out. Folders are those for which isFolder is true.
// A name that is not UTF-8 keeps its bytes, so that a path made from it finds the entry again.
struct FolderEntry {
    QString name;
    bool isFolder = false;
};
QList<FolderEntry> ListFolder(const QString& path);

// The bytes of a path whose names came from ListFolder: a byte it kept comes back as it was.
QByteArray EncodeFileName(const QString& name);

// True when something of that name exists, a link leading nowhere included.
bool EntryExists(const QString& path);

} // namespace files
