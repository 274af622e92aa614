// The program's saving, alone in a process that the fault tests kill or
// trace. States are numbered; state i is always the same set.
//   faultchild saveloop <folder> <first>  saves states first, first+1, ...
//                                         printing "SAVED i" after each
//   faultchild saveonce <folder> <i>      saves state i once and exits
//   faultchild roundloop <folder> <first> puts back the round left in the
//                                         folder, then plays actions first,
//                                         first+1, ... of the round script,
//                                         printing "ROUND i" after each
//   faultchild hold <folder>              takes the folder's lock, prints
//                                         "LOCKED" (or "HELD", "UNAVAILABLE"),
//                                         then "SHOW" for every later start
#include "FakeSound.h"
#include "board/BeamerControlHolder.h"
#include "play/RoundFile.h"
#include "play/playControl.h"
#include "questions/App.h"
#include "questions/DataFolderLock.h"

#include <QApplication>

#include <cstdio>

#include "FaultStates.h"
#include "RoundScript.h"

namespace {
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
    case DataFolderLock::Outcome::Acquired:
        break;
    }
    QObject::connect(&lock, &DataFolderLock::showRequested, [] { say("SHOW"); });
    say("LOCKED");
    return QCoreApplication::exec();
}

int roundLoop(const QString &folder, long long first)
{
    App app(folder);
    app.load();
    app.createBeamerControlHolder();
    FakeSoundLibrary sounds;
    playControl panel(sounds);
    panel.refillQuestions();
    RoundFile round(folder);
    const std::optional<RoundState> leftover = round.takeLeftover();
    round.startRecording();
    panel.setRoundFile(&round);
    if (leftover)
        panel.restoreRound(*leftover);
    for (long long i = first;; ++i) {
        RoundScript::step(panel, i);
        std::printf("ROUND %lld\n", i);
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == "roundloop") {
        QApplication application(argc, argv);
        return roundLoop(folder, argc > 3 ? QByteArray(argv[3]).toLongLong() : 0);
    }
    QCoreApplication application(argc, argv);
    if (mode == "hold")
        return hold(folder);
    if (argc < 4)
        return 2;
    App app(folder);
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
