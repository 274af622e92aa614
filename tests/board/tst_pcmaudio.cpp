// Reading WAV files into samples, and converting them to the sink's format.
#include "board/PcmAudio.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// Writes a 16-bit value as two little-endian bytes, the byte order of every field in a WAV header.
QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A chunk is its four-byte id, the body size as 32 bits, then the body, plus one zero pad byte
// when the body is odd; the pad is not counted in the size, so the body "odd" gives 4 + 4 + 3 + 1
// = 12 bytes.
QByteArray chunk(const QByteArray &id, const QByteArray &body)
{
    QByteArray c = id + u32(quint32(body.size())) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}

// The block is bytes per frame and the byte rate follows from it: 2 channels of 16 bits give a
// block of 4 and 44100 * 4 = 176400. When extensible, the header carries tag 0xFFFE and the real
// tag moves into the sub-format of a 22-byte extension.
QByteArray fmt(quint16 tag, quint16 channels, quint32 rate, quint16 bits, bool extensible = false)
{
    const quint16 block = quint16(channels * bits / 8);
    QByteArray body = u16(extensible ? 0xFFFE : tag) + u16(channels) + u32(rate) +
                      u32(rate * block) + u16(block) + u16(bits);
    if (extensible) // size, valid bits, channel mask, then the sub-format
        body += u16(22) + u16(bits) + u32(3) + u16(tag) + QByteArray(14, '\x10');
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size counts the four bytes of "WAVE" and the chunks, not the eight bytes of the
    // RIFF id and size.
    return "RIFF" + u32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The five test values -1, -0.5, 0, 0.5 and almost 1 in each encoding.
QByteArray values(int bits, bool isFloat)
{
    QByteArray out;
    // 0.999 stands in for the top of the range because 1.0 would overflow a signed integer sample.
    for (double v : {-1.0, -0.5, 0.0, 0.5, 0.999}) {
        char b[8];
        if (isFloat && bits == 32) {
            qToLittleEndian(float(v), b);
        } else if (isFloat) {
            qToLittleEndian(v, b);
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: -1 becomes 0, and 0.999 gives lround(127.872)
            // + 128 = 256, clamped to 255.
            b[0] = char(quint8(std::min(255L, std::lround(v * 128) + 128)));
        } else {
            // Scaled by 2^(bits-1), so 0.5 in 24 bits is 4194304; the value is stored as 8
            // little-endian bytes, of which only the low bits/8 bytes are appended, keeping the
            // two's-complement sign.
            const qint64 s = std::llround(v * double(qint64(1) << (bits - 1)));
            qToLittleEndian(qint64(s), b);
        }
        out.append(b, bits / 8);
    }
    return out;
}
} // namespace

class tst_PcmAudio : public QObject
{
    Q_OBJECT

private slots:
    void readsEverySampleKind_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("extensible");
        QTest::newRow("8-bit") << 1 << 8 << false;
        QTest::newRow("16-bit") << 1 << 16 << false;
        QTest::newRow("24-bit") << 1 << 24 << false;
        QTest::newRow("24-bit extensible") << 1 << 24 << true;
        QTest::newRow("32-bit") << 1 << 32 << false;
        QTest::newRow("float") << 3 << 32 << false;
        QTest::newRow("float extensible") << 3 << 32 << true;
        QTest::newRow("double") << 3 << 64 << false;
    }

    void readsEverySampleKind()
    {
        QFETCH(int, tag);
        QFETCH(int, bits);
        QFETCH(bool, extensible);
        // An odd-sized chunk before the data is skipped with its pad byte.
        const QByteArray file = riff(fmt(quint16(tag), 1, 22050, quint16(bits), extensible) +
                                     chunk("LIST", "odd") + chunk("data", values(bits, tag == 3)));
        QString error;
        const auto audio = readWave(file, &error);
        QVERIFY2(audio, qPrintable(error));
        QCOMPARE(audio->sampleRate, 22050);
        QCOMPARE(audio->channels, 1);
        const std::vector<float> expected{-1.0f, -0.5f, 0.0f, 0.5f, 0.999f};
        QCOMPARE(audio->samples.size(), expected.size());
        // 8-bit allows one step: 0.999 was stored as 255, read back as 127/128 = 0.992, which is
        // 0.007 off, under 1/128.
        const float step = bits == 8 ? 1 / 128.0f : 1e-4f;
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(std::abs(audio->samples[i] - expected[i]) <= step,
                     qPrintable(u"%1: %2"_s.arg(i).arg(audio->samples[i])));
    }

    void refusesWhatItCannotPlay_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Eight zero bytes of samples, so each row fails only on the one fault it names.
        const QByteArray data = chunk("data", QByteArray(8, '\0'));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not RIFF") << QByteArray("ID3\x04 an mp3 file with a tag");
        QTest::newRow("no format") << riff(data);
        QTest::newRow("no data") << riff(fmt(1, 2, 44100, 16));
        QTest::newRow("compressed") << riff(fmt(2, 1, 44100, 4) + data);
        QTest::newRow("12-bit") << riff(fmt(1, 1, 44100, 12) + data);
        QTest::newRow("no channels") << riff(fmt(1, 0, 44100, 16) + data);
        QTest::newRow("rate 0") << riff(fmt(1, 1, 0, 16) + data);
        QTest::newRow("short format") << riff(chunk("fmt ", QByteArray(10, '\1')) + data);
        // The chunk claims nearly 4 GiB but only one byte follows it.
        QTest::newRow("huge chunk size") << riff("JUNK" + u32(0xFFFFFFF0) + "x");
    }

    void refusesWhatItCannotPlay()
    {
        QFETCH(QByteArray, file);
        QString error;
        QVERIFY(!readWave(file, &error));
        // A refusal must also explain itself through the error string.
        QVERIFY(!error.isEmpty());
    }

    // A writer that streamed the file may leave the data size open: the
    // samples run to the end of the file, whole frames only.
    void dataSizeBeyondTheFile()
    {
        // Two stereo frames, 0x4000 = 16384 reading as 0.5 and 0xC000 = -16384 as -0.5, then one
        // stray byte; 9 bytes at 4 per frame give 2 whole frames.
        const QByteArray samples = u16(0x4000) + u16(0xC000) + u16(0x2000) + u16(0x1000) + "\x01";
        // Written by hand instead of through chunk(), so the size field can claim more than the
        // file holds.
        const QByteArray file = riff(fmt(1, 2, 44100, 16) + "data" + u32(0xFFFFFFFF) + samples);
        const auto audio = readWave(file);
        QVERIFY(audio);
        QCOMPARE(audio->frameCount(), 2);
        QCOMPARE(audio->samples.front(), 0.5f);
        QCOMPARE(audio->samples[1], -0.5f);
    }

    // A decoder hands over thousands of small buffers: the samples keep
    // their order and values, and the storage is not copied anew for each
    // buffer (which made a long file's decoding quadratic).
    void appendsManySmallBuffersInLinearTime()
    {
        PcmAudio audio{44100, 2, {}};
        constexpr int buffers = 20000;
        QByteArray buffer;
        // Each buffer is two stereo frames; sample 4 * 1234 + 2 is the third value of buffer 1234,
        // 8192 / 32768 = 0.25.
        for (qint16 v : {qint16(-16384), qint16(0), qint16(8192), qint16(16384)})
            buffer += u16(quint16(v));
        // Counts each time the sample storage moves; storage that doubled as it grew would move
        // about log2(80000), roughly 17 times, for the 80000 floats.
        int moves = 0;
        const float *storage = nullptr;
        for (int i = 0; i < buffers; ++i) {
            appendSamples(audio, buffer.constData(), buffer.size(), SampleEncoding::Int16);
            if (audio.samples.data() != storage) {
                ++moves;
                storage = audio.samples.data();
            }
        }
        QCOMPARE(audio.frameCount(), qsizetype(buffers) * 2);
        QCOMPARE(audio.samples.at(4 * 1234 + 2), 0.25f);
        QCOMPARE(audio.samples.back(), 0.5f);
        QVERIFY2(moves < 40, qPrintable(u"%1 copies of the samples"_s.arg(moves)));
    }

    void convertsChannelsAndRate()
    {
        PcmAudio mono{22050, 1, {0.0f, 0.5f, 1.0f, -1.0f}};
        QByteArray out = toInt16(mono, 44100, 2);
        const auto *s = reinterpret_cast<const qint16 *>(out.constData());
        // Twice the frames, interpolated between the originals, both
        // channels alike; a full-scale sample clipped to 16 bits.
        QCOMPARE(out.size() / 4, 7);
        const QList<qint16> left{s[0], s[2], s[4], s[6], s[8], s[10], s[12]};
        // 0.25 * 32768 = 8192 and 0.75 gives 24576; 1.0 would be 32768 and is clipped to 32767;
        // halfway between 1 and -1 is 0.
        QCOMPARE(left, (QList<qint16>{0, 8192, 16384, 24576, 32767, 0, -32768}));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(s[2 * i + 1], s[2 * i]);

        PcmAudio stereo{48000, 2, {}};
        for (int n = 0; n < 4800; ++n) {
            stereo.samples.push_back(float(0.5 * std::sin(2 * M_PI * 1000 * n / 48000.0)));
            stereo.samples.push_back(0.25f);
        }
        out = toInt16(stereo, 44100, 2);
        // 4800 frames at 48 kHz is 0.1 s, which is 4410 frames at 44.1 kHz.
        QCOMPARE(out.size() / 4, 4410);
        s = reinterpret_cast<const qint16 *>(out.constData());
        // The tone keeps its pitch: 1 kHz at the new rate.
        for (int n = 0; n < 4410; n += 37) {
            const double expected = 0.5 * std::sin(2 * M_PI * 1000 * n / 44100.0) * 32768;
            // Interpolation error is allowed up to 200 on a tone of amplitude 16384.
            QVERIFY2(std::abs(s[2 * n] - expected) < 200, qPrintable(QString::number(n)));
            QCOMPARE(s[2 * n + 1], qint16(8192));
        }
        // An empty PcmAudio yields no bytes.
        QVERIFY(toInt16(PcmAudio{}, 44100, 2).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_PcmAudio)
#include "tst_pcmaudio.moc"
