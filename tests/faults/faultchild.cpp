// The program's saving, alone in a process that the fault tests kill or
// trace. States are numbered; state i is always the same set.
//   faultchild saveloop <folder> <first>  saves states first, first+1, ...
//                                         printing "SAVED i" after each
//   faultchild saveonce <folder> <i>      saves state i once and exits
//   faultchild load <folder>              starts on the folder's file and prints
//                                         "QUESTIONS n MESSAGES m FAILING f"
//   faultchild loadwait <folder>          starts on the folder's file; at the
//                                         first message prints "MESSAGE text"
//                                         (line breaks as "|") and waits there
//                                         for ever, as a host who has not read it
//   faultchild hold <folder>              takes the folder's lock, prints
//                                         "LOCKED" (or "HELD", "UNAVAILABLE",
//                                         "NAME TAKEN"),
//                                         then "SHOW" for every later start
//                                         that asks for the console
#include "files/DataFolderLock.h"
#include "questions/App.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

#include "FaultStates.h"

namespace {
int load(const QString &folder)
{
    int messages = 0;
    App app(folder, [&](QObject *, const QString &) { ++messages; });
    app.load();
    std::printf("QUESTIONS %lld MESSAGES %d FAILING %d\n", qlonglong(app.questions.size()),
                messages, int(app.saveStatus().failing()));
    return 0;
}

int loadAndWaitAtTheMessage(const QString &folder)
{
    App app(folder, [](QObject *, const QString &text) {
        std::printf("MESSAGE %s\n", qPrintable(QString(text).replace(u'\n', u'|')));
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    app.load();
    std::printf("NO MESSAGE\n");
    return 0;
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int hold(const QString &folder)
{
    DataFolderLock lock(folder);
    switch (lock.acquire()) {
    case DataFolderLock::Outcome::HeldElsewhere:
        say("HELD");
        return 0;
    case DataFolderLock::Outcome::Unavailable:
        say("UNAVAILABLE");
        return 0;
    case DataFolderLock::Outcome::NameTaken:
        say("NAME TAKEN");
        return 0;
    case DataFolderLock::Outcome::Acquired:
        break;
    }
    QObject::connect(&lock, &DataFolderLock::showRequested, [] { say("SHOW"); });
    say("LOCKED");
    return QCoreApplication::exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "load" && argc > 2)
        return load(QString::fromLocal8Bit(argv[2]));
    if (mode == "loadwait" && argc > 2)
        return loadAndWaitAtTheMessage(QString::fromLocal8Bit(argv[2]));
    if (mode == "hold" && argc > 2)
        return hold(QString::fromLocal8Bit(argv[2]));
    if (argc < 4)
        return 2;
    App app(QString::fromLocal8Bit(argv[2]));
    const long long first = QByteArray(argv[3]).toLongLong();
    if (mode == "saveonce") {
        FaultStates::set(app, first);
        app.QuestionsChanged();
        return 0;
    }
    for (long long i = first;; ++i) {
        FaultStates::set(app, i);
        app.QuestionsChanged();
        std::printf("SAVED %lld\n", i);
        std::fflush(stdout);
    }
}
