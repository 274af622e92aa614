// Faults while saving: the process killed at any moment, a full disk, a
// folder that cannot be written, failing system calls, and starts on files
// that cannot be used. Nothing the host saved may be lost.
#include "FaultStates.h"
#include "Files.h"
#include "KillMidway.h"
#include "MessageRecorder.h"
#include "TmpfsMount.h"
#include "UnderTracer.h"
#include "files/KeptFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/statvfs.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString child = QStringLiteral(FAULT_CHILD);

// Files the program left in the folder besides the question set.
QStringList leftovers(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(u"database.dat"_s);
    names.removeAll(u"filler"_s);
    return names;
}

bool runChild(const QStringList &args, const QStringList &prefix = {})
{
    QProcess process;
    if (!prefix.isEmpty())
        process.setProcessEnvironment(environmentUnderTracer());
    const QStringList command = prefix + QStringList{child} + args;
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

class tst_Faults : public QObject
{
    Q_OBJECT

private slots:
    // SIGKILL at random moments of a stream of saves: the file always
    // holds a whole state, the last one reported or the one in flight.
    void killedWhileSaving()
    {
        const int kills = envOr("FAULT_KILLS", 150);
        QTemporaryDir folder;
        QVERIFY(runChild({u"saveonce"_s, folder.path(), u"0"_s}));
        const QString file = folder.path() + u"/database.dat"_s;
        QRandomGenerator random(7);
        long long next = 1;
        long long saves = 0;
        long long bytesLost = 0;
        for (int k = 0; k < kills; ++k) {
            KillMidway run{next - 1};
            QVERIFY(run.run(child, {u"saveloop"_s, folder.path(), QString::number(next)}, random,
                            "SAVED"));
            const long long reported = run.lastReported;
            saves += run.steps;
            const QByteArray onDisk = readFile(file);
            const QuestionSetFile::Content content = QuestionSetFile::parse(onDisk);
            QCOMPARE(content.problem, QuestionSetFile::Problem::None);
            const long long state = content.gameName1.mid(6).toLongLong();
            QVERIFY2(state == reported || state == reported + 1,
                     qPrintable(u"state %1 after %2 was reported"_s.arg(state).arg(reported)));
            if (onDisk != FaultStates::bytes(state))
                bytesLost += onDisk.size();
            QCOMPARE(onDisk, FaultStates::bytes(state));
            next = state + 1;
        }
        qInfo("kills survived: %d, saves observed: %lld, bytes lost: %lld, temporary files left: "
              "%lld",
              kills, saves, bytesLost, qlonglong(leftovers(folder.path()).size()));
    }

    // A disk with less and less room: each save fits or fails whole, the
    // old file stays byte for byte, and once there is room again it saves.
    void fullDisk()
    {
        TmpfsMount disk(1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        MessageRecorder messages; // the host must not be disturbed: no box at all
        App app(disk.path(), messages.function());
        const QString file = app.filePath();
        int faults = 0;
        for (long long round = 0; round < 40; ++round) {
            FaultStates::set(app, 2 * round);
            app.QuestionsChanged();
            const QByteArray old = readFile(file);
            QCOMPARE(old, FaultStates::bytes(2 * round));

            // Leave between 0 and about 200 KB free, then save a bigger state.
            struct statvfs fs
            {
            };
            QCOMPARE(::statvfs(QFile::encodeName(disk.path()).constData(), &fs), 0);
            const qint64 freeBytes = qint64(fs.f_bavail) * qint64(fs.f_bsize);
            const qint64 leave = round * 5 * 1024;
            {
                QFile filler(disk.path() + u"/filler"_s);
                QVERIFY(filler.open(QIODevice::WriteOnly));
                QVERIFY(filler.resize(std::max<qint64>(0, freeBytes - leave)));
                // resize leaves holes; write the blocks for real
                filler.seek(0);
                const QByteArray block(64 * 1024, 'x');
                for (qint64 left = std::max<qint64>(0, freeBytes - leave); left > 0;) {
                    const qint64 written =
                        filler.write(block.constData(), std::min<qint64>(left, block.size()));
                    if (written <= 0)
                        break;
                    left -= written;
                }
            }
            FaultStates::set(app, 2 * round + 1);
            app.QuestionsChanged();
            const QByteArray after = readFile(file);
            if (after != FaultStates::bytes(2 * round + 1)) {
                ++faults;
                QCOMPARE(after, old); // not one byte of the old set lost
            }
            QCOMPARE(leftovers(disk.path()), QStringList());
            QVERIFY(QFile::remove(disk.path() + u"/filler"_s));
            app.QuestionsChanged(); // room again: the next change is saved
            QCOMPARE(readFile(file), FaultStates::bytes(2 * round + 1));
        }
        QVERIFY(faults > 10);
        QVERIFY(messages.texts.isEmpty());
        qInfo("disk-full faults injected: %d, bytes lost: 0", faults);
    }

    void folderThatCannotBeWritten()
    {
        TmpfsMount disk(1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        MessageRecorder messages;
        App app(disk.path(), messages.function());
        FaultStates::set(app, 1);
        app.QuestionsChanged();
        for (long long i = 2; i < 12; ++i) {
            QVERIFY(disk.setReadOnly(true));
            FaultStates::set(app, i);
            app.QuestionsChanged();
            QCOMPARE(readFile(app.filePath()), FaultStates::bytes(i - 1));
            QVERIFY(disk.setReadOnly(false));
            app.QuestionsChanged();
            QCOMPARE(readFile(app.filePath()), FaultStates::bytes(i));
        }
        QVERIFY(messages.texts.isEmpty());
    }

    // System calls of the save failing one by one (injected with strace):
    // the save fails silently, the old file stays, no temporary file stays.
    void failingSystemCalls_data()
    {
        QTest::addColumn<QString>("inject");
        QTest::newRow("write ENOSPC") << u"write:error=ENOSPC"_s;
        QTest::newRow("fdatasync EIO") << u"fdatasync:error=EIO"_s;
        QTest::newRow("rename EIO") << u"rename:error=EIO"_s;
    }
    void failingSystemCalls()
    {
        QFETCH(QString, inject);
        if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir folder;
        QVERIFY(runChild({u"saveonce"_s, folder.path(), u"1"_s}));
        const QString file = folder.path() + u"/database.dat"_s;
        const QByteArray old = readFile(file);
        QVERIFY(runChild({u"saveonce"_s, folder.path(), u"2"_s},
                         {u"strace"_s, u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                          u"inject="_s + inject}));
        const QByteArray after = readFile(file);
        QCOMPARE(after, old);
        QCOMPARE(leftovers(folder.path()), QStringList());
        QVERIFY(runChild({u"saveonce"_s, folder.path(), u"3"_s}));
        QCOMPARE(readFile(file), FaultStates::bytes(3));
    }

    // Starts on files that cannot be used, of every kind: each is kept byte
    // for byte, and the host is told once.
    void unusableFilesAreKept()
    {
        const int starts = envOr("FAULT_STARTS", 200);
        QRandomGenerator random(11);
        const QByteArray good = FaultStates::bytes(5);
        int kept = 0;
        for (int i = 0; i < starts; ++i) {
            QByteArray bytes;
            switch (i % 4) {
            case 0: // random bytes
                bytes.resize(random.bounded(1, 4000));
                for (char &c : bytes)
                    c = char(random.bounded(256));
                break;
            case 1: // a file cut short
                bytes = good.left(random.bounded(good.size() - 1));
                break;
            case 2: // invalid UTF-8 inside a string
                bytes = good;
                bytes.insert(good.indexOf("Frage") + 2, "\xC3\x28");
                break;
            default: // structure of the wrong kind
                bytes = QByteArray("{\"questions\":") + (i % 8 == 3 ? "{}" : "[1,2]") + "}";
                break;
            }
            QTemporaryDir folder;
            const QString file = folder.path() + u"/database.dat"_s;
            {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(bytes);
            }
            MessageRecorder messages;
            App app(folder.path(), messages.function());
            app.load();
            if (QuestionSetFile::parse(bytes).problem == QuestionSetFile::Problem::None)
                continue; // by chance a readable file
            QCOMPARE(messages.texts.size(), 1);
            const QStringList copies =
                QDir(folder.path()).entryList({u"database.dat.unreadable-*"_s});
            QCOMPARE(copies.size(), 1);
            QCOMPARE(readFile(folder.path() + u'/' + copies.first()), bytes);
            QCOMPARE(QuestionSetFile::parse(readFile(file)).problem,
                     QuestionSetFile::Problem::None);
            ++kept;
        }
        qInfo("unusable starts: %d, all kept byte for byte", kept);
    }

    // A set the start can read only in part, at the worst moments: the disk
    // is full at the first save, or the program is killed while its message
    // is open. database.dat keeps the host's bytes until a whole new file
    // replaces it, and the message names the kept file, which holds them too.
    void partlyReadSetSurvivesTheStart_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("fault");
        const QList<std::pair<const char *, QByteArray>> files = {
            {"duplicate member",
             R"({"questions":[{"pointModifier":2,"caption":"A","caption":"B","answers":[]}],)"
             R"("gameName1":"Hochzeit"})"},
            {"stopped read",
             R"({"questions":[{"pointModifier":1,"caption":"Torte","answers":[)"
             R"({"amount":5,"caption":"a"},{"amount":7}]}],"gameName1":"Hochzeit"})"},
            {"non-object element",
             R"({"questions":[{"pointModifier":1,"caption":"Torte","answers":[]},"Frage"],)"
             R"("gameName1":"Hochzeit"})"},
        };
        for (const auto &[name, bytes] : files) {
            QTest::addRow("%s, disk full", name) << bytes << u"full"_s;
            QTest::addRow("%s, killed at the message", name) << bytes << u"kill"_s;
        }
    }
    void partlyReadSetSurvivesTheStart()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, fault);
        TmpfsMount disk(512);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        const QString file = disk.path() + u"/database.dat"_s;
        writeFile(file, stored);
        QString message;
        if (fault == u"full"_s) {
            disk.fill();
            MessageRecorder messages;
            App app(disk.path(), messages.function());
            app.load();
            QCOMPARE(messages.texts.size(), 1);
            message = messages.texts.first();
            QVERIFY(app.saveStatus().failing());
        } else {
            QProcess process;
            process.start(child, {u"loadwait"_s, disk.path()});
            QVERIFY(process.waitForReadyRead(30000));
            QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
            const QByteArray line = process.readLine().trimmed();
            QVERIFY2(line.startsWith("MESSAGE "), line.constData());
            message = QString::fromUtf8(line.mid(8)).replace(u'|', u'\n');
            ::kill(pid_t(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(30000));
        }
        QCOMPARE(readFile(file), stored);
        const QStringList kept = KeptFiles::list(disk.path());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(kept.first()), stored);
        QVERIFY2(message.contains(u"\n"_s + kept.first() + u"\n"_s), qPrintable(message));

        // The next start on the same file says so again and keeps no second copy.
        QFile::remove(disk.path() + u"/filler"_s);
        MessageRecorder again;
        App next(disk.path(), again.function());
        next.load();
        QCOMPARE(again.texts.size(), 1);
        QVERIFY(again.texts.first().contains(kept.first()));
        QCOMPARE(KeptFiles::list(disk.path()), kept);
        QCOMPARE(readFile(kept.first()), stored);
        QVERIFY(!next.saveStatus().failing());
        QVERIFY(readFile(file).contains("\"gameName1\":\"Hochzeit\""));
    }

    // Things in place of the file that would block the start or be read
    // for ever: the program, in a child with a memory and a time limit,
    // starts empty after one message and leaves them as they are.
    void endlessOrBlockingFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("link to /dev/zero") << u"/dev/zero"_s;
        QTest::newRow("link to /dev/urandom") << u"/dev/urandom"_s;
    }
    void endlessOrBlockingFiles()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString file = folder.path() + u"/database.dat"_s;
        if (kind == u"fifo"_s)
            makeFifo(file);
        else
            QVERIFY(QFile::link(kind, file));

        QProcess process;
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves terabytes of address space.
        process.setChildProcessModifier([] {
            const rlimit memory{1024L * 1024 * 1024, 1024L * 1024 * 1024};
            ::setrlimit(RLIMIT_AS, &memory);
        });
#endif
        process.start(child, {u"load"_s, folder.path()});
        if (!process.waitForFinished(30000)) {
            process.kill();
            QFAIL("the start did not finish");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput().trimmed(),
                 QByteArray("QUESTIONS 0 MESSAGES 1 FAILING 1"));
        const QFileInfo after(file);
        QCOMPARE(after.isSymLink(), kind != u"fifo"_s);
        QVERIFY(!after.isFile());
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{u"database.dat"_s});
    }
};

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"
