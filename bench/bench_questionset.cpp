// Loading and saving the question set, against the floor of writing the
// same bytes with a plain write, sync and rename; importing the same set
// from CSV, against loading it.
#include "BenchSupport.h"
#include "questions/App.h"
#include "questions/QuestionExport.h"
#include "questions/QuestionImport.h"
#include "questions/QuestionSetFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {
double plainWriteMs(const QString &folder, const QByteArray &bytes)
{
    const QByteArray tmp = QFile::encodeName(folder + QStringLiteral("/plain.tmp"));
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/plain.dat"));
    return Bench::medianMs(15, [&] {
        const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.constData(), bytes.size()) != bytes.size())
            std::abort();
        ::fdatasync(fd);
        ::close(fd);
        ::rename(tmp.constData(), target.constData());
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
    });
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
    const double save = Bench::medianMs(15, [&] { app.save(); });
    // The part of a save that is the program's own: turning the set into bytes.
    const double serialize = Bench::medianMs(15, [&] {
        if (QuestionSetFile::toBytes(app.questions, app.gameName1, app.gameName2).isEmpty())
            std::abort();
    });
    const double floor = plainWriteMs(tmp.path(), bytes);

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
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchSize(1000);
    benchSize(10000);
    return 0;
}
