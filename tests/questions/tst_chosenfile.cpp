// Files whose names come from outside (the set, the round file, a file to
// import): every kind of thing that may stand at the name, and a FIFO
// swapped in at any moment. Nothing blocks, nothing is read past its cap.
#include "Files.h"
#include "files/ChosenFile.h"
#include "play/RoundFile.h"
#include "questions/QuestionImport.h"
#include "questions/QuestionSetFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class tst_ChosenFile : public QObject
{
    Q_OBJECT

private slots:
    void whatStandsAtTheName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        using Status = ChosenFile::Status;
        QTest::newRow("regular") << u"regular"_s << int(Status::Read);
        QTest::newRow("link to a regular file") << u"link"_s << int(Status::Read);
        QTest::newRow("empty") << u"empty"_s << int(Status::Read);
        QTest::newRow("one byte too large") << u"large"_s << int(Status::TooLarge);
        QTest::newRow("FIFO") << u"fifo"_s << int(Status::NotRegularFile);
        QTest::newRow("link to /dev/zero") << u"/dev/zero"_s << int(Status::NotRegularFile);
        QTest::newRow("link to /dev/tty") << u"/dev/tty"_s << int(Status::NotRegularFile);
        QTest::newRow("folder") << u"folder"_s << int(Status::NotRegularFile);
        QTest::newRow("missing") << u"missing"_s << int(Status::Missing);
        QTest::newRow("link to nothing") << u"dangling"_s << int(Status::Missing);
    }
    void whatStandsAtTheName()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"antworten.csv"_s);
        const QByteArray content = "Torte;Kuchen\n";
        if (kind == u"regular"_s) {
            writeFile(path, content);
        } else if (kind == u"link"_s) {
            writeFile(dir.filePath(u"ziel"_s), content);
            QVERIFY(QFile::link(dir.filePath(u"ziel"_s), path));
        } else if (kind == u"empty"_s) {
            writeFile(path, {});
        } else if (kind == u"large"_s) {
            writeFile(path, QByteArray(101, 'x'));
        } else if (kind == u"fifo"_s) {
            makeFifo(path);
        } else if (kind.startsWith(u'/')) {
            QVERIFY(QFile::link(kind, path));
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"dangling"_s) {
            QVERIFY(QFile::link(dir.filePath(u"fehlt"_s), path));
        }
        const ChosenFile file = readChosenFile(path, 100);
        QCOMPARE(int(file.status), expected);
        if (expected == int(ChosenFile::Status::Read))
            QCOMPARE(file.bytes, kind == u"empty"_s ? QByteArray() : content);
        else
            QVERIFY(file.bytes.isEmpty());
    }

    // A name that flips between a regular file and a FIFO as fast as the
    // machine allows, read again and again by each reader of the program.
    // A reader that looks first and opens blocking afterwards hangs within
    // a few thousand reads; a watchdog frees it and counts the hang.
    void fifoSwappedInNeverBlocks_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("chosen file") << u"chosen"_s;
        QTest::newRow("question set") << u"set"_s;
        QTest::newRow("import") << u"import"_s;
        QTest::newRow("round file") << u"round"_s;
    }
    void fifoSwappedInNeverBlocks()
    {
        QFETCH(QString, reader);
        QTemporaryDir dir;
        const QByteArray regular = QFile::encodeName(dir.filePath(u"regular"_s));
        const QByteArray fifo = QFile::encodeName(dir.filePath(u"fifo"_s));
        const QString name =
            reader == u"round"_s ? RoundFile::pathIn(dir.path()) : dir.filePath(u"database.dat"_s);
        writeFile(QFile::decodeName(regular), R"({"questions":[]})");
        makeFifo(QFile::decodeName(fifo));

        std::function<void(int)> read;
        if (reader == u"chosen"_s)
            read = [&](int) { readChosenFile(name, 1000); };
        else if (reader == u"set"_s)
            read = [&](int) { QuestionSetFile::read(name); };
        else if (reader == u"import"_s)
            read = [&](int) { QuestionImport::fromFile(name); };
        else
            read = [&](int i) {
                RoundFile(dir.path())
                    .takeLeftover(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i));
            };

        std::atomic<bool> done = false;
        std::atomic<qint64> readingSince = 0; // ms since `clock` started, 0: not reading
        std::atomic<int> hangs = 0;
        QElapsedTimer clock;
        clock.start();
        const QByteArray target = QFile::encodeName(name);
        const QByteArray step = target + ".step";
        std::thread swapper([&] {
            for (bool toFifo = false; !done; toFifo = !toFifo) {
                ::unlink(step.constData());
                if (::link(toFifo ? fifo.constData() : regular.constData(), step.constData()) == 0)
                    ::rename(step.constData(), target.constData());
            }
        });
        std::thread watchdog([&] {
            while (!done) {
                const qint64 since = readingSince;
                if (since > 0 && clock.elapsed() - since > 2000) {
                    // A writer lets a reader blocked on the FIFO go on.
                    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        ++hangs;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // One read in about two thousand meets the swap between a look and
        // an open; a hang ends the loop.
        for (int i = 0; i < 20000 && hangs == 0; ++i) {
            readingSince = std::max<qint64>(clock.elapsed(), 1);
            read(i);
            readingSince = 0;
        }
        done = true;
        swapper.join();
        watchdog.join();
        QCOMPARE(hangs.load(), 0);
    }
};

QTEST_MAIN(tst_ChosenFile)
#include "tst_chosenfile.moc"
