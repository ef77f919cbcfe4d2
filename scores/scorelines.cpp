// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scorelines.h"

#include "files/ansi.h"
#include "files/textfile.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace scores {

// Turns the raw bytes of a score file into table cells on demand. ScoreLines notes where each line
// begins, the model maps a row to a line and decodes it when a view asks for a cell, and RowCells
// cuts that line by repeated NextField calls, each moving the same view past one bar. The fields
// are views into the caller's text, which must outlive them.
QStringView NextField(QStringView& line) {
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return {};
    const QStringView field = line.first(bar);
    line = line.sliced(bar + 1);
    return field;
}

std::array<QString, 4> RowCells(QStringView line) {
    const QStringView name = NextField(line);
    const QStringView date = NextField(line);
    const QStringView time = NextField(line);
    // By now the line holds what follows the third bar. "BOSS|14/12/2024| 01:23|10" leaves "10";
    // "abc", with no bar, gives three empty fields and lands whole in the last cell.
    return {name.toString(), date.toString(), QStringLiteral("   ").append(time),
            QStringLiteral("        ").append(line)};
}

ScoreLines::ScoreLines(std::string bytes) : m_bytes(std::move(bytes)) {
    const char* const data = m_bytes.data();
    const size_t size = m_bytes.size();
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        m_starts.push_back(static_cast<qsizetype>(start));
        // CR LF is one line end: without this skip its LF would count as an empty line. "a\r\nb"
        // gives the starts 0 and 3.
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        m_starts.push_back(static_cast<qsizetype>(start));
}

QString ScoreLines::operator[](qsizetype i) const {
    const std::string_view rest =
        std::string_view(m_bytes).substr(static_cast<size_t>(m_starts[i]));
    // The index is not checked and must be below size(). A last line without an end gives npos, so
    // substr takes all the rest.
    return files::FromWindows1252(rest.substr(0, rest.find_first_of("\r\n")));
}

ScoreLines ScoreLines::read(const QString& path) {
    return ScoreLines(files::ReadWholeFile(QFile::encodeName(path).toStdString()));
}

void ScoreTableModel::setLines(ScoreLines lines) {
    beginResetModel();
    m_lines = std::move(lines);
    m_read = true;
    endResetModel();
}

int ScoreTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (!m_read)
        return kRowsBeforeReading;
    // A view counts rows in an int; a file with more lines shows the first ones.
    const qsizetype rows = std::min<qsizetype>(m_lines.size(), std::numeric_limits<int>::max());
    return std::max(1, static_cast<int>(rows));
}

int ScoreTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ScoreTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || !m_read)
        return {};
    // An empty file still shows its one row, made from an empty line.
    const QString line = index.row() < m_lines.size() ? m_lines[index.row()] : QString();
    return RowCells(line)[static_cast<size_t>(index.column())];
}

Qt::ItemFlags ScoreTableModel::flags(const QModelIndex& index) const {
    // Shown, never selected or edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace scores
