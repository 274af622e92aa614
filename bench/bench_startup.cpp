// Start-up time and memory of the real program, against a process that only
// shows one empty Qt window. The program runs as a child process of this one.
// Two points of "shown": the first turn of the event loop after the window
// is shown (the window exists, sized and laid out, but has not painted yet),
// and the end of the window's first paint.
#include "BenchSupport.h"
#include "common/ui/AfterFirstPaint.h"
#include "questions/App.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

namespace {
// In the child: the peak memory, printed at the end.
void printPeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("RSS_KB %ld\n", usage.ru_maxrss);
}

int child(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const bool untilPainted = argc > 4 && QByteArray(argv[4]) == "painted";
    const auto quitAfterPaint = [](QWidget *window) {
        new AfterFirstPaint(window, [] { QCoreApplication::quit(); });
    };
    int result = 0;
    if (mode == QStringLiteral("empty") || mode == QStringLiteral("label")) {
        QWidget window;
        // A window with one line of text: what the font system's start
        // costs any window that shows text, before anything of the program.
        if (mode == QStringLiteral("label"))
            new QLabel(QStringLiteral("Regiemonitor"), &window);
        if (untilPainted)
            quitAfterPaint(&window);
        window.show();
        if (!untilPainted)
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        result = QApplication::exec();
    } else {
        result = runProgram(application, QString::fromLocal8Bit(argv[3]), [&] {
            if (!untilPainted) {
                QCoreApplication::quit();
                return;
            }
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    quitAfterPaint(window);
            }
        });
    }
    printPeakMemory();
    return result;
}

struct Run
{
    double ms;
    double rssMb;
};

Run runChild(const QStringList &args)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("child")} + args);
    process.waitForFinished(60000);
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray out = process.readAllStandardOutput();
    const int at = out.indexOf("RSS_KB ");
    const double rss = at < 0 ? -1 : out.mid(at + 7).trimmed().toDouble() / 1024;
    return {ms, rss};
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "child")
        return child(argc, argv);

    QCoreApplication application(argc, argv);
    QTemporaryDir withSet;
    {
        App app(withSet.path());
        app.questions = Bench::germanQuestionSet(1000);
        app.save();
    }
    const QString painted = QStringLiteral("painted");
    QList<double> floor, startup, floorPainted, startupPainted, label, floorRss, defaultRss;
    for (int i = 0; i < 11; ++i) {
        const Run empty = runChild({QStringLiteral("empty")});
        floor << empty.ms;
        floorRss << empty.rssMb;
        startup << runChild({QStringLiteral("console"), withSet.path()}).ms;
        floorPainted << runChild({QStringLiteral("empty"), QString(), painted}).ms;
        startupPainted << runChild({QStringLiteral("console"), withSet.path(), painted}).ms;
        label << runChild({QStringLiteral("label")}).ms;
        QTemporaryDir fresh; // no file: the default set
        defaultRss << runChild({QStringLiteral("console"), fresh.path()}).rssMb;
    }
    Bench::report("startup_1000_ms", medianOf(startup), "ms");
    Bench::report("startup_floor_ms", medianOf(floor), "ms");
    Bench::report("startup_1000_vs_floor", medianOf(startup) / medianOf(floor), "ratio");
    Bench::report("startup_1000_painted_ms", medianOf(startupPainted), "ms");
    Bench::report("startup_floor_painted_ms", medianOf(floorPainted), "ms");
    Bench::report("startup_1000_painted_vs_floor",
                  medianOf(startupPainted) / medianOf(floorPainted), "ratio");
    Bench::report("startup_one_label_vs_floor", medianOf(label) / medianOf(floor), "ratio");
    Bench::report("rss_default_mb", medianOf(defaultRss), "MB");
    Bench::report("rss_floor_mb", medianOf(floorRss), "MB");
    return 0;
}
