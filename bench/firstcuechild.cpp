// A start of the real program in which the host opens the board and presses
// the wrong-answer cue a given number of milliseconds after the console has
// painted; at 0, before the sound system has been set up, which the program
// leaves until after that paint. Prints the moment of the press on the
// steady clock ("PRESSED <ns>"); the cue benchmark looks for the cue at the
// sound server from there.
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
void press(MainWindow &console)
{
    console.playOpenWindow_Action();
    const auto at = std::chrono::steady_clock::now().time_since_epoch();
    console.playControl1->leftWrongButton_Action();
    std::printf(
        "PRESSED %lld\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count()));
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
                if (delayMs == 0)
                    press(*console);
                else
                    QTimer::singleShot(delayMs, console, [console] { press(*console); });
            });
        }
    });
}
