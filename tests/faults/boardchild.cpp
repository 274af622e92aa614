// A show on two screens in a process that the tests kill:
//   boardchild <folder> <screen> <full|window|moves|moves-windowed> <picture> [<moment>]
//     starts the whole program on <folder> (a laptop screen and a projector
//     "Projektor"), opens the board window and puts it on the screen named
//     <screen> as the host would, full screen or windowed; "moves" gets
//     there full screen through a series of moves by the board's menu and
//     the check's buttons, with the window system reporting the states in
//     between late ("moves-windowed": and leaving it windowed); plays the start of
//     a round (a question on the board, two answers uncovered), writes the
//     board's pixels to <picture>, prints "PLAYING" and runs until killed.
//     With <moment>, the round is played to that moment instead: a number of
//     steps of RoundScript, or "intro" (a question played and withdrawn,
//     then the intro running). On a real X server with two screens (QT_QPA_PLATFORM
//     xcb) the window system's own reports are awaited, not played.
#include "RoundScript.h"
#include "TwoScreens.h"
#include "board/BeamerControlHolder.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "console/ui/MainWindow.h"
#include "console/ui/TechnikCheck.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    useTwoScreens();
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc < 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString screenName = QString::fromLocal8Bit(argv[2]);
    const QByteArray mode = argv[3];
    const QString picture = QString::fromLocal8Bit(argv[4]);
    const QByteArray moment = argc > 5 ? QByteArray(argv[5]) : QByteArray("3");
    const bool realScreens = QGuiApplication::platformName() == u"xcb";
    return runProgram(application, folder, [&] {
        auto *console = qobject_cast<MainWindow *>(App::instance()->activeWindow());
        console->mainPanel->setCurrentIndex(1);
        console->playOpenWindow_Action();
        BeamerWindow *board = console->beamerWindow();
        QScreen *screen = nullptr;
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->name() == screenName)
                screen = s;
        }
        if (!board || !screen) {
            std::printf("NO SCREEN\n");
            std::fflush(stdout);
            return;
        }
        if (mode.startsWith("moves")) {
            QScreen *laptop = QGuiApplication::primaryScreen();
            board->toggleFullScreen();   // F11 on the laptop
            board->moveToScreen(screen); // the board's menu
            TechnikCheck *check = console->openTechnikCheck();
            const auto screens = QGuiApplication::screens();
            check->screenButtons.at(screens.indexOf(laptop))->click();
            board->moveToScreen(screen);
            board->toggleFullScreen();
            check->screenButtons.at(screens.indexOf(screen))->click();
            check->close();
            // The window system's reports of the states in between, late.
            if (!realScreens) {
                board->windowHandle()->setWindowStates(Qt::WindowNoState);
                if (mode == "moves")
                    board->windowHandle()->setWindowStates(Qt::WindowFullScreen);
            }
        } else if (mode == "full") {
            board->showFullScreenOn(screen);
        } else {
            board->moveToScreen(screen);
        }
        const auto played = [board, picture] {
            // Once the window system has settled the window and painted it.
            QTimer::singleShot(500, board, [board, picture] {
                board->beamerControl1->beamerCanvas->grab().toImage().save(picture);
                std::printf("PLAYING\n");
                std::fflush(stdout);
            });
        };
        if (argc <= 5) {
            for (long long step : {0, 1, 3})
                RoundScript::step(*console->playControl1, step);
            played();
            return;
        }
        // At a host's pace: each step once the board rests from the one before
        // (the multiplier's pause, the big cross), as the guests saw it.
        const bool intro = moment == "intro";
        const long long steps = intro ? 6 : moment.toLongLong();
        playControl &panel = *console->playControl1;
        auto *pace = new QTimer(console);
        pace->setInterval(50);
        QObject::connect(
            pace, &QTimer::timeout, console,
            [&panel, pace, steps, intro, played, next = 0LL]() mutable {
                const BeamerControlHolder *holder = App::instance()->beamerControlHolder();
                if (panel.answerShowTimer.isActive() || panel.xTimer.isActive() ||
                    (holder && holder->state() == BeamerControlHolder::MultiplierScreen))
                    return;
                if (next < steps) {
                    RoundScript::step(panel, next++);
                    return;
                }
                pace->stop();
                if (intro)
                    panel.introButton_Action();
                played();
            });
        pace->start();
    });
}
