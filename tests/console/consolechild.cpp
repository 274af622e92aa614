// The whole program in a process of its own, for the tests that watch it
// end (tst_session):
//   consolechild <folder> <how> <window>...
//     starts the console on <folder>, opens the named windows ("guide",
//     "survey", "check", "notice", "board"; "edit" changes the set's first
//     title line to "LANGSAM"), prints "OPEN", and then ends
//     the console as the host would: <how> is "close" (the window's close
//     button) or "quit" (the menu). The process must end by itself.
//   consolechild <folder> wait
//     starts the console, prints "OPEN" and "PID <pid>", and then follows
//     its standard input: "edit <text>" types <text> as the first title
//     line and prints "EDITED"; "session-end" ends the application as the
//     desktop session's end reaches it (a quit while the console is open).
//     It ends only from outside.
#include "console/ui/HelpWindow.h"
#include "console/ui/MainMenuBar.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "questions/App.h"
#include "startup/Startup.h"
#include "update/ui/UpdateWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {
void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Carries out the commands of the "wait" mode, one line at a time.
void followInput(MainWindow *console)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, console);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, console, [console, input, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(buffer, got);
        for (qsizetype end; (end = pending->indexOf('\n')) >= 0;) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            if (line.startsWith("edit ")) {
                console->gameName1Field->setText(QString::fromUtf8(line.mid(5)));
                console->gameName1Field_TextChange();
                say("EDITED");
            } else if (line == "session-end") {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            }
        }
    });
}
} // namespace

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
        say("OPEN");
        if (how == "wait") {
            say("PID " + QByteArray::number(QCoreApplication::applicationPid()));
            followInput(console);
            return;
        }
        QTimer::singleShot(100, console, [console, how] {
            if (how == "quit")
                MainMenuBar::shared()->FileQuit->trigger();
            else
                console->close();
        });
    });
}
