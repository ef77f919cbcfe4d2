#include "discovery.h"

#include "framework/error.h"

#include <QCoreApplication>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace skins {

namespace {

// Only the ASCII letters change case here: a Unicode rule would turn the dotless "ı" into "I"
// and let "tıc.wav" pass as "TIC".
char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool SameNameIgnoringCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode()))
            return false;
    return true;
}

} // namespace

QList<FolderEntry> ListFolder(const QString& path) {
    QList<FolderEntry> entries;
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems don't fill d_type; a symbolic link counts as what it points to.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            isFolder = fstatat(dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.append({QFile::decodeName(name), isFolder});
    }
    closedir(dir);
    return entries;
}

bool IsSkinFolder(const QString& programDir, const QString& name) {
    QCoreApplication::processEvents();
    static const QString prefixes = QStringLiteral("|MIN|CAS|FLA|GOO|BOM|TIC|DEA|");
    bool valid = true;
    // The name is decoded from the file system's bytes; a non-ASCII character among the first
    // three matches no prefix, whatever its encoding, and neither does an undecodable byte.
    for (const FolderEntry& entry : ListFolder(programDir + name)) {
        if (entry.name.startsWith(u'.') || entry.isFolder)
            continue;
        QString key = entry.name.left(3);
        for (QChar& c : key)
            c = QChar(AsciiUpper(c.unicode()));
        if (!prefixes.contains(u'|' + key + u'|'))
            valid = false;
    }
    return valid;
}

void CheckComponentName(const QString& name, const QStringList& taken) {
    bool identifier = !name.isEmpty() && (IsAsciiLetter(name[0]) || name[0] == u'_');
    for (QChar c : name)
        identifier = identifier && (IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_');
    if (!identifier)
        throw framework::Error((QStringLiteral("''") + name +
                                QStringLiteral("'' n'est pas un nom de composant correct"))
                                   .toStdString());
    for (const QString& other : taken)
        if (SameNameIgnoringCase(name, other))
            throw framework::Error(
                (QStringLiteral("Un composant nommé ") + name + QStringLiteral(" existe déjà"))
                    .toStdString());
}

QChar NextKeyCharacter(QChar key) {
    const QChar next(static_cast<char16_t>(key.unicode() + 1));
    return next == u':' ? QChar(u'A') : next;
}

QKeySequence SkinShortcut(QChar key) {
    const char16_t c = key.unicode();
    // "^" alone is the Ctrl prefix with no key after it.
    if (c == u'^')
        return {};
    // Qt's code for the key of a printable ASCII character is that character, capitals for
    // letters. A space, a control character or anything beyond ASCII names no key on a US layout.
    if (c > u' ' && c <= u'~')
        return QKeySequence(static_cast<int>(AsciiUpper(c)));
    return {};
}

} // namespace skins
