// The show's hot paths: uncovering an answer (with Space in the list, and
// with its key "1" to "5") until both board views have painted it, and the
// intro's length measured with its real timer.
#include "ShowBench.h"
#include "board/BeamerControlHolder.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/PcmSoundLibrary.h"
#include "board/ui/beamerControl.h"
#include "common/ui/TWListbox.h"
#include "files/AtomicFile.h"
#include "files/BackgroundWriter.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "questions/QuestionSetFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <thread>

namespace {
void pressSpace(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(target, &press);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ShowBench show;
    playControl &panel = show.panel;
    BeamerWindow &board = show.board;

    // Several questions, each picked, its pause spent, and every answer
    // uncovered for the first time by `uncover(row)`; the times from the
    // press until both board views have painted.
    PaintCounter previewPaints(panel.beamerControl1->beamerCanvas);
    PaintCounter boardPaints(board.beamerControl1->beamerCanvas);
    const auto measure = [&](int firstQuestion, const std::function<void(int)> &uncover,
                             int questions = 8) {
        QList<double> times;
        for (int question = firstQuestion; question < firstQuestion + questions; ++question) {
            panel.questionsListbox->setSelectedRow(question);
            pressSpace(panel.questionsListbox);
            // The three seconds of the multiplier screen, in which the board
            // views prepare the answer board.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 300)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            panel.answerShowTimer_Action();
            QApplication::processEvents();
            for (int row = 0; row < 5; ++row) {
                const int before[2] = {previewPaints.paints, boardPaints.paints};
                QElapsedTimer timer;
                timer.start();
                uncover(row);
                while (previewPaints.paints == before[0] || boardPaints.paints == before[1])
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                times << timer.nsecsElapsed() / 1e6;
            }
            panel.leftPointsAdd_Action();
            panel.questionCancelButton_Action();
        }
        return times;
    };

    // With Space on the selected row.
    QList<double> times = measure(0, [&](int row) {
        panel.answersListbox->setSelectedRow(row);
        pressSpace(panel.answersListbox);
    });
    Bench::report("reveal_to_painted_2160_first_ms", times.first(), "ms");
    std::sort(times.begin(), times.end());
    Bench::report("reveal_to_painted_2160_ms", times.at(times.size() / 2), "ms");
    Bench::report("reveal_to_painted_2160_max_ms", times.last(), "ms");

    // With the answers' keys "1" to "5", pressed in the active panel: the
    // key goes through its shortcut to the list's handler.
    panel.activateWindow();
    QElapsedTimer activation;
    activation.start();
    while (QApplication::activeWindow() != &panel && activation.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    times = measure(8, [&](int row) { QTest::keyClick(&panel, Qt::Key(Qt::Key_1 + row)); });
    std::sort(times.begin(), times.end());
    Bench::report("key_to_painted_2160_ms", times.at(times.size() / 2), "ms");
    Bench::report("key_to_painted_2160_max_ms", times.last(), "ms");

    // The same with the round kept in its file on a slow disk: each write
    // waits 300 ms for its file's sync and 300 ms for its folder's, as a
    // busy USB stick may.
    {
        BackgroundWriter writer([](const QString &path, const QByteArray &bytes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return AtomicFile::write(path, bytes);
        });
        RoundFile round(show.folder.path(), nullptr, &writer);
        round.startRecording();
        round.follow(&panel.round());
        times = measure(
            16,
            [&](int row) {
                panel.answersListbox->setSelectedRow(row);
                pressSpace(panel.answersListbox);
            },
            4);
        std::sort(times.begin(), times.end());
        Bench::report("reveal_to_painted_slow_disk_ms", times.at(times.size() / 2), "ms");
        Bench::report("reveal_to_painted_slow_disk_max_ms", times.last(), "ms");
        round.follow(nullptr);
    } // waits for the last write

    // The intro with its real timer, from the press to the blank board.
    QApplication::processEvents();
    BeamerControlHolder &holder = *show.app.beamerControlHolder();
    QElapsedTimer intro;
    intro.start();
    panel.introButton_Action();
    bool titleShown = false;
    while (!(titleShown && holder.state() == BeamerControlHolder::BlankBoard)) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        titleShown = titleShown || holder.state() == BeamerControlHolder::TitleScreen;
    }
    Bench::report("intro_end_ms", intro.nsecsElapsed() / 1e6, "ms");
    return 0;
}
