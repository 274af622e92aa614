// One program per question set, the round offered back at start, and the
// question before a running show is closed.
#include "ConsoleFixture.h"
#include "Files.h"
#include "ModalAnswerer.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/DataFolderLock.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QToolBar>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString program = QStringLiteral(REGIEMONITOR_EXECUTABLE);
const QString child = QStringLiteral(FAULT_CHILD);

// Every file under `folder` with its bytes and modification time.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << info.filePath() + u' ' +
                       QString::number(info.lastModified().toMSecsSinceEpoch()) + u' ' +
                       QString::fromLatin1(readFile(info.filePath()).toHex());
    }
    entries.sort();
    return entries;
}

// The program as the desktop starts it, on the data folder under `dataHome`.
void startProgram(QProcess &process, const QString &dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    process.setProcessEnvironment(env);
    process.start(program, {});
}

QString dataFolderUnder(const QString &dataHome)
{
    return dataHome + u"/de.regiemonitor.Regiemonitor"_s;
}

bool reachable(const QString &folder)
{
    QLocalSocket socket;
    socket.connectToServer(DataFolderLock::serverName(folder));
    return socket.waitForConnected(200);
}

// A small process that holds the lock of `folder` and reports every later
// start that asks it to show its console.
struct Holder
{
    explicit Holder(const QString &folder)
    {
        process.start(child, {u"hold"_s, folder});
        process.waitForReadyRead(30000);
        firstLine = process.readLine().trimmed();
    }
    ~Holder()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
    QProcess process;
    QByteArray firstLine;
};

RoundState midShow()
{
    RoundState s;
    s.leftPoints = 120;
    s.rightPoints = 95;
    s.leftWrong = 1;
    s.openPoints = 34;
    s.questionIndex = 0;
    s.questionCaption = u"wofür man ein Ticket braucht"_s;
    s.visibleAnswers = {0};
    s.boardMode = 3;
    return s;
}
} // namespace

class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installGermanTranslations(); }

    // Two real programs on one folder: the second ends at once with 0 and
    // leaves every byte and every time stamp as it was.
    void secondStartEndsAndWritesNothing()
    {
        QTemporaryDir home;
        const QString folder = dataFolderUnder(home.path());
        QProcess first;
        startProgram(first, home.path());
        QTRY_VERIFY_WITH_TIMEOUT(reachable(folder), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + u"/database.dat"_s), 30000);
        QTest::qWait(1500); // the first start has written its set twice by now
        const QStringList before = snapshot(home.path());

        QProcess second;
        startProgram(second, home.path());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(snapshot(home.path()), before);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(30000));
    }

    // A later start asks the running program to show its console; a lock
    // and socket left by a killed program are taken over at once.
    void laterStartShowsTheFirstAndStaleLocksAreTakenOver()
    {
        QTemporaryDir home;
        const QString folder = dataFolderUnder(home.path());
        QVERIFY(QDir().mkpath(folder));
        {
            Holder killed(folder);
            QCOMPARE(killed.firstLine, "LOCKED");
            ::kill(pid_t(killed.process.processId()), SIGKILL);
            QVERIFY(killed.process.waitForFinished(30000));
        }
        QVERIFY(QFileInfo::exists(folder + u'/' + DataFolderLock::lockFileName()));

        Holder holder(folder);
        QCOMPARE(holder.firstLine, "LOCKED"); // not after a time-out: at once
        Holder refused(folder);
        QCOMPARE(refused.firstLine, "HELD");

        QProcess second;
        startProgram(second, home.path());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QByteArray heard;
        QTRY_VERIFY_WITH_TIMEOUT((heard += holder.process.readAll()).contains("SHOW"), 10000);
        QVERIFY(!QFileInfo::exists(folder + u"/database.dat"_s)); // the second wrote nothing
    }

    // A start that finds a round asks once; the host's answer decides.
    void leftoverRoundAtStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("restore") << u"Wiederherstellen"_s;
        QTest::newRow("new start") << u"Neu beginnen"_s;
    }
    void leftoverRoundAtStart()
    {
        QFETCH(QString, answer);
        QTemporaryDir folder;
        writeFile(folder.filePath(u"round.json"_s), RoundStateFile::toBytes(midShow()));
        // What a killed save left behind goes at start.
        writeFile(folder.filePath(u"database.dat.q1W2e3"_s), "{\"questions\":[");
        ModalAnswerer answerer(answer);
        RoundState shown;
        QByteArray fileWhileShown;
        qint64 boardOpenPoints = -1;
        runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            shown = window->playControl1->roundState();
            boardOpenPoints = App::instance()->beamerControlHolder()->openPoints;
            fileWhileShown = readFile(folder.filePath(u"round.json"_s));
            answerer.setButtonText(u"Beenden"_s);
            window->close();
        });
        QCOMPARE(answerer.texts.value(0),
                 u"Die letzte Show wurde nicht regulär beendet (Punkte links 120, rechts 95). "
                 u"Spielstand wiederherstellen?"_s);
        QVERIFY(!QFileInfo::exists(folder.filePath(u"database.dat.q1W2e3"_s)));
        if (answer == u"Wiederherstellen"_s) {
            QVERIFY(shown == midShow());
            QCOMPARE(boardOpenPoints, 34);
            QCOMPARE(fileWhileShown, RoundStateFile::toBytes(midShow()));
            QCOMPARE(answerer.texts.size(), 2); // and the show was running at quit
        } else {
            QVERIFY(shown.isEmpty());
            QCOMPARE(boardOpenPoints, 0);
            QCOMPARE(fileWhileShown, QByteArray());
            QCOMPARE(answerer.texts.size(), 1);
        }
        QVERIFY(!QFileInfo::exists(folder.filePath(u"round.json"_s)));
    }

    // A round that cannot be kept shows in the console's warning bar, and
    // the bar goes with the next round change that is kept.
    void roundThatCannotBeKeptIsShown()
    {
        QTemporaryDir folder;
        const QString roundPath = folder.filePath(u"round.json"_s);
        ModalAnswerer answerer(u"Beenden"_s);
        QString warning;
        bool barAfterMend = true;
        runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            QVERIFY(QDir().mkdir(roundPath)); // nothing can replace a folder
            window->playControl1->setLeftPoints(120);
            warning =
                window->saveWarningBar->isVisible() ? window->saveWarningLabel->text() : QString();
            QVERIFY(QDir().rmdir(roundPath));
            window->playControl1->setLeftPoints(130);
            barAfterMend = window->saveWarningBar->isVisible();
            window->close();
        });
        QVERIFY2(warning.startsWith(u"Änderungen werden nicht gespeichert"_s), qPrintable(warning));
        QVERIFY2(warning.contains(QDir::toNativeSeparators(roundPath)), qPrintable(warning));
        QVERIFY(!barAfterMend);
    }

    // An unreadable round file costs the start nothing: no question, the
    // file put aside, and the next round kept again.
    void unreadableRoundFileIsPutAside()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(u"round.json"_s), "\x00\x01garbage");
        ModalAnswerer answerer;
        QByteArray fileDuringShow;
        runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            window->playControl1->setLeftPoints(7);
            fileDuringShow = readFile(folder.filePath(u"round.json"_s));
            window->playControl1->setLeftPoints(0);
            window->close();
        });
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList({u"round.json.unreadable-*"_s}).size(), 1);
        QVERIFY(fileDuringShow.startsWith("{\"leftPoints\":7,"));
    }

    // Closing the console asks only while a show is running; "Abbrechen"
    // keeps it open.
    void closingARunningShowAsksFirst_data()
    {
        QTest::addColumn<QString>("round");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing played") << u""_s << u"Abbrechen"_s << false << true;
        QTest::newRow("crosses only") << u"wrong"_s << u"Abbrechen"_s << false << true;
        QTest::newRow("points, cancelled") << u"points"_s << u"Abbrechen"_s << true << false;
        QTest::newRow("points, quit") << u"points"_s << u"Beenden"_s << true << true;
        QTest::newRow("question, cancelled") << u"question"_s << u"Abbrechen"_s << true << false;
        QTest::newRow("open points, quit") << u"open"_s << u"Beenden"_s << true << true;
    }
    void closingARunningShowAsksFirst()
    {
        QFETCH(QString, round);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        ConsoleFixture f;
        playControl &panel = *f.window->playControl1;
        if (round == u"wrong"_s)
            panel.leftWrongButton_Action();
        else if (round == u"points"_s)
            panel.setRightPoints(-5);
        else if (round == u"question"_s)
            clickMark(*panel.questionsListbox->rows(), 2);
        else if (round == u"open"_s)
            panel.setOpenPoints(10);
        ModalAnswerer answerer(answer);
        f.window->close();
        QCOMPARE(answerer.texts,
                 asked ? QStringList{u"Die Show läuft noch. Wirklich beenden?"_s} : QStringList());
        QCOMPARE(f.window->isVisible(), !closed);
    }
};

QTEST_MAIN(tst_Session)
#include "tst_session.moc"
