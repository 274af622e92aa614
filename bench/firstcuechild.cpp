// A start of the real program in which the host opens the board and presses
// the wrong-answer cue a given number of milliseconds after the console has
// painted; at 0, before the sound system has been set up, which the program
// leaves until after that paint. Prints the moment of the press on the
// steady clock ("PRESSED <ns>"); the cue benchmark looks for the cue at the
// sound server from there.
#include "console/ui/MainWindow.h"
#include "play/ui/playControl.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
class PressAfterFirstPaint : public QObject
{
public:
    explicit PressAfterFirstPaint(int delayMs) : mdelayMs(delayMs) {}

    void watch(MainWindow *console)
    {
        mconsole = console;
        console->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !mpressed) {
            mpressed = true;
            // At 0: once the paint is done, before anything queued behind it.
            QTimer::singleShot(mdelayMs, this, &PressAfterFirstPaint::press);
        }
        return false;
    }

private:
    void press()
    {
        mconsole->playOpenWindow_Action();
        const auto at = std::chrono::steady_clock::now().time_since_epoch();
        mconsole->playControl1->leftWrongButton_Action();
        std::printf("PRESSED %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(at).count()));
        std::fflush(stdout);
        QTimer::singleShot(1500, qApp, &QCoreApplication::quit);
    }

    int mdelayMs;
    MainWindow *mconsole = nullptr;
    bool mpressed = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    PressAfterFirstPaint presser(QByteArray(argv[2]).toInt());
    return runProgram(application, QString::fromLocal8Bit(argv[1]), [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *console = qobject_cast<MainWindow *>(window))
                presser.watch(console);
        }
    });
}
