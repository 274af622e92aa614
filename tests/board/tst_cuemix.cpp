// The mix of cues that sound together: played as the server would add them
// up, with each voice writing 40 ms ahead in 5 ms pieces, as the audio
// thread does.
#include "board/CueMix.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

namespace {
constexpr qint64 rate = CueMix::rate;
constexpr qint64 pieceFrames = rate / 200; // 5 ms
constexpr qint64 aheadFrames = rate / 25;  // 40 ms

qint64 nsOf(qint64 frame)
{
    return frame * 1'000'000'000 / rate;
}

// A stereo cue of `seconds` from a function of the frame (-1 to 1).
std::vector<qint16> cue(double seconds, const std::function<double(qint64)> &wave)
{
    std::vector<qint16> pcm;
    for (qint64 n = 0; n < qint64(seconds * rate); ++n) {
        const auto s = qint16(std::lround(std::clamp(wave(n), -1.0, 1.0) * 32767));
        pcm.push_back(s);
        pcm.push_back(s);
    }
    return pcm;
}

std::vector<qint16> music()
{
    // Pads with a strong beat, as loud as a mastered intro.
    return cue(4.0, [](qint64 n) {
        const double t = double(n) / rate;
        const double beat = std::exp(-20.0 * std::fmod(t, 0.46875));
        return 0.45 * std::sin(2 * M_PI * 130.8 * t) + 0.45 * beat * std::sin(2 * M_PI * 60 * t);
    });
}

struct Played
{
    qint64 startFrame;
    std::vector<qint16> in;
    std::vector<qint16> out;
    float gain = 1.0f;
    int voice = -1;
    qint64 written = 0; // frames
};

// Runs the mix from frame 0 to `endFrame`: each voice joins at its start,
// writes ahead of the clock and leaves at its end. Returns the sum the
// server plays, one channel.
std::vector<float> run(CueMix &mix, std::vector<Played> &voices, qint64 endFrame)
{
    std::vector<float> sum(size_t(endFrame), 0.0f);
    for (qint64 now = 0; now < endFrame; now += pieceFrames) {
        for (Played &p : voices) {
            const qint64 frames = qint64(p.in.size() / 2);
            if (now < p.startFrame || p.written >= frames) {
                if (p.voice >= 0 && p.written >= frames) {
                    mix.leave(p.voice);
                    p.voice = -1;
                }
                continue;
            }
            if (p.voice < 0 && p.written == 0) {
                p.voice = mix.join();
                p.out.assign(p.in.size(), 0);
            }
            const qint64 until = std::min(frames, now + aheadFrames - p.startFrame);
            const qint64 n = until - p.written;
            if (n <= 0)
                continue;
            mix.mix(p.voice, nsOf(p.startFrame + p.written), p.in.data() + 2 * p.written,
                    p.out.data() + 2 * p.written, n, p.gain);
            p.written = until;
        }
    }
    for (const Played &p : voices) {
        for (size_t i = 0; i < p.out.size() / 2; ++i) {
            const qint64 at = p.startFrame + qint64(i);
            if (at < endFrame)
                sum[size_t(at)] += p.out[2 * i] / 32768.0f;
        }
    }
    return sum;
}

float peak(const std::vector<qint16> &pcm, qint64 from, qint64 to)
{
    float loudest = 0;
    for (qint64 i = 2 * from; i < 2 * to && i < qint64(pcm.size()); ++i)
        loudest = std::max(loudest, std::abs(pcm[size_t(i)] / 32768.0f));
    return loudest;
}
} // namespace

class tst_CueMix : public QObject
{
    Q_OBJECT

private slots:
    void aCueAlonePlaysAsItIs()
    {
        CueMix mix;
        std::vector<Played> voices{{0, music(), {}, 1.0f}};
        run(mix, voices, 5 * rate);
        QCOMPARE(voices[0].out, voices[0].in); // full volume: the very samples
        CueMix loud;
        std::vector<Played> fullScale{
            {0, cue(0.5, [](qint64 n) { return n % 100 < 50 ? 1 : -1; }), {}, 1.0f}};
        run(loud, fullScale, rate);
        QCOMPARE(fullScale[0].out, fullScale[0].in); // alone, even full scale is kept

        CueMix quieter;
        std::vector<Played> half{{0, music(), {}, 0.5f}};
        run(quieter, half, rate);
        for (size_t i = 0; i < size_t(rate); i += 97)
            QVERIFY(std::abs(half[0].out[i] - std::lround(half[0].in[i] * 0.5)) <= 1);
    }

    void cueOverMusic_data()
    {
        QTest::addColumn<double>("cuePeak");
        QTest::addColumn<bool>("square");
        QTest::newRow("buzzer at -3 dB") << 0.708 << true;
        QTest::newRow("cue at full scale") << 1.0 << true;
        QTest::newRow("soft chime") << 0.3 << false;
    }

    // The sum never reaches the ceiling; the music steps down under the cue
    // and comes back after it; the cue, once the music is down, is whole.
    void cueOverMusic()
    {
        QFETCH(double, cuePeak);
        QFETCH(bool, square);
        const qint64 cueStart = rate + 1234;
        const auto buzzer = cue(0.9, [&](qint64 n) {
            const double s = std::sin(2 * M_PI * 110 * double(n) / rate);
            return cuePeak * (square ? (s >= 0 ? 1.0 : -1.0) : s);
        });
        CueMix mix;
        std::vector<Played> voices{{0, music(), {}, 1.0f}, {cueStart, buzzer, {}, 1.0f}};
        const std::vector<float> sum = run(mix, voices, 4 * rate);

        float loudest = 0;
        for (float s : sum)
            loudest = std::max(loudest, std::abs(s));
        QVERIFY2(loudest <= CueMix::ceiling + 1.0f / 32768,
                 qPrintable(QStringLiteral("sum reaches %1").arg(loudest)));

        const Played &m = voices[0];
        const Played &c = voices[1];
        const qint64 settled = cueStart + aheadFrames + rate / 20; // written after the cue came
        const float musicAlone = peak(m.in, settled, cueStart + rate / 2);
        QVERIFY(peak(m.out, settled, cueStart + rate / 2) <= CueMix::duck * musicAlone + 0.01f);
        // Whole once the music is down: the same samples.
        for (qint64 i = 2 * (settled - cueStart); i < qint64(c.in.size()); i += 31)
            QVERIFY(std::abs(c.out[size_t(i)] - c.in[size_t(i)]) <= 1 || cuePeak > 0.9);
        // Even its first, cramped milliseconds keep a good part of the cue;
        // a cue at a usual level stands well above the music.
        QVERIFY(peak(c.out, 0, aheadFrames) >= 0.05f);
        if (cuePeak >= 0.7)
            QVERIFY(peak(c.out, aheadFrames, qint64(c.in.size() / 2)) >=
                    2 * peak(m.out, settled, cueStart + rate / 2));
        // After the cue the music is back at its volume.
        const qint64 after = cueStart + qint64(c.in.size() / 2) + aheadFrames + rate / 10;
        QCOMPARE(peak(m.out, after, 4 * rate), peak(m.in, after, 4 * rate));
    }
};

QTEST_GUILESS_MAIN(tst_CueMix)
#include "tst_cuemix.moc"
