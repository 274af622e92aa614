// The whole program in a process of its own, for the tests that watch it
// end (tst_session):
//   consolechild <folder> <how> <window>...
//     starts the console on <folder>, opens the named windows ("guide",
//     "survey", "check", "notice", "board"; "edit" changes the set's first
//     title line to "LANGSAM"), prints "OPEN", and then ends
//     the console as the host would: <how> is "close" (the window's close
//     button) or "quit" (the menu). The process must end by itself.
#include "console/ui/HelpWindow.h"
#include "console/ui/MainMenuBar.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "questions/App.h"
#include "startup/Startup.h"
#include "update/ui/UpdateWindow.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray how = argv[2];
    QStringList windows;
    for (int i = 3; i < argc; ++i)
        windows << QString::fromLocal8Bit(argv[i]);
    return runProgram(application, folder, [&] {
        auto *console = qobject_cast<MainWindow *>(App::instance()->activeWindow());
        if (windows.contains(u"guide"))
            showGuide();
        if (windows.contains(u"survey"))
            console->fileActions().openSurvey();
        if (windows.contains(u"check"))
            console->openTechnikCheck();
        if (windows.contains(u"notice"))
            (new UpdateWindow(QUrl(QStringLiteral("https://home.invalid/")), console))->show();
        if (windows.contains(u"board"))
            console->playOpenWindow_Action();
        if (windows.contains(u"edit")) {
            App::instance()->gameName1 = QStringLiteral("LANGSAM");
            App::instance()->QuestionsChanged();
        }
        std::printf("OPEN\n");
        std::fflush(stdout);
        QTimer::singleShot(100, console, [console, how] {
            if (how == "quit")
                MainMenuBar::shared()->FileQuit->trigger();
            else
                console->close();
        });
    });
}
