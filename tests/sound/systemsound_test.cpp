// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The system sound output, without a sound server, and the alert built into it.
#include "sound/soundoutput.h"
#include "sound/wave.h"
#include "support/wave_bytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

using namespace wavebytes;

class SystemSoundTest : public QObject {
    Q_OBJECT

private slots:
    // Some sound outputs cut off the last ~120 ms of a sound (Qt 6.4's did), so the alert ends
    // in 200 ms of silence.
    void alertIsBuiltInPlayableAndPadded() {
        QFile file(":/kestrimo/alert.wav");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(sound::DecodeWave(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
        const qsizetype fmt = bytes.indexOf("fmt "), data = bytes.indexOf("data");
        const int channels = qFromLittleEndian<quint16>(bytes.constData() + fmt + 10);
        const int rate = qFromLittleEndian<quint32>(bytes.constData() + fmt + 12);
        const int bits = qFromLittleEndian<quint16>(bytes.constData() + fmt + 22);
        QVERIFY(bits == 8 || bits == 16);
        const qsizetype end = data + 8 + qFromLittleEndian<quint32>(bytes.constData() + data + 4);
        const qsizetype tail = rate / 5 * channels * (bits / 8);
        for (qsizetype at = end - tail; at < end; at += bits / 8) {
            const int sample = bits == 8 ? quint8(bytes[at]) - 128
                                         : qFromLittleEndian<qint16>(bytes.constData() + at) / 256;
            QVERIFY2(std::abs(sample) <= 1, qPrintable(QString("loud at byte %1").arg(at)));
        }
    }

    // No sound server here: playing must neither block nor crash, whatever the file, nor keep
    // the program from ending.
    void systemOutputPlaysAnythingWithoutBlocking() {
        QTemporaryDir dir;
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile file(dir.path() + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const QByteArray pcm16 = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", QByteArray(4000, 0)));
        write("tic.wav", pcm16);
        write("cut.wav", pcm16.left(30));
        write("short.wav", pcm16.chopped(2));
        write("text.wav", "not a sound");
        auto output = sound::MakeSystemSoundOutput();
        for (const char* name :
             {"cut.wav", "tic.wav", "short.wav", "missing.wav", "text.wav", "tic.wav", "tic.wav"})
            output->play(dir.path() + '/' + name);
        output.reset();
    }
};

QTEST_GUILESS_MAIN(SystemSoundTest)
#include "systemsound_test.moc"
