// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Wave files built byte by byte, for the cases no tool writes.

#include <QByteArray>
#include <QtEndian>

namespace wavebytes {

inline QByteArray U16(quint16 v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    return QByteArray(bytes, 2);
}
inline QByteArray U32(quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    return QByteArray(bytes, 4);
}

inline QByteArray Chunk(const char* id, const QByteArray& body) {
    return id + U32(static_cast<quint32>(body.size())) + body;
}
// A plain "fmt " chunk: its frame size and byte rate follow from the rest.
inline QByteArray Fmt(quint16 format, quint16 channels, quint32 rate, quint16 bits) {
    const quint16 frame = static_cast<quint16>(channels * bits / 8);
    return Chunk("fmt ", U16(format) + U16(channels) + U32(rate) + U32(rate * frame) + U16(frame) +
                             U16(bits));
}
inline QByteArray Riff(const QByteArray& chunks, const char* tag = "RIFF") {
    return tag + U32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

} // namespace wavebytes
