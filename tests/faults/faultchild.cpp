// The program's saving, alone in a process that the fault tests kill or
// trace. States are numbered; state i is always the same set.
//   faultchild saveloop <folder> <first>  saves states first, first+1, ...
//                                         printing "SAVED i" after each
//   faultchild saveonce <folder> <i>      saves state i once and exits
//   faultchild load <folder>              starts on the folder's file and prints
//                                         "QUESTIONS n MESSAGES m FAILING f"
#include "questions/App.h"

#include <QCoreApplication>

#include <cstdio>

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
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    QCoreApplication application(argc, argv);
    if (mode == "load")
        return load(QString::fromLocal8Bit(argv[2]));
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
