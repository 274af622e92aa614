// Loading and saving the question set, against the floor of writing the
// same bytes with a plain write, sync and rename; importing the same set
// from CSV, against loading it.
#include "BenchSupport.h"
#include "questions/App.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionImport.h"
#include "questions/QuestionSetFile.h"
#include "survey/SurveyForm.h"
#include "survey/SurveyModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The floor of a save: the same bytes written to a new file with a plain
// write, sync and rename, and the folder synced.
void plainWrite(const QString &folder, const QByteArray &bytes)
{
    const QByteArray tmp = QFile::encodeName(folder + QStringLiteral("/plain.tmp"));
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/plain.dat"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, bytes.constData(), bytes.size()) != bytes.size())
        std::abort();
    ::fdatasync(fd);
    ::close(fd);
    ::rename(tmp.constData(), target.constData());
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

void benchSize(int count)
{
    QTemporaryDir tmp;
    QByteArray bytes;
    {
        App app(tmp.path());
        app.questions = Bench::germanQuestionSet(count);
        app.save();
        QFile f(app.filePath());
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    const double load = Bench::medianMs(9, [&] {
        App app(tmp.path());
        // load() ends with a save; time the reading part alone as well.
        QFile f(app.filePath());
        f.open(QIODevice::ReadOnly);
        const auto content = QuestionSetFile::parse(f.readAll());
        if (content.questions.size() != count)
            std::abort();
    });
    // The same set as a spreadsheet's CSV, read as the host's import reads it.
    const QByteArray csv = QuestionExport::toCsv(QuestionSetFile::parse(bytes).questions);
    const double importCsv = Bench::medianMs(9, [&] {
        if (QuestionImport::fromBytes(csv).questions.size() != count)
            std::abort();
    });
    App app(tmp.path());
    app.load();
    // Each save a change of one letter, as the host's edits are: a save of
    // the bytes already on disk is left out. Saves and the floor in turn,
    // so that both meet the disk in the same state.
    int saves = 0;
    const QList<double> saveAndFloor = Bench::medianMsInTurn(
        31, {[&] {
                 app.gameName1 = ++saves % 2 ? QStringLiteral("TREU") : QStringLiteral("TRAU");
                 app.save();
             },
             [&] { plainWrite(tmp.path(), bytes); }});
    const double save = saveAndFloor.at(0);
    const double floor = saveAndFloor.at(1);
    // The part of a save that is the program's own: turning the set into bytes.
    const double serialize = Bench::medianMs(15, [&] {
        if (QuestionSetFile::toBytes(app.questions, app.gameName1, app.gameName2).isEmpty())
            std::abort();
    });

    const QByteArray n = QByteArray::number(count);
    Bench::report("load_" + n + "_ms", load, "ms");
    Bench::report("save_" + n + "_ms", save, "ms");
    Bench::report("save_floor_" + n + "_ms", floor, "ms");
    Bench::report("save_serialize_" + n + "_ms", serialize, "ms");
    Bench::report("save_" + n + "_vs_floor", save / floor, "ratio");
    Bench::report("file_" + n + "_kib", bytes.size() / 1024.0, "KiB");
    Bench::report("import_csv_" + n + "_ms", importCsv, "ms");
    Bench::report("import_csv_" + n + "_vs_load", importCsv / load, "ratio");
}
// Cells of a megabyte each, as a hostile or broken file holds them: the work
// of each step, wherever it runs (the reading is done away from the
// window; what the window itself waits is measured with the console).
void benchLongCells()
{
    const QByteArray cell(1 << 20, 'a');
    QByteArray csv = "Frage;Multiplikator;Antwort 1;Anzahl 1;Antwort 2;Anzahl 2\r\n";
    for (int i = 0; i < 5; ++i)
        csv += cell + ";1;" + cell + ";30;kurz;20\r\n";
    const double importCsv = Bench::medianMs(5, [&] {
        if (QuestionImport::fromBytes(csv).questions.size() != 5)
            std::abort();
    });
    Bench::report("import_csv_long_cells_work_ms", importCsv, "ms");

    // A form's export with one answer of a megabyte: loaded, counted into
    // groups, and taken over as a question.
    QByteArray form = "Was isst man?\r\n" + cell + "\r\n";
    for (int i = 0; i < 50; ++i)
        form += "Torte\r\nSuppe\r\n";
    QList<SurveyQuestion> questions;
    const double load = Bench::medianMs(5, [&] {
        questions = SurveyForm::questionsFromCsv(form);
        if (questions.size() != 1)
            std::abort();
    });
    SurveyModel *model = nullptr;
    const double count = Bench::medianMs(5, [&] {
        delete model;
        model = new SurveyModel(questions.constFirst().answers);
    });
    const double takeOver = Bench::medianMs(5, [&] {
        if (!model->makeQuestion(QStringLiteral("Was isst man?"), 1, nullptr))
            std::abort();
    });
    delete model;
    Bench::report("survey_load_long_cell_ms", load, "ms");
    Bench::report("survey_count_long_cell_ms", count, "ms");
    Bench::report("survey_take_over_long_cell_ms", takeOver, "ms");
}

// A form's export of 100,000 guests and three questions: reading and
// counting, the work done away from the survey window.
void benchLargeSurvey()
{
    const QByteArray form = Bench::largeSurveyCsv();
    const double load = Bench::medianMs(3, [&] {
        const QList<SurveyQuestion> questions = SurveyForm::questionsFromCsv(form);
        if (questions.size() != 3)
            std::abort();
        for (const SurveyQuestion &q : questions)
            SurveyModel model(q.answers);
    });
    Bench::report("survey_load_100000_work_ms", load, "ms");
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchSize(1000);
    benchSize(10000);
    benchLongCells();
    benchLargeSurvey();
    return 0;
}
