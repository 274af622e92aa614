// The program's saving, alone in a process that the fault tests kill or
// trace. States are numbered; state i is always the same set.
//   faultchild saveloop <folder> <first>  saves states first, first+1, ...
//                                         printing "SAVED i" after each
//   faultchild saveonce <folder> <i>      saves state i once and exits
//   faultchild load <folder>              starts on the folder's file, answers
//                                         every message box, and prints
//                                         "QUESTIONS n MESSAGES m FAILING f"
#include "questions/App.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "FaultStates.h"

namespace {
int load(const QString &folder)
{
    App app(folder);
    int messages = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++messages;
            box->close();
        }
    });
    answerer.start(10);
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
    if (mode == "load") {
        QApplication application(argc, argv);
        return load(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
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
