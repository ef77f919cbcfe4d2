#include "discovery.h"

#include "framework/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStringDecoder>

#include <optional>
#include <utility>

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

// A file name is bytes. Qt would decode bytes that are not UTF-8 to U+FFFD, and the name could
// not be found again (a folder of Latin-1 name could not be listed, so it would pass the skin
// test). Such a name keeps each byte above 0x7F as a lone surrogate U+DC80-U+DCFF instead, and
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

bool SameNameIgnoringCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode()))
            return false;
    return true;
}

bool Exists(const QString& path) {
    struct stat st {};
    return lstat(EncodeFileName(path).constData(), &st) == 0;
}

// folder (ending in "/") + the entry called name, or else the best entry of that name in any
// case (FindSkinFile); a null text where there is neither.
QString FindEntry(const QString& folder, const QString& name, bool wantFolder) {
    if (Exists(folder + name))
        return folder + name;
    // Entries of the kind wanted first, then byte order.
    const auto rank = [&](const FolderEntry& entry) {
        return std::pair(entry.isFolder != wantFolder, EncodeFileName(entry.name));
    };
    std::optional<FolderEntry> best;
    for (const FolderEntry& entry : ListFolder(folder))
        if (SameNameIgnoringCase(entry.name, name) && (!best || rank(entry) < rank(*best)))
            best = entry;
    return best ? folder + best->name : QString();
}

} // namespace

QString FindSkinFile(const QString& skinDir, const QString& name) {
    const QString asked = skinDir + name;
    if (name.isEmpty() || Exists(asked))
        return asked;
    // The skin folder's own name may differ in case too ("DEFAULT" for "Default").
    QString dir = skinDir;
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const qsizetype slash = dir.lastIndexOf(u'/');
    QString found;
    if (slash >= 0 && slash + 1 < dir.size())
        found = FindEntry(dir.left(slash + 1), dir.mid(slash + 1), true);
    found = FindEntry(found.isNull() ? skinDir : found + u'/', name, false);
    return found.isNull() ? asked : found;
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
            struct stat st {};
            isFolder = fstatat(dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.append({DecodeFileName(name), isFolder});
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

SkinShortcut::SkinShortcut(QChar key, const std::function<bool(QChar)>& layoutHasPlainKey) {
    const char16_t c = key.unicode();
    if (c >= u'1' && c <= u'9')
        m_kind = Kind::Digit;
    else if (IsAsciiLetter(key))
        m_kind = Kind::Letter;
    else if (c != u'^' && layoutHasPlainKey(key)) // "^" alone is the Ctrl prefix, no key
        m_kind = Kind::Character;
    if (m_kind != Kind::None) {
        m_key = QChar(AsciiUpper(c));
        m_text = QString(m_key);
    }
}

bool SkinShortcut::matches(const QKeyEvent& event) const {
    constexpr auto refused = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                             Qt::MetaModifier | Qt::GroupSwitchModifier | Qt::KeypadModifier;
    if (event.modifiers() & refused)
        return false;
    switch (m_kind) {
    case Kind::Digit:
        return framework::MainBlockDigit(event) == m_key.digitValue();
    case Kind::Letter:
        return event.key() == Qt::Key_A + (m_key.unicode() - u'A');
    case Kind::Character:
        return !framework::MainBlockDigit(event) && event.text() == m_key;
    case Kind::None:
        break;
    }
    return false;
}

} // namespace skins
