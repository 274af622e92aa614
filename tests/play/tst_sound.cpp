// The cues as the room hears them: the null sink's monitor is recorded, and
// each cue must be found in the recording right after the host's action.
#include "Files.h"
#include "PlayFixture.h"
#include "SinkRecorder.h"
#include "board/ui/PcmSoundLibrary.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {
// From the host's action to the cue's first sample at the server: a bare
// sink's couple of milliseconds, one frame of a 60 Hz display, and room for
// the recording's 5 ms pieces and the sanitizer build. A cue mixed in
// behind another stream's buffer (100 ms and more) fails it.
constexpr qint64 boundMs = 40;
constexpr qint64 ms = 1'000'000;

PcmSound &real(const std::shared_ptr<Sound> &sound)
{
    return static_cast<PcmSound &>(*sound);
}

// Waits in the event loop until the sound is decoded.
bool loaded(const std::shared_ptr<Sound> &sound)
{
    PcmSound &s = real(sound);
    QSignalSpy done(&s, &PcmSound::loaded);
    return s.isLoaded() || done.wait(15000);
}

// Runs the event loop for `msec` milliseconds, as an idle console does.
void idle(int msec)
{
    QTest::qWait(msec);
}

QString pactl(const QStringList &arguments)
{
    QProcess p;
    p.start(u"pactl"_s, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A second of a 1 kHz tone (half scale) as a WAV file of the given kind.
QByteArray toneWave(int rate, int channels, int bits, bool isFloat)
{
    QByteArray data;
    const int frames = rate;
    for (int n = 0; n < frames; ++n) {
        const double v = 0.5 * std::sin(2 * M_PI * 1000.0 * n / rate);
        for (int c = 0; c < channels; ++c) {
            char b[8];
            if (isFloat && bits == 32) {
                qToLittleEndian(float(v), b);
            } else if (bits == 8) {
                b[0] = char(quint8(std::lround(v * 127) + 128));
            } else {
                const qint64 s = std::llround(v * double((qint64(1) << (bits - 1)) - 1));
                qToLittleEndian(qint32(s), b); // the low bytes, little endian
            }
            data.append(b, bits / 8);
        }
    }
    return waveFile(rate, channels, bits, isFloat, data);
}

// From the first to the last audible sample of a cue, in nanoseconds.
qint64 audibleLength(const QByteArray &stereoInt16)
{
    const auto *s = reinterpret_cast<const qint16 *>(stereoInt16.constData());
    const qsizetype frames = stereoInt16.size() / 4;
    auto audible = [&](qsizetype i) { return std::abs(s[2 * i] + s[2 * i + 1]) / 2 >= 328; };
    qsizetype first = 0, last = frames - 1;
    while (first < frames && !audible(first))
        ++first;
    while (last > first && !audible(last))
        --last;
    return qint64(last - first) * 1'000'000'000 / SinkRecorder::rate;
}

std::vector<float> tonePattern()
{
    std::vector<float> p;
    for (int n = 0; n < SinkRecorder::rate / 50; ++n)
        p.push_back(float(0.5 * std::sin(2 * M_PI * 1000.0 * n / SinkRecorder::rate)));
    return p;
}
} // namespace

class tst_Sound : public QObject
{
    Q_OBJECT

    std::unique_ptr<SinkRecorder> recorder;

    // Milliseconds from `triggerNs` to the start of the cue whose
    // `cueOnset` is `pattern` (or of the tone with `skipNs` 0), or -1.
    qint64 heardAfter(const std::vector<float> &pattern, qint64 triggerNs,
                      SinkRecorder *on = nullptr, qint64 skipNs = cueOnsetSkipNs)
    {
        SinkRecorder &r = on ? *on : *recorder;
        const qint64 until = triggerNs + 1000 * ms;
        if (!r.waitUntil(until))
            return -1;
        // Nothing can be heard before the action: the search starts there.
        // (The server mixes a new stream's start in one go, so the piece
        // after the skipped start may arrive at once.)
        const auto at = r.find(pattern, triggerNs, until);
        if (!at) {
            qWarning("best match %.2f", r.bestCorrelation(pattern, triggerNs, until));
            return -1;
        }
        const qint64 latency = std::max<qint64>(0, *at - skipNs - triggerNs) / ms;
        qInfo("heard after %lld ms", latency);
        return latency;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("REGIEMONITOR_NO_SOUND_SERVER"))
            return;
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the PulseAudio fixture of the test suite");
        recorder = std::make_unique<SinkRecorder>();
        QVERIFY(recorder->start());
    }

    void cueSoundsAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("answer uncovered") << u"uncover"_s;
        QTest::newRow("wrong answer") << u"wrong"_s;
        QTest::newRow("replayed after its end") << u"replay"_s;
        QTest::newRow("restarted while sounding") << u"restart"_s;
        QTest::newRow("over the intro music") << u"over intro"_s;
        QTest::newRow("intro after a stop press") << u"intro after stop"_s;
    }

    // Each action of the host on the play panel, and the cue it must sound.
    void cueSoundsAtOnce()
    {
        if (!recorder)
            QSKIP("no sound server");
        QFETCH(QString, action);
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        playControl &panel = *f.panel;
        panel.preloadSounds();
        for (const auto &cue :
             {panel.Far_Away_Sting(), panel.FA_Wrong_Way_1_1(), panel.LQ_Correct_Answer_01()})
            QVERIFY(loaded(cue));
        const auto wrong = cueOnset(*real(panel.FA_Wrong_Way_1_1()).pcm());
        const auto correct = cueOnset(*real(panel.LQ_Correct_Answer_01()).pcm());
        const auto intro = cueOnset(*real(panel.Far_Away_Sting()).pcm());
        QVERIFY(!wrong.empty() && !correct.empty() && !intro.empty());
        f.clickQuestion(0);
        panel.answerShowTimer_Action();

        qint64 trigger = 0;
        const std::vector<float> *expected = &correct;
        if (action == u"uncover") {
            trigger = SinkRecorder::now();
            f.clickAnswer(0);
        } else if (action == u"wrong") {
            expected = &wrong;
            trigger = SinkRecorder::now();
            panel.leftWrongButton_Action();
        } else if (action == u"replay") {
            f.clickAnswer(0);
            QTRY_VERIFY_WITH_TIMEOUT(!panel.LQ_Correct_Answer_01()->isPlaying(), 10000);
            idle(500);
            trigger = SinkRecorder::now();
            f.clickAnswer(1);
        } else if (action == u"restart") {
            expected = &wrong;
            panel.leftWrongButton_Action();
            idle(300);
            QVERIFY(panel.FA_Wrong_Way_1_1()->isPlaying());
            trigger = SinkRecorder::now();
            panel.rightWrongButton_Action();
        } else if (action == u"over intro") {
            expected = &wrong;
            panel.questionCancelButton_Action();
            panel.introButton_Action();
            // Quieter than the cue, so that the cue stands out of the mix
            // and nothing clips.
            panel.Far_Away_Sting()->setVolume(30);
            idle(1500);
            // The music alone is not taken for the cue.
            QVERIFY(!recorder->find(wrong, SinkRecorder::now() - 1000 * ms, SinkRecorder::now()));
            trigger = SinkRecorder::now();
            panel.leftWrongButton_Action();
        } else if (action == u"intro after stop") {
            expected = &intro;
            panel.questionCancelButton_Action();
            panel.introButton_Action();
            idle(700);
            panel.introButton_Action(); // stop press
            QVERIFY(!panel.Far_Away_Sting()->isPlaying());
            QTRY_VERIFY_WITH_TIMEOUT(!panel.introTimer.isActive(), 2000);
            idle(300);
            trigger = SinkRecorder::now();
            panel.introButton_Action();
        }
        // The event loop runs while the recording catches up, as in the show.
        QTest::qWait(1100);
        const qint64 latency = heardAfter(*expected, trigger);
        QVERIFY2(latency >= 0, "the cue is not in the recording");
        QVERIFY2(latency <= boundMs, qPrintable(u"heard after %1 ms"_s.arg(latency)));
        if (action == u"restart") {
            // Started over: the cue ends its whole length after the second
            // press, not where the first one would have ended.
            const QByteArray &pcm = *real(panel.FA_Wrong_Way_1_1()).pcm();
            const qint64 length = audibleLength(pcm);
            QVERIFY(recorder->waitUntil(trigger + length + 1000 * ms));
            const qint64 end = recorder->lastAbove(0.01f, trigger, trigger + length + 1000 * ms);
            const qint64 expectedEnd = trigger + latency * ms + length;
            QVERIFY2(std::abs(end - expectedEnd) < 40 * ms,
                     qPrintable(u"ends %1 ms off"_s.arg((end - expectedEnd) / ms)));
        }
    }

    // Every cue over the intro at full volume: nothing the room hears
    // reaches full scale, the music steps down under the cue, and the cue
    // stands out of the mix.
    void cueOverTheIntroNeverClips_data()
    {
        QTest::addColumn<QString>("cue");
        QTest::newRow("wrong answer") << u"wrong"_s;
        QTest::newRow("answer uncovered") << u"uncover"_s;
    }
    void cueOverTheIntroNeverClips()
    {
        if (!recorder)
            QSKIP("no sound server");
        QFETCH(QString, cue);
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        playControl &panel = *f.panel;
        panel.preloadSounds();
        for (const auto &sound :
             {panel.Far_Away_Sting(), panel.FA_Wrong_Way_1_1(), panel.LQ_Correct_Answer_01()})
            QVERIFY(loaded(sound));
        const bool wrong = cue == u"wrong"_s;
        const QByteArray &pcm =
            *real(wrong ? panel.FA_Wrong_Way_1_1() : panel.LQ_Correct_Answer_01()).pcm();
        // A piece from the middle of the cue, where the music is down.
        const qint64 into = 4 * (SinkRecorder::rate / 5);
        const auto middle = cueOnset(pcm.mid(into), 30);
        QVERIFY(!middle.empty());
        const qint64 length = audibleLength(pcm);
        panel.volumeSlider->setValue(100);
        f.clickQuestion(0);
        panel.answerShowTimer_Action();
        panel.questionCancelButton_Action();
        panel.introButton_Action();
        idle(1500);
        const qint64 trigger = SinkRecorder::now();
        if (wrong)
            panel.leftWrongButton_Action();
        else
            panel.LQ_Correct_Answer_01()->play();
        idle(int(length / ms) + 600);
        QVERIFY(recorder->waitUntil(trigger + length + 500 * ms));
        const float loudest = recorder->peak(trigger - 300 * ms, trigger + length + 500 * ms);
        qInfo("loudest sample %.4f of full scale", double(loudest));
        QVERIFY2(loudest < 0.99f, qPrintable(u"reaches %1 of full scale"_s.arg(loudest)));
        // The music alone was loud: a sum without headroom would clip.
        QVERIFY(recorder->peak(trigger - 1000 * ms, trigger) > 0.5f);
        const auto at = recorder->find(middle, trigger, trigger + length + 500 * ms);
        QVERIFY2(at, qPrintable(u"best match %1"_s.arg(
                         recorder->bestCorrelation(middle, trigger, trigger + length + 500 * ms))));
        panel.introButton_Action();
    }

    // The console sat idle (no sound since it started): the intro's first
    // press is heard at once, and the board's first picture follows one
    // beat later, as the music has it.
    void introFirstPressAfterIdleConsole()
    {
        if (!recorder)
            QSKIP("no sound server");
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        f.panel->preloadSounds();
        QVERIFY(loaded(f.panel->Far_Away_Sting()));
        const auto intro = cueOnset(*real(f.panel->Far_Away_Sting()).pcm());
        idle(20000);
        const qint64 trigger = SinkRecorder::now();
        f.panel->introButton_Action();
        QTRY_COMPARE_WITH_TIMEOUT(f.holder().state(), BeamerControlHolder::TitleScreen, 5000);
        const qint64 latency = heardAfter(intro, trigger);
        QVERIFY2(latency >= 0, "the intro is not in the recording");
        QVERIFY2(latency <= boundMs, qPrintable(u"heard after %1 ms"_s.arg(latency)));
    }

    // Pressed the moment the console opens, while its music is still being
    // read: the intro is heard as soon as the music is ready, from its
    // beginning, and the panel's note about the wait goes away.
    void introPressedWhileItsMusicIsRead()
    {
        if (!recorder)
            QSKIP("no sound server");
        PcmSoundLibrary reference(QStringLiteral(SOUND_DIR));
        const std::shared_ptr<Sound> decoded = reference.open(u"Far_Away_Sting.mp3"_s);
        QVERIFY(loaded(decoded));
        const auto intro = cueOnset(*real(decoded).pcm());

        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        const qint64 trigger = SinkRecorder::now();
        f.panel->introButton_Action(); // opens the file: it is still being read
        const std::shared_ptr<Sound> music = f.panel->Far_Away_Sting();
        QVERIFY(music->isWaitingToPlay());
        QTRY_VERIFY_WITH_TIMEOUT(!music->isWaitingToPlay(), 15000);
        // Seen ready here up to one look of the loop above (50 ms) late.
        const qint64 from = std::max(trigger, SinkRecorder::now() - 100 * ms);
        const qint64 latency = heardAfter(intro, from);
        QVERIFY2(latency >= 0, "the intro is not in the recording");
        QVERIFY2(latency <= 100 + boundMs, qPrintable(u"heard %1 ms late"_s.arg(latency)));
        QTRY_VERIFY(f.panel->introWaitLabel->isHidden());
        f.panel->introButton_Action();
    }

    // Slider at 0: silence; moved while the music plays, it acts at once.
    void volumeActsOnTheSoundingCue()
    {
        if (!recorder)
            QSKIP("no sound server");
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        playControl &panel = *f.panel;
        panel.preloadSounds();
        QVERIFY(loaded(panel.Far_Away_Sting()));
        panel.volumeSlider->setValue(0);
        const qint64 start = SinkRecorder::now();
        panel.introButton_Action();
        idle(1000);
        const qint64 up = SinkRecorder::now();
        panel.volumeSlider->setValue(100);
        idle(1000);
        const qint64 down = SinkRecorder::now();
        panel.volumeSlider->setValue(0);
        idle(1000);
        QVERIFY(recorder->waitUntil(down + 1000 * ms));
        QCOMPARE(recorder->peak(start, up), 0.0f);
        // Within a quarter of a second the music is loud, then silent again.
        QVERIFY(recorder->peak(up + 250 * ms, down) > 0.1f);
        QCOMPARE(recorder->peak(down + 250 * ms, down + 1000 * ms), 0.0f);
        panel.introButton_Action();
    }

    // A stop press silences the music at once, and nothing of it stays queued.
    void stopSilencesAtOnce()
    {
        if (!recorder)
            QSKIP("no sound server");
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        auto intro = library.open(u"Far_Away_Sting.mp3"_s);
        QVERIFY(loaded(intro));
        intro->setVolume(100);
        intro->play();
        idle(800);
        const qint64 stop = SinkRecorder::now();
        intro->stop();
        QVERIFY(!intro->isPlaying());
        idle(1500);
        QVERIFY(recorder->waitUntil(stop + 1500 * ms));
        QVERIFY(recorder->peak(stop - 500 * ms, stop) > 0.1f);
        const qint64 last = recorder->lastAbove(0.0f, stop, stop + 1500 * ms);
        QVERIFY2(last - stop < 60 * ms, qPrintable(u"sounds %1 ms on"_s.arg((last - stop) / ms)));
    }

    // A host's own files of every common kind play at their true pitch.
    void hostFilesOfEveryKindPlay_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        QTest::newRow("8-bit mono 22050 Hz") << 22050 << 1 << 8 << false;
        QTest::newRow("16-bit stereo 44100 Hz") << 44100 << 2 << 16 << false;
        QTest::newRow("24-bit stereo 48000 Hz") << 48000 << 2 << 24 << false;
        QTest::newRow("32-bit mono 96000 Hz") << 96000 << 1 << 32 << false;
        QTest::newRow("float stereo 32000 Hz") << 32000 << 2 << 32 << true;
    }

    void hostFilesOfEveryKindPlay()
    {
        if (!recorder)
            QSKIP("no sound server");
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        QTemporaryDir folder;
        writeFile(folder.filePath(u"FA_Wrong_Way_1_1.wav"_s),
                  toneWave(rate, channels, bits, isFloat));
        PcmSoundLibrary library(folder.path());
        auto sound = library.open(u"FA_Wrong_Way_1_1.wav"_s);
        QVERIFY(loaded(sound));
        QVERIFY(real(sound).hasSound());
        sound->setVolume(100);
        const qint64 trigger = SinkRecorder::now();
        sound->play();
        idle(300);
        const double meter = sound->outputLevel(); // the pre-show check's meter
        idle(800);
        // A wrong rate would shift the pitch and miss the 1 kHz pattern.
        const qint64 latency = heardAfter(tonePattern(), trigger, nullptr, 0);
        QVERIFY2(latency >= 0 && latency <= boundMs, qPrintable(QString::number(latency)));
        const float level = recorder->peak(trigger + 200 * ms, trigger + 800 * ms);
        QVERIFY2(std::abs(level - 0.5f) < 0.03f, qPrintable(QString::number(level)));
        QVERIFY2(std::abs(meter - level) < 0.03, qPrintable(u"meter %1"_s.arg(meter)));
        QTRY_VERIFY_WITH_TIMEOUT(!sound->isPlaying(), 5000);
        QCOMPARE(sound->outputLevel(), 0.0);
    }

    // The console is busy for a moment (a long paint, a slow save): the cue
    // that sounds goes on without a gap.
    void busyConsoleDoesNotInterruptACue()
    {
        if (!recorder)
            QSKIP("no sound server");
        QTemporaryDir folder;
        writeFile(folder.filePath(u"FA_Wrong_Way_1_1.wav"_s),
                  toneWave(44100, 2, 16, false)); // one second
        PcmSoundLibrary library(folder.path());
        auto sound = library.open(u"FA_Wrong_Way_1_1.wav"_s);
        QVERIFY(loaded(sound));
        sound->setVolume(100);
        const qint64 trigger = SinkRecorder::now();
        sound->play();
        idle(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(400)); // no events handled
        idle(1100);
        const qint64 latency = heardAfter(tonePattern(), trigger, nullptr, 0);
        QVERIFY2(latency >= 0 && latency <= boundMs, qPrintable(QString::number(latency)));
        const qint64 onset = trigger + latency * ms;
        // A sine dips below a tenth of its peak for a sample or two at each
        // zero crossing; a dropout is silence for much longer.
        const double gap = recorder->longestQuiet(0.05f, onset + 20 * ms, onset + 900 * ms);
        QVERIFY2(gap < 1.0, qPrintable(u"a gap of %1 ms"_s.arg(gap)));
    }

    void brokenFileStaysSilent()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(u"FA_Wrong_Way_1_1.wav"_s),
                  "RIFF this is not a wave file at all");
        PcmSoundLibrary library(folder.path());
        QVERIFY(!library.open(u"Far_Away_Sting.mp3"_s)); // missing
        auto sound = library.open(u"FA_Wrong_Way_1_1.wav"_s);
        QVERIFY(sound);
        QVERIFY(loaded(sound));
        QVERIFY(!real(sound).hasSound());
        sound->play(); // neither a crash nor a hang
        QVERIFY(!sound->isPlaying());
    }

    // The venue switches its output (a second sink becomes the default):
    // the next cue plays there. Last of the tests: the server moves the
    // recording of the first sink's monitor along with the default.
    void nextCueFollowsTheDefaultOutput()
    {
        if (!recorder)
            QSKIP("no sound server");
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        auto correct = library.open(u"LQ_Correct_Answer_01.wav"_s);
        QVERIFY(loaded(correct));
        const auto pattern = cueOnset(*real(correct).pcm());
        correct->setVolume(100);
        correct->play(); // opens the connection to the server on the first sink
        QTRY_VERIFY_WITH_TIMEOUT(!correct->isPlaying(), 10000);

        const QString module =
            pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=second"_s});
        QVERIFY(!module.isEmpty());
        auto restore = qScopeGuard([&] {
            pactl({u"set-default-sink"_s, u"nullsink"_s});
            pactl({u"unload-module"_s, module});
        });
        SinkRecorder second(u"second.monitor"_s);
        QVERIFY(second.start());
        pactl({u"set-default-sink"_s, u"second"_s});
        idle(500); // the server tells its clients
        const qint64 trigger = SinkRecorder::now();
        correct->play();
        idle(1100);
        const qint64 latency = heardAfter(pattern, trigger, &second);
        QVERIFY2(latency >= 0, "the cue is not on the new default output");
        QVERIFY2(latency <= boundMs, qPrintable(u"heard after %1 ms"_s.arg(latency)));
    }

    // Run by its own test with no sound server: cues decode, stay silent,
    // and nothing waits for a server.
    void noSoundServer()
    {
        if (!qEnvironmentVariableIsSet("REGIEMONITOR_NO_SOUND_SERVER"))
            QSKIP("run by the test without a sound server");
        PcmSoundLibrary library(QStringLiteral(SOUND_DIR));
        PlayFixture f(PlayFixture::defaultSet(), &library);
        f.panel->preloadSounds();
        QVERIFY(loaded(f.panel->Far_Away_Sting()));
        QVERIFY(loaded(f.panel->FA_Wrong_Way_1_1()));
        f.panel->introButton_Action();
        f.panel->leftWrongButton_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel->FA_Wrong_Way_1_1()->isPlaying(), 5000);
        f.panel->introButton_Action(); // stop press
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel->introTimer.isActive(), 2000);
    }
};

QTEST_MAIN(tst_Sound)
#include "tst_sound.moc"
