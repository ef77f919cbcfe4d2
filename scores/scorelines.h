// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringView>

#include <array>
#include <string>
#include <vector>

namespace scores {

// The text before the first "|" of the line; the line loses that text and the "|". A line
// without "|" gives the empty text and stays whole.
QStringView NextField(QStringView& line);

// The four cells a line of the score file shows: the name, the date, three spaces and the time,
// eight spaces and the rest of the line. A malformed line shifts to the right, never fails.
std::array<QString, 4> RowCells(QStringView line);

// The lines of a score file, split at CR LF, lone CR and lone LF. A line end at the very end
// starts no further line; an empty line anywhere else counts. The file's bytes are kept as they
// are and a line is decoded only when it is asked for, so that a file of a million lines opens
// at the cost of reading it: the table asks only for the rows it shows.
class ScoreLines {
public:
    ScoreLines() = default;
    // Windows-1252 bytes, as in the file.
    explicit ScoreLines(std::string bytes);
    // Raises "Impossible d'ouvrir le fichier <path>" when the file cannot be read.
    static ScoreLines read(const QString& path);

    qsizetype size() const { return static_cast<qsizetype>(m_starts.size()); }
    QString operator[](qsizetype i) const;

private:
    std::string m_bytes;
    std::vector<qsizetype> m_starts; // where each line begins; it runs to the next CR or LF
};

// The table of the Hall of Fame: four columns, a row per line of the file and at least one.
// Until the first reading it holds 15 empty rows. Cells are made when the view asks for them.
class ScoreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kRowsBeforeReading = 15;

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(ScoreLines lines);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ScoreLines m_lines;
    bool m_read = false;
};

} // namespace scores
