// One character typed into a game-name field, against a save of the same
// set, both with the set written on the background writer's thread as the
// program writes it: what each costs the window's thread. Large files
// read into the console: the longest the user-interface thread stands still.
#include "BenchSupport.h"
#include "board/Sound.h"
#include "common/ui/TWListbox.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "files/BackgroundWriter.h"
#include "questions/App.h"
#include "survey/ui/SurveyWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {
class SilentSounds : public SoundLibrary
{
public:
    std::shared_ptr<Sound> open(const QString &) override { return nullptr; }
};

// Median of `runs` calls of `work` on the window's thread, each after the
// writer has stored what the one before gave it (a host types a few keys a
// second; the disk's sync is not the window's).
double medianOnWindowThreadMs(BackgroundWriter &writer, const std::function<void()> &work)
{
    return Bench::medianMsAfter(
        15,
        [&] {
            writer.waitForIdle();
            QApplication::processEvents();
        },
        work);
}

// The console as the program runs it: a set of exactly `questions` read from
// its file, written through the background writer. Both the keystroke and
// the save change the file's bytes, so neither is a save that is skipped.
double keystrokeMs(int questions, double *saveMs)
{
    QTemporaryDir folder;
    {
        App writing(folder.path());
        writing.questions = Bench::germanQuestionSet(questions);
        writing.save();
    }
    App app(folder.path());
    BackgroundWriter writer;
    app.useWriter(&writer);
    SilentSounds sounds;
    MainWindow *window = nullptr;
    app.Event_Open([&] {
        window = new MainWindow(ConsoleServices{&sounds, nullptr, {}, {}});
        return window;
    });
    if (app.questions.size() != questions)
        std::abort(); // the set as loaded, not twice
    window->prepareQuestions->setSelectedRow(questions / 2);
    window->gameName1Field->setFocus();
    QApplication::processEvents();

    const double ms = medianOnWindowThreadMs(writer, [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(window->gameName1Field, &key);
    });
    if (!app.gameName1.endsWith(QStringLiteral("aaaa")))
        std::abort(); // the keys must have been taken
    int saves = 0;
    *saveMs = medianOnWindowThreadMs(writer, [&] {
        app.gameName2 = ++saves % 2 ? QStringLiteral("TREU") : QStringLiteral("TRAU");
        app.save();
    });
    writer.waitForIdle();
    delete window;
    return ms;
}

// The longest stretch, in milliseconds, in which the user-interface thread
// handled no event, from `start` until `finished` of `sender`: the work on
// the thread itself, not the time the file takes to be read elsewhere. A
// dialog that comes up is cancelled at once.
template<typename Sender, typename Signal>
double longestStallMs(const Sender *sender, Signal finished, const std::function<void()> &start)
{
    QEventLoop loop;
    QObject::connect(sender, finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    ticker.start();
    clock.start();
    start();
    loop.exec();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    return file.fileName();
}

// Ten cells of a megabyte each, imported through the File menu.
double importLongCellsStallMs()
{
    QTemporaryDir folder;
    App app(folder.path());
    const QByteArray cell(1 << 20, 'a');
    QByteArray csv = "Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2\r\n";
    for (int i = 0; i < 5; ++i)
        csv += cell + ";1;" + cell + ";30;kurz;20\r\n";
    const QString path = writeFile(folder, QStringLiteral("lang.csv"), csv);
    QWidget console;
    console.show();
    QuestionFileActions actions(console);
    QList<double> stalls;
    for (int i = 0; i < 5; ++i)
        stalls << longestStallMs(&actions, &QuestionFileActions::importFinished,
                                 [&] { actions.importQuestionsFrom(path); });
    std::sort(stalls.begin(), stalls.end());
    return stalls.at(stalls.size() / 2);
}

// A form's export of 100,000 guests and three questions, loaded into the
// survey window; each run in a new window, as the same file adds nothing.
double surveyLoadStallMs()
{
    QTemporaryDir folder;
    App app(folder.path());
    const QByteArray form = Bench::largeSurveyCsv();
    const QString path = writeFile(folder, QStringLiteral("umfrage.csv"), form);
    QList<double> stalls;
    for (int i = 0; i < 3; ++i) {
        auto *survey = new SurveyWindow(app);
        survey->show();
        QApplication::processEvents();
        stalls << longestStallMs(survey, &SurveyWindow::csvFileLoaded,
                                 [&] { survey->loadCsvFile(path); });
        if (survey->questionCount() != 3)
            std::abort();
        delete survey;
    }
    std::sort(stalls.begin(), stalls.end());
    return stalls.at(stalls.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    double save100 = 0;
    double save10000 = 0;
    // Named "_writer": the set written on the writer's thread, as the
    // program does; the window's thread turns it into bytes and hands them on.
    Bench::report("keystroke_100_writer_ms", keystrokeMs(100, &save100), "ms");
    const double keystroke10000 = keystrokeMs(10000, &save10000);
    Bench::report("keystroke_10000_writer_ms", keystroke10000, "ms");
    Bench::report("save_changed_10000_writer_ms", save10000, "ms");
    Bench::report("keystroke_10000_vs_save", keystroke10000 / save10000, "ratio");
    Bench::report("import_csv_long_cells_ms", importLongCellsStallMs(), "ms");
    Bench::report("survey_load_100000_ms", surveyLoadStallMs(), "ms");
    return 0;
}
