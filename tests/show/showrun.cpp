// A whole show on the real console, with long idle gaps between the host's
// actions, while the null sink is recorded. Prints, for every action, when
// its cue was heard, and writes the recording to show.wav. Run it with
// tools/show-run.sh (a display and a null sink of its own).
#include "Marks.h"
#include "ModalAnswerer.h"
#include "SinkRecorder.h"
#include "board/ui/PcmSoundLibrary.h"
#include "console/ui/MainWindow.h"
#include "play/ui/playControl.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
struct Action
{
    int gapSeconds; // idle time before the action
    const char *what;
    std::function<void(playControl &)> act;
    const char *cue; // the file it must sound, or nullptr
};

struct Heard
{
    QString what;
    qint64 at;
    QString cue;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int gap = qEnvironmentVariableIntValue("SHOW_GAP_SECONDS");
    const int longGap = gap > 0 ? gap : 180;
    QTemporaryDir data;
    SinkRecorder recorder;
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot record nullsink.monitor\n");
        return 1;
    }
    const char *intro = "Far_Away_Sting.mp3";
    const char *wrong = "FA_Wrong_Way_1_1.wav";
    const char *correct = "LQ_Correct_Answer_01.wav";
    auto pick = [](int row) {
        return [row](playControl &p) { clickMark(*p.questionsListbox->rows(), row); };
    };
    auto uncover = [](int row) {
        return [row](playControl &p) { clickMark(*p.answersListbox->rows(), row); };
    };
    const QList<Action> show{
        {20, "Intro abspielen (erster Druck)", [](playControl &p) { p.introButton_Action(); },
         intro},
        {longGap, "Frage 1 aktiv", pick(0), nullptr},
        {5, "Antwort 1 sichtbar", uncover(0), correct},
        {longGap, "+1 links", [](playControl &p) { p.leftWrongButton_Action(); }, wrong},
        {1, "+1 rechts, während der Ton noch klingt",
         [](playControl &p) { p.rightWrongButton_Action(); }, wrong},
        {longGap / 2, "Antwort 2 sichtbar", uncover(1), correct},
        {3, "Links", [](playControl &p) { p.leftPointsAdd_Action(); }, nullptr},
        {3, "Frage zurücknehmen", [](playControl &p) { p.questionCancelButton_Action(); }, nullptr},
        {longGap, "Intro abspielen", [](playControl &p) { p.introButton_Action(); }, intro},
        // The music under the teams' talk is turned down below the cues,
        // which also lets the recording tell the next cue from the music.
        {1, "Musik leiser", [](playControl &p) { p.Far_Away_Sting()->setVolume(30); }, nullptr},
        {1, "+1 links über der Musik", [](playControl &p) { p.leftWrongButton_Action(); }, wrong},
        {12, "Frage 2 aktiv", pick(1), nullptr},
        {5, "Antwort 1 sichtbar", uncover(0), correct},
        {longGap, "Antwort 2 sichtbar", uncover(1), correct},
    };

    QList<Heard> log;
    int next = 0;
    std::function<void()> step;
    step = [&] {
        auto *window = qobject_cast<MainWindow *>(QApplication::activeWindow());
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (!window)
                window = qobject_cast<MainWindow *>(w);
        }
        if (!window || next == show.size()) {
            QTimer::singleShot(3000, &application, &QApplication::quit);
            return;
        }
        const Action &a = show.at(next++);
        log << Heard{QString::fromUtf8(a.what), SinkRecorder::now(),
                     a.cue ? QString::fromLatin1(a.cue) : QString()};
        a.act(*window->playControl1);
        std::printf("%s  %s\n", qPrintable(QTime::currentTime().toString()), a.what);
        std::fflush(stdout);
        if (next < show.size())
            QTimer::singleShot(show.at(next).gapSeconds * 1000, &application, step);
        else
            QTimer::singleShot(3000, &application, &QApplication::quit);
    };
    // The show ends with a round in play: "Beenden" when the console asks.
    ModalAnswerer quitAnswer(QStringLiteral("Beenden"));
    const int result = runProgram(application, data.path(), [&] {
        QTimer::singleShot(show.first().gapSeconds * 1000, &application, step);
    });

    // Where each cue sits in the recording.
    PcmSoundLibrary library(PcmSoundLibrary::defaultFolder());
    std::printf("\n%-42s %s\n", "action", "cue heard after");
    for (const Heard &h : std::as_const(log)) {
        if (h.cue.isEmpty())
            continue;
        auto sound = std::static_pointer_cast<PcmSound>(library.open(h.cue));
        while (!sound->isLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto at = recorder.find(cueOnset(*sound->pcm()), h.at, h.at + 1'000'000'000);
        std::printf(
            "%-42s %s\n", qPrintable(h.what),
            at ? qPrintable(QString::number(std::max<qint64>(0, *at - cueOnsetSkipNs - h.at) / 1e6,
                                            'f', 1) +
                            u" ms")
               : "NOT HEARD");
    }
    recorder.save(QStringLiteral("show.wav"));
    return result;
}
