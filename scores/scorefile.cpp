#include "scorefile.h"

#include "framework/ansi.h"
#include "framework/files.h"
#include "framework/textfile.h"

#include <QFile>

namespace scores {
namespace {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

constexpr qsizetype kNameLength = 15;

} // namespace

void ScoreFile::createIfMissing(const QString& programDir) {
    m_path = programDir + fileName();
    const std::string path = LocalPath(m_path);
    if (framework::ExistsAndIsNoFolder(path))
        return;
    framework::TextFile file(path);
    file.rewrite();
    file.close();
}

void ScoreFile::appendLine(const QString& line) {
    const std::string path = LocalPath(m_path);
    framework::TextFile file(path);
    file.append();
    std::string bytes = framework::TextFile::endsInsideALine(path) ? "\r\n" : "";
    bytes += framework::ToWindows1252(line);
    bytes += "\r\n";
    file.write(bytes);
    file.close();
}

void ScoreFile::clear() {
    framework::TextFile file(LocalPath(m_path));
    file.rewrite();
    file.close();
}

QString ScoreName(const QString& entered) {
    // The name field is one line: of a name pasted with line breaks, only the first line is
    // kept, or the score line would be split in two.
    qsizetype lineEnd = 0;
    while (lineEnd < entered.size() && entered[lineEnd] != u'\r' && entered[lineEnd] != u'\n')
        ++lineEnd;
    // Composed, "é" is one character, as it is one byte in the file.
    QString name = entered.first(lineEnd).normalized(QString::NormalizationForm_C);
    qsizetype end = 0;
    for (qsizetype count = 0; end < name.size() && count < kNameLength; ++count) {
        // A surrogate pair is one character; a lone half is one too, written as "?".
        const bool pair =
            name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    name.truncate(end);
    for (QChar& c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        else if (c == u'|')
            c = QChar(u'¦');
    }
    return name;
}

QString ScoreLine(const QString& entered, const QString& date, const QString& clockText,
                  const QString& mineCountText) {
    return ScoreName(entered) + u'|' + date + u'|' + clockText + u'|' + mineCountText;
}

} // namespace scores
