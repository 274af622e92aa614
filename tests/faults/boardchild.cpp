// A show on two screens in a process that the tests kill:
//   boardchild <folder> <screen> <full|window|moves|moves-windowed> <picture>
//     starts the whole program on <folder> (a laptop screen and a projector
//     "Projektor"), opens the board window and puts it on the screen named
//     <screen> as the host would, full screen or windowed; "moves" gets
//     there full screen through a series of moves by the board's menu and
//     the check's buttons, with the window system reporting the states in
//     between late ("moves-windowed": and leaving it windowed); plays the start of
//     a round (a question on the board, two answers uncovered), writes the
//     board's pixels to <picture>, prints "PLAYING" and runs until killed.
#include "RoundScript.h"
#include "TwoScreens.h"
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
            board->windowHandle()->setWindowStates(Qt::WindowNoState);
            if (mode == "moves")
                board->windowHandle()->setWindowStates(Qt::WindowFullScreen);
        } else if (mode == "full") {
            board->showFullScreenOn(screen);
        } else {
            board->moveToScreen(screen);
        }
        for (long long step : {0, 1, 3})
            RoundScript::step(*console->playControl1, step);
        // Once the window system has settled the window and painted it.
        QTimer::singleShot(500, console, [board, picture] {
            board->beamerControl1->beamerCanvas->grab().toImage().save(picture);
            std::printf("PLAYING\n");
            std::fflush(stdout);
        });
    });
}
