// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

namespace files {

// Reads a whole Windows bitmap file, as the skin loader does. Throws Error with
//   "Impossible d'ouvrir le fichier <path>"  when the file cannot be opened, or is no regular
//                                            file (OpenRegularFile); shownPath, when given,
//                                            stands for the path in the message,
//   "Erreur de lecture du flux"              when it ends before its header or pixels are complete,
//   "Image bitmap incorrecte"                when it is not a bitmap, or its header is refused
//                                            (a palette of more than 256 colours, a colour
//                                            mask of all 32 bits, a picture over the limit).
// A file of zero length is no error: it gives a null (empty) image.
QImage LoadBitmap(const QString& path, const QString& shownPath = {});

// The largest picture, counted as the tile made from it, four bytes a pixel.
constexpr qint64 kBitmapPictureLimit = qint64(128) << 20;

// The same for the bytes of a file already read: every error but the first. A lower limit
// lets the fuzz target spend its time on the format rather than on filling huge pictures.
QImage DecodeBitmap(const QByteArray& bytes, qint64 pictureLimit = kBitmapPictureLimit);

} // namespace files
