// From the host's action to the cue's first sample at the sound server, alone
// or over the intro's music, with idle gaps between the presses, against a
// bare audio sink playing the same samples in the same run (the floor).
// Needs a PulseAudio null sink named "nullsink" (run-bench.sh starts one).
#include "BenchSupport.h"
#include "PlayFixture.h"
#include "SinkRecorder.h"
#include "board/ui/PcmSoundLibrary.h"

#include <QApplication>
#include <QAudioSink>
#include <QMediaDevices>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
constexpr qint64 ms = 1'000'000;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "bench_cues: no PULSE_SERVER, skipped\n");
        return 0;
    }
    SinkRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "bench_cues: cannot record nullsink.monitor\n");
        return 1;
    }
    PcmSoundLibrary library(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../resources/sounds"));
    PlayFixture f(PlayFixture::defaultSet(), &library);
    playControl &panel = *f.panel;
    panel.preloadSounds();
    auto &correct = static_cast<PcmSound &>(*panel.LQ_Correct_Answer_01());
    auto &wrong = static_cast<PcmSound &>(*panel.FA_Wrong_Way_1_1());
    for (PcmSound *cue : {&correct, &wrong}) {
        QSignalSpy done(cue, &PcmSound::loaded);
        if (!cue->isLoaded() && !done.wait(15000))
            return 1;
    }
    const QByteArray correctPcm = *correct.pcm();
    const auto correctOnset = cueOnset(correctPcm);
    const auto wrongOnset = cueOnset(*wrong.pcm());

    auto heard = [&](const std::vector<float> &pattern, qint64 trigger) {
        QTest::qWait(1100);
        recorder.waitUntil(trigger + 1000 * ms);
        const auto at = recorder.find(pattern, trigger, trigger + 1000 * ms);
        return at ? std::max<qint64>(0, *at - cueOnsetSkipNs - trigger) / 1e6 : 1000.0;
    };

    QList<double> cues, floors;
    auto *random = QRandomGenerator::global();
    for (int press = 0; press < 24; ++press) {
        // Idle gaps from a fraction of a second to several seconds, a longer
        // one now and then.
        QTest::qWait(press % 8 == 7 ? 15000 : int(random->bounded(200, 4000)));
        if (press % 4 == 3) {
            // Over the intro's music: another stream already sounds. The
            // music is quieter than the cue, so that the cue stands out.
            panel.questionCancelButton_Action();
            panel.introButton_Action();
            panel.Far_Away_Sting()->setVolume(30);
            QTest::qWait(1000);
            const qint64 t = SinkRecorder::now();
            panel.leftWrongButton_Action();
            cues << heard(wrongOnset, t);
            panel.introButton_Action(); // stop press
            if (!QTest::qWaitFor([&] { return !panel.introTimer.isActive(); }, 12000))
                return 1;
        } else if (press % 3 == 0) {
            f.clickQuestion(0);
            panel.answerShowTimer_Action();
            const qint64 t = SinkRecorder::now();
            f.clickAnswer(0);
            cues << heard(correctOnset, t);
            panel.leftPointsAdd_Action();
            panel.questionCancelButton_Action();
        } else if (press % 3 == 1) {
            const qint64 t = SinkRecorder::now();
            panel.leftWrongButton_Action();
            cues << heard(wrongOnset, t);
        } else {
            // A restart while the cue still sounds.
            panel.rightWrongButton_Action();
            QTest::qWait(250);
            const qint64 t = SinkRecorder::now();
            panel.rightWrongButton_Action();
            cues << heard(wrongOnset, t);
        }

        // The floor: a bare sink opened for the play and fed the same samples.
        QTest::qWait(int(random->bounded(200, 1500)));
        QAudioSink sink(QMediaDevices::defaultAudioOutput(), PcmSound::sinkFormat());
        const qint64 t = SinkRecorder::now();
        QIODevice *io = sink.start();
        io->write(correctPcm.left(sink.bytesFree()));
        floors << heard(correctOnset, t);
        sink.stop();
        std::fprintf(stderr, "press %d: cue %.1f ms, floor %.1f ms\n", press, cues.last(),
                     floors.last());
    }
    // The first cue of a fresh start: the program sets up its sound system
    // only after the console's first paint. Pressed in the same instant as
    // that paint (no host is that quick), and a quarter second after it.
    // From the moment the host presses, not the moment the handler runs: a
    // window's thread that is busy after the start delays the handler, and
    // the host hears that delay. The figure from the handler is kept beside
    // it under a name of its own.
    struct FirstCue
    {
        double fromPress = 1000.0;
        double fromHandler = 1000.0;
    };
    auto firstCueAfterStart = [&](int delayMs) {
        QTemporaryDir folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../firstcuechild"),
                    {folder.path(), QString::number(delayMs)});
        FirstCue result;
        if (!child.waitForFinished(30000))
            return result;
        const QByteArray out = child.readAllStandardOutput();
        const int pressedAt = out.indexOf("PRESSED ");
        const int handledAt = out.indexOf("HANDLED ");
        if (pressedAt < 0 || handledAt < 0)
            return result;
        const qint64 pressed = out.mid(pressedAt + 8, out.indexOf('\n', pressedAt) - pressedAt - 8)
                                   .trimmed()
                                   .toLongLong();
        const qint64 handled = out.mid(handledAt + 8).trimmed().toLongLong();
        result.fromPress = heard(wrongOnset, pressed);
        result.fromHandler = std::max(0.0, result.fromPress - (handled - pressed) / 1e6);
        return result;
    };
    QList<double> firstCues, firstCuesLater, firstCuesHandler, firstCuesLaterHandler;
    for (int start = 0; start < 5; ++start) {
        const FirstCue atOnce = firstCueAfterStart(0);
        const FirstCue later = firstCueAfterStart(250);
        firstCues << atOnce.fromPress;
        firstCuesHandler << atOnce.fromHandler;
        firstCuesLater << later.fromPress;
        firstCuesLaterHandler << later.fromHandler;
        std::fprintf(stderr,
                     "start %d: first cue at once %.1f ms (%.1f from its handler), 250 ms later "
                     "%.1f ms (%.1f from its handler)\n",
                     start, atOnce.fromPress, atOnce.fromHandler, later.fromPress,
                     later.fromHandler);
    }

    const double cue = median(cues);
    const double floor = median(floors);
    Bench::report("cue_latency_ms", cue, "ms");
    Bench::report("cue_latency_max_ms", *std::max_element(cues.begin(), cues.end()), "ms");
    Bench::report("cue_latency_floor_ms", floor, "ms");
    Bench::report("cue_latency_vs_floor", cue - floor, "ms");
    Bench::report("first_cue_after_start_ms", median(firstCues), "ms");
    Bench::report("first_cue_after_start_max_ms",
                  *std::max_element(firstCues.begin(), firstCues.end()), "ms");
    Bench::report("first_cue_250ms_after_start_ms", median(firstCuesLater), "ms");
    Bench::report("first_cue_250ms_after_start_max_ms",
                  *std::max_element(firstCuesLater.begin(), firstCuesLater.end()), "ms");
    Bench::report("first_cue_after_start_from_handler_ms", median(firstCuesHandler), "ms");
    Bench::report("first_cue_250ms_after_start_from_handler_ms", median(firstCuesLaterHandler),
                  "ms");
    return 0;
}
