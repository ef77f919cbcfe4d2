// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Wave files: hand-made ones for the edge of what plays, and every common kind written by sox,
// decoded to the right shape and sound.
#include "sound/wave.h"
#include "support/wave_bytes.h"

#include <sndfile.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

using namespace wavebytes;

// WAVE_FORMAT_EXTENSIBLE: samples of `valid` bits in `container`-bit slots, the encoding named
// by its GUID, whose first two bytes are the plain format tag.
QByteArray FmtExtensible(quint16 channels, quint32 rate, quint16 container, quint16 valid,
                         quint16 tag) {
    // Whole bytes per frame, the channels taken together: 2 channels in 32-bit slots make 2 * 32 /
    // 8 = 8 bytes, and at 44100 Hz the byte rate field becomes 352800.
    const quint16 frame = channels * container / 8;
    // The 22 is the size of what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of
    // GUID, the last being the 2-byte tag and the 14 fixed bytes. The sum must stay right if a
    // field is added.
    return Chunk("fmt ", U16(0xfffe) + U16(channels) + U32(rate) + U32(rate * frame) + U16(frame) +
                             U16(container) + U16(22) + U16(valid) + U32(0) + U16(tag) +
                             QByteArray::fromHex("000000001000800000aa00389b71"));
}

// The view is given the length as well as the pointer, so zero bytes, which headers and silent
// samples are full of, do not end the input early.
std::optional<sound::Pcm> Decode(const QByteArray& bytes) {
    return sound::DecodeWave(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A sample of a decoded sound, in [-1, 1].
double SampleAt(const sound::Pcm& pcm, std::size_t index) {
    // The index counts single samples, not frames: callers pass frame * channels + channel.
    // Nothing checks it here, so it must stay below the number of samples decoded.
    const char* at = pcm.samples.data() + index * sound::BytesPerSample(pcm.format);
    // Dividing by 2 to the 15th or the 31st maps the lowest integer to exactly -1: an S16 of 16384
    // becomes 0.5. The unaligned reads are needed because the samples lie in a plain byte string.
    switch (pcm.format) {
    case sound::Pcm::Format::S16:
        return qFromUnaligned<qint16>(at) / 32768.0;
    case sound::Pcm::Format::S32:
        return qFromUnaligned<qint32>(at) / 2147483648.0;
    case sound::Pcm::Format::Float:
        return qFromUnaligned<float>(at);
    }
    return 0;
}

// Gives an empty array on success, or else the command line and what sox wrote to its error
// output, ready to be shown as the reason of the failed test.
QByteArray RunSox(const QStringList& arguments) {
    QProcess sox;
    sox.start("sox", arguments);
    // The wait comes first: it is false when sox cannot be started or takes more than 20 seconds,
    // and the exit status and code mean something only once the process has ended.
    if (!sox.waitForFinished(20000) || sox.exitStatus() != QProcess::NormalExit ||
        sox.exitCode() != 0)
        return "sox " + arguments.join(' ').toUtf8() + ": " + sox.readAllStandardError();
    return {};
}

} // namespace

// Lets the enum travel through the data table of soxWave, whose cells are kept by meta-type.
Q_DECLARE_METATYPE(sound::Pcm::Format)

class WaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void playable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("playable");
        // The base of three rows further down, which cut it or change its id. It holds 2000 mono
        // frames of 2 bytes.
        const QByteArray pcm16 = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", QByteArray(4000, 0)));
        // The silence of unsigned 8-bit samples is 0x80, not 0. Chunk adds no pad byte after these
        // 1001 bytes, and at the end of the file that is accepted.
        QTest::newRow("8-bit mono")
            << Riff(Fmt(1, 1, 11025, 8) + Chunk("data", QByteArray(1001, '\x80'))) << true;
        QTest::newRow("16-bit mono") << pcm16 << true;
        QTest::newRow("16-bit stereo")
            << Riff(Fmt(1, 2, 44100, 16) + Chunk("data", QByteArray(4000, 0))) << true;
        QTest::newRow("24-bit") << Riff(Fmt(1, 1, 22050, 24) + Chunk("data", QByteArray(3000, 0)))
                                << true;
        QTest::newRow("IEEE float")
            << Riff(Fmt(3, 1, 22050, 32) + Chunk("data", QByteArray(4000, 0))) << true;
        QTest::newRow("µ-law") << Riff(Fmt(7, 1, 8000, 8) + Chunk("data", QByteArray(800, '\xff')))
                               << true;
        QTest::newRow("a LIST chunk first")
            << Riff(Chunk("LIST", "INFOabcd") + Fmt(1, 1, 22050, 16) + Chunk("data", "\0\0"))
            << true;
        // RIFF pads a chunk of odd size to an even one.
        QTest::newRow("odd-sized chunk, pad byte")
            << Riff(Fmt(1, 1, 22050, 16) + Chunk("junk", "abc") + '\0' + Chunk("data", "\0\0"))
            << true;
        // A reader that skips three bytes and a pad byte lands one byte late here, on "ata", and
        // so meets no data chunk.
        QTest::newRow("odd-sized chunk, no pad byte")
            << Riff(Fmt(1, 1, 22050, 16) + Chunk("junk", "abc") + Chunk("data", "\0\0")) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("text file") << QByteArray("This is not a sound.\n") << false;
        // The cut falls inside the fmt chunk: its fields start at byte 20, after 12 bytes of RIFF
        // header and 8 of chunk header.
        QTest::newRow("cut at 30 bytes") << pcm16.left(30) << false;
        // The data chunk still announces 4000 bytes while 3998 are left.
        QTest::newRow("data cut short") << pcm16.chopped(2) << false;
        // 4001 bytes are 2000 whole frames and one byte over. The chunk's size is true, so only
        // the broken frame can refuse it.
        QTest::newRow("half a last sample")
            << Riff(Fmt(1, 1, 22050, 16) + Chunk("data", QByteArray(4001, 0))) << false;
        QTest::newRow("no data chunk") << Riff(Fmt(1, 1, 22050, 16)) << false;
        QTest::newRow("data before fmt")
            << Riff(Chunk("data", QByteArray(4000, 0)) + Fmt(1, 1, 22050, 16)) << false;
        // Dropping the first 12 bytes leaves the bare chunks, which are wrapped again under the
        // other id. Their fields stay little-endian: the id is all that differs from the playable
        // row.
        QTest::newRow("big-endian RIFX") << Riff(pcm16.mid(12), "RIFX") << false;
        QTest::newRow("an unknown format tag")
            << Riff(Fmt(0x1234, 1, 22050, 16) + Chunk("data", QByteArray(4000, 0))) << false;
        QTest::newRow("extensible without its sub-format")
            << Riff(Fmt(0xfffe, 1, 22050, 16) + Chunk("data", QByteArray(4000, 0))) << false;
        // A frame of 12 / 8 bytes, rounded down.
        QTest::newRow("12-bit") << Riff(Fmt(1, 1, 22050, 12) + Chunk("data", QByteArray(3000, 0)))
                                << false;
        // Written field by field, because Fmt would derive a 1-byte frame from 12 bits. Here the
        // frame is 2 bytes and the byte rate 22050 * 2 = 44100.
        QTest::newRow("12-bit in 2-byte samples")
            << Riff(Chunk("fmt ", U16(1) + U16(1) + U32(22050) + U32(44100) + U16(2) + U16(12)) +
                    Chunk("data", QByteArray(3000, 0)))
            << true;
        // A frame is 2 channels of 4 bytes, so the 8000 bytes make 1000 whole frames.
        QTest::newRow("extensible, 24-bit in 4-byte samples")
            << Riff(FmtExtensible(2, 44100, 32, 24, 1) + Chunk("data", QByteArray(8000, 0)))
            << true;
        QTest::newRow("extensible float")
            << Riff(FmtExtensible(1, 44100, 32, 32, 3) + Chunk("data", QByteArray(8000, 0)))
            << true;
        // The outer tag is the usual 0xfffe and the unknown one stands in the GUID, so the refusal
        // depends on reading that far.
        QTest::newRow("extensible, an unknown encoding")
            << Riff(FmtExtensible(1, 44100, 16, 16, 0x1234) + Chunk("data", QByteArray(8000, 0)))
            << false;
        QTest::newRow("no channel") << Riff(Fmt(1, 0, 22050, 16) + Chunk("data", "")) << false;
        // 400 bytes are 200 whole frames, so the rate alone sets this row apart from the playable
        // 16-bit mono one.
        QTest::newRow("1 MHz") << Riff(Fmt(1, 1, 1000000, 16) + Chunk("data", QByteArray(400, 0)))
                               << false;
    }
    void playable() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, playable);
        QCOMPARE(Decode(bytes).has_value(), playable);
    }

    // What goes to the sound server: the data chunk's samples alone, found past a padded chunk
    // and whatever follows.
    void decodedSamplesAreTheDataChunk() {
        // Two stereo frames of 16 bits, each byte different, so that a shifted start or swapped
        // bytes would show.
        const QByteArray samples("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
        // The LIST chunk has 7 bytes and needs its pad byte. The chunk after the data must not end
        // up among the samples.
        const auto pcm = Decode(Riff(Chunk("LIST", "INFOabc") + '\0' + Fmt(1, 2, 44100, 16) +
                                     Chunk("data", samples) + Chunk("junk", "zz")));
        QVERIFY(pcm);
        QCOMPARE(pcm->format, sound::Pcm::Format::S16);
        QCOMPARE(pcm->channels, 2);
        QCOMPARE(pcm->rate, 44100u);
        QCOMPARE(QByteArray::fromStdString(pcm->samples), samples);
        QVERIFY(!Decode(Riff(Fmt(1, 2, 44100, 16))));
    }

    // Each kind of wave sox writes, of a 0.3 s sine at 440 Hz and half the full scale.
    void soxWave_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("tag"); // the format tag sox writes, to be sure what is tested
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<sound::Pcm::Format>("format");
        QTest::addColumn<bool>("compressed"); // whole blocks: up to one more block of frames
        using F = sound::Pcm::Format;
        // The options are split at each space, so no single option may contain one.
        const auto row = [](const char* name, const QString& options, int tag, int rate,
                            int channels, F format, bool compressed = false) {
            QTest::newRow(name) << options.split(' ') << tag << rate << channels << format
                                << compressed;
        };
        row("8-bit", "-b 8 -e unsigned-integer -c 1", 1, 11025, 1, F::S16);
        row("16-bit mono", "-b 16 -c 1", 1, 22050, 1, F::S16);
        row("16-bit stereo", "-b 16 -c 2", 1, 44100, 2, F::S16);
        // For more than two channels, and for the integer samples above 16 bits below, sox writes
        // the extensible header, so these rows try the GUID on files not made by hand.
        row("16-bit, 6 channels", "-b 16 -c 6", 0xfffe, 48000, 6, F::S16);
        row("16-bit, 8 channels", "-b 16 -c 8", 0xfffe, 22050, 8, F::S16);
        row("24-bit stereo", "-b 24 -c 2", 0xfffe, 44100, 2, F::S32);
        row("32-bit mono", "-b 32 -e signed-integer -c 1", 0xfffe, 22050, 1, F::S32);
        row("32-bit float", "-b 32 -e floating-point -c 2", 3, 22050, 2, F::Float);
        // 64-bit floats are expected as the same 32-bit Float as the row before, which is how
        // SampleAt reads them.
        row("64-bit float", "-b 64 -e floating-point -c 1", 3, 22050, 1, F::Float);
        row("µ-law", "-e u-law -c 1", 7, 8000, 1, F::S16);
        row("A-law", "-e a-law -c 2", 6, 8000, 2, F::S16);
        row("IMA ADPCM", "-e ima-adpcm -c 1", 0x11, 22050, 1, F::S16, true);
        row("MS ADPCM mono", "-e ms-adpcm -c 1", 2, 22050, 1, F::S16, true);
        row("MS ADPCM stereo", "-e ms-adpcm -c 2", 2, 11025, 2, F::S16, true);
        row("GSM 6.10", "-e gsm-full-rate -c 1", 0x31, 8000, 1, F::S16, true);
    }
    void soxWave() {
        QFETCH(QStringList, options);
        QFETCH(int, tag);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(sound::Pcm::Format, format);
        QFETCH(bool, compressed);
        // Each row writes over the same file, so nothing from an earlier row may be needed later.
        const QString path = m_dir.filePath("sound.wav");
        const QByteArray failed =
            RunSox(QStringList{"-n", "-r", QString::number(rate)} + options +
                   QStringList{path, "synth", "0.3", "sine", "440", "vol", "0.5"});
        QVERIFY2(failed.isEmpty(), failed.constData());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Byte 20 is where the tag stands when fmt is the first chunk: 12 bytes of RIFF header,
        // then 8 of chunk header.
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 20), tag);

        const auto pcm = Decode(bytes);
        QVERIFY(pcm);
        QCOMPARE(pcm->rate, unsigned(rate));
        QCOMPARE(pcm->channels, channels);
        QCOMPARE(pcm->format, format);
        const std::size_t frameBytes = std::size_t(channels) * sound::BytesPerSample(format);
        QCOMPARE(pcm->samples.size() % frameBytes, 0u);
        const std::size_t frames = pcm->samples.size() / frameBytes;
        // Integer arithmetic, rounded down: 22050 Hz gives 6615 frames, 11025 Hz gives 3307.
        const std::size_t written = std::size_t(rate) * 3 / 10;
        if (compressed) {
            // A compressed file may only be longer than the sine, never shorter: at 8000 Hz, 2400
            // to 3499 frames pass.
            QVERIFY2(frames >= written && frames < written + 1100,
                     qPrintable(QString::number(frames)));
        } else {
            QCOMPARE(frames, written);
        }

        // The sine itself, in the first and the last channel: its loudness, and its pitch by
        // the times it crosses zero.
        for (int channel : {0, channels - 1}) {
            // A mono sound goes round twice with channel 0. With more channels, the last one shows
            // that the samples are interleaved as SampleAt's index assumes.
            double power = 0;
            int crossings = 0;
            // Only the frames sox was asked for are measured, as the filling of a last compressed
            // block would lower the loudness.
            for (std::size_t i = 0; i < written; ++i) {
                const double v = SampleAt(*pcm, i * channels + channel);
                power += v * v;
                // The first sample has no predecessor to compare with. Zero counts as positive, so
                // a sine that passes exactly through zero is counted once, not twice.
                if (i > 0 && (SampleAt(*pcm, (i - 1) * channels + channel) < 0) != (v < 0))
                    ++crossings;
            }
            const double rms = std::sqrt(power / double(written));
            // A sine of peak 0.5 has an rms of 0.5 / √2, about 0.354. The margin leaves room for
            // lossy codecs.
            QVERIFY2(rms > 0.3 && rms < 0.4, qPrintable(QString("rms %1").arg(rms)));
            // 440 Hz for 0.3 s is 132 periods, each crossing zero twice: 264.
            QVERIFY2(std::abs(crossings - 264) <= 6,
                     qPrintable(QString("%1 crossings").arg(crossings)));
        }
    }

    // MPEG Layer III in a wave (format tag 0x55): libmpg123, behind libsndfile, makes up to 128
    // bytes of samples out of each byte of junk. A real one, a sine encoded by libsndfile's own
    // writer, is not played either.
    void mpegWavesAreNotPlayed() {
        const QString mp3 = m_dir.filePath("sine.mp3");
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        SNDFILE* out = sf_open(QFile::encodeName(mp3).constData(), SFM_WRITE, &info);
        // With no handle to ask after a failed open, a null one makes libsndfile tell its last
        // open error.
        QVERIFY2(out, sf_strerror(nullptr));
        // 6615 frames at 22050 Hz are 0.3 s, the length of the sox sounds, and 16384 is half the
        // full scale of a short.
        for (int i = 0; i < 6615; ++i) {
            const auto v = short(16384 * std::sin(2 * M_PI * 440 * i / 22050.0));
            sf_writef_short(out, &v, 1);
        }
        // Closing must come before the file is read back: it makes the encoder write out what it
        // still holds.
        sf_close(out);
        QFile file(mp3);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stream = file.readAll();
        // Makes sure there is a real stream, so that the refusal below cannot come from an empty
        // data chunk.
        QVERIFY(stream.size() > 500);
        // MPEGLAYER3WAVEFORMAT: the common header, then the codec's (id, flags, block size,
        // frames per block, codec delay).
        const QByteArray format = U16(0x55) + U16(1) + U32(22050) + U32(1000) + U16(1) + U16(0) +
                                  U16(12) + U16(1) + U32(2) + U16(104) + U16(1) + U16(1393);
        const QByteArray wave = Riff(Chunk("fmt ", format) + Chunk("data", stream));
        QVERIFY(!Decode(wave));
        // libsndfile itself reads it.
        QFile saved(m_dir.filePath("mp3.wav"));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(wave);
        // Closed before libsndfile opens it by name, or part of the bytes might still be in the
        // buffer.
        saved.close();
        SF_INFO read{};
        SNDFILE* in = sf_open(QFile::encodeName(saved.fileName()).constData(), SFM_READ, &read);
        QVERIFY2(in, sf_strerror(nullptr));
        sf_close(in);
        // The right codec and all 6615 frames come back, so the wave is well formed and Decode
        // refuses it for its kind, not for damage.
        QCOMPARE(read.format & SF_FORMAT_SUBMASK, int(SF_FORMAT_MPEG_LAYER_III));
        QCOMPARE(read.frames, sf_count_t(6615));
    }

    // Files that still play the alert.
    void soxWaveBroken_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("cut"); // bytes taken off the end
        QTest::addColumn<int>("tag"); // written over the format tag, if not 0
        // One channel more than the largest count that plays in soxWave.
        QTest::newRow("9 channels") << QStringList{"-b", "16", "-c", "9"} << 0 << 0;
        // Microsoft's ADPCM is for one or two channels only.
        QTest::newRow("MS ADPCM, 6 channels") << QStringList{"-e", "ms-adpcm", "-c", "6"} << 0 << 0;
        // The header is left as it was, so it announces 100 bytes more than the file holds.
        QTest::newRow("IMA ADPCM cut short") << QStringList{"-e", "ima-adpcm"} << 100 << 0;
        QTest::newRow("float cut short") << QStringList{"-e", "floating-point"} << 1 << 0;
        QTest::newRow("an unknown format tag") << QStringList{"-b", "16"} << 0 << 0x4321;
    }
    void soxWaveBroken() {
        QFETCH(QStringList, options);
        QFETCH(int, cut);
        QFETCH(int, tag);
        const QString path = m_dir.filePath("broken.wav");
        const QByteArray failed =
            RunSox(QStringList{"-n", "-r", "22050"} + options +
                   QStringList{path, "synth", "0.3", "sine", "440", "vol", "0.5"});
        QVERIFY2(failed.isEmpty(), failed.constData());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // Proves that the change below is what breaks the file. Rows with neither cut nor tag are
        // skipped, since what sox wrote for them is already refused.
        if (cut != 0 || tag != 0)
            QVERIFY(Decode(bytes)); // whole and untouched, it plays
        bytes.chop(cut);
        // Two bytes replace two, so every later field keeps its place.
        if (tag != 0)
            bytes.replace(20, 2, U16(quint16(tag)));
        QVERIFY(!Decode(bytes));
    }
};

QTEST_GUILESS_MAIN(WaveTest)
#include "wave_test.moc"
