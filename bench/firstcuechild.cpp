// A start of the real program in which the host opens the board and presses
// the wrong-answer cue a given number of milliseconds after the console has
// painted; at 0, before the sound system has been set up, which the program
// leaves until after that paint. Prints the moment of the press on the
// steady clock ("PRESSED <ns>") and the moment its handler ran ("HANDLED
// <ns>"); the cue benchmark looks for the cue at the sound server from the
// press.
#include "common/ui/AfterFirstPaint.h"
#include "console/ui/MainWindow.h"
#include "play/ui/playControl.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The host presses at `pressedNs`; the handler runs when the window's thread
// gets to it, later if the thread is busy. Both moments are printed: the
// benchmark counts from the press, as the host waits from there.
void press(MainWindow &console, qint64 pressedNs)
{
    const qint64 handledNs = steadyNs();
    console.playOpenWindow_Action();
    console.playControl1->leftWrongButton_Action();
    std::printf("PRESSED %lld\nHANDLED %lld\n", static_cast<long long>(pressedNs),
                static_cast<long long>(handledNs));
    std::fflush(stdout);
    QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const int delayMs = QByteArray(argv[2]).toInt();
    return runProgram(application, QString::fromLocal8Bit(argv[1]), [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *console = qobject_cast<MainWindow *>(window);
            if (!console)
                continue;
            // Watched after the program's own wait for that paint, so this
            // runs first: at 0, the press comes before the sound set-up.
            new AfterFirstPaint(console, [console = QPointer(console), delayMs] {
                const qint64 pressedNs = steadyNs() + qint64(delayMs) * 1'000'000;
                if (delayMs == 0)
                    press(*console, pressedNs);
                else
                    QTimer::singleShot(delayMs, Qt::PreciseTimer, console,
                                       [console, pressedNs] { press(*console, pressedNs); });
            });
        }
    });
}
