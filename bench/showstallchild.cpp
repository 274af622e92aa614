// A start of the real program in which the host runs a show by keys from the
// console's first paint on: the board opened at 3840 × 2160, the intro, then
// ten questions, each picked, its answers uncovered, a wrong answer, the
// points, and the question put away. A watchdog on the window's thread notes
// the longest stall; printed at the end as "STALL_SHOW <ms> <where>" and,
// for the first second after the paint, "STALL_FIRST_SECOND <ms> <where>".
#include "StallWatchdog.h"
#include "board/ui/BeamerWindow.h"
#include "common/ui/AfterFirstPaint.h"
#include "console/ui/MainWindow.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
struct Step
{
    int afterMs; // after the step before
    std::function<void(MainWindow &)> act;
};

void key(MainWindow &console, Qt::Key k)
{
    QTest::keyClick(&console, k);
}

QList<Step> showScript()
{
    QList<Step> steps;
    steps << Step{0, [](MainWindow &console) {
                      console.playOpenWindow_Action();
                      if (BeamerWindow *board = console.beamerWindow())
                          board->setGeometry(0, 0, 3840, 2160);
                      console.mainPanel->setCurrentIndex(1); // the play tab
                      console.activateWindow();
                  }};
    steps << Step{500, [](MainWindow &c) { key(c, Qt::Key_I); }};       // the intro
    steps << Step{3000, [](MainWindow &c) { key(c, Qt::Key_Escape); }}; // stopped
    for (int question = 0; question < 10; ++question) {
        steps << Step{500, [](MainWindow &c) { key(c, Qt::Key_N); }};
        // The multiplier screen's three seconds, then each answer.
        for (int row = 0; row < 5; ++row)
            steps << Step{row == 0 ? 3300 : 300,
                          [row](MainWindow &c) { key(c, Qt::Key(Qt::Key_1 + row)); }};
        steps << Step{300, [](MainWindow &c) { key(c, Qt::Key_Q); }};  // wrong, left
        steps << Step{1200, [](MainWindow &c) { key(c, Qt::Key_A); }}; // points, left
        steps << Step{300, [](MainWindow &c) { key(c, Qt::Key_Z); }};  // put away
    }
    return steps;
}

void print(const char *name, const StallWatchdog::Stall &stall)
{
    std::printf("%s %.3f %s\n", name, stall.ms, qPrintable(stall.where));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    std::unique_ptr<StallWatchdog> watchdog;
    qint64 paintedNs = 0;
    const QList<Step> script = showScript();
    std::function<void(MainWindow *, qsizetype)> run = [&](MainWindow *console, qsizetype at) {
        if (at == script.size()) {
            print("STALL_SHOW", watchdog->longest());
            print("STALL_FIRST_SECOND",
                  watchdog->longestBetween(paintedNs, paintedNs + 1'000'000'000));
            QCoreApplication::quit();
            return;
        }
        QTimer::singleShot(script.at(at).afterMs, console, [&run, console, at, &script] {
            // A message in the way would hold the script: it is noted and closed.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "showstallchild: a message came up before step %lld\n",
                             static_cast<long long>(at));
                dialog->done(QDialog::Rejected);
            }
            script.at(at).act(*console);
            run(console, at + 1);
        });
    };
    return runProgram(application, QString::fromLocal8Bit(argv[1]), [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *console = qobject_cast<MainWindow *>(window);
            if (!console)
                continue;
            new AfterFirstPaint(console, [&, console] {
                paintedNs = StallWatchdog::nowNs();
                watchdog = std::make_unique<StallWatchdog>();
                run(console, 0);
            });
        }
    });
}
