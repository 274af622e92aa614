// One program per question set, the round offered back at start, and the
// question before a running show is closed.
#include "ConsoleFixture.h"
#include "Files.h"
#include "GuestRequests.h"
#include "ModalAnswerer.h"
#include "TmpfsMount.h"
#include "UnderTracer.h"
#include "console/ui/MainMenuBar.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "files/DataFolderLock.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/QuestionSetFile.h"
#include "startup/Startup.h"
#include "survey/GuestServer.h"
#include "survey/LiveSurvey.h"
#include "survey/SurveyForm.h"
#include "survey/ui/LiveSurveyWindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString program = QStringLiteral(REGIEMONITOR_EXECUTABLE);
const QString child = QStringLiteral(FAULT_CHILD);
const QString consoleChild = QStringLiteral(CONSOLE_CHILD);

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
    // `asNobody`: as the user "nobody", who owns neither this test's files
    // nor those of root.
    explicit Holder(const QString &folder, bool asNobody = false)
    {
        if (asNobody) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(u"XDG_RUNTIME_DIR"_s); // root's
            process.setProcessEnvironment(env);
            process.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        }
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

// The console in a process of its own that the test ends from outside
// (consolechild's "wait" mode); under `prefix` (strace) when given.
struct WaitingConsole
{
    bool start(const QString &folder, const QProcessEnvironment &env,
               const QStringList &prefix = {})
    {
        process.setProcessEnvironment(env);
        const QStringList command = prefix + QStringList{consoleChild, folder, u"wait"_s};
        process.start(command.first(), command.mid(1));
        return line() == "OPEN" && (pid = line().mid(4).toLongLong()) > 0;
    }
    bool edit(const QString &text)
    {
        process.write("edit " + text.toUtf8() + '\n');
        return line() == "EDITED";
    }
    QByteArray line()
    {
        while (!process.canReadLine() && process.waitForReadyRead(60000)) {
        }
        return process.readLine().trimmed();
    }
    ~WaitingConsole()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
    QProcess process;
    qint64 pid = 0;
};

// The first title line of the set in each file, by path.
QStringList firstTitleLines(const QStringList &paths)
{
    QStringList titles;
    for (const QString &path : paths)
        titles << QuestionSetFile::parse(readFile(path)).gameName1;
    return titles;
}

QStringList setsAside(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u"database.dat.unsaved-*"_s}, QDir::Files))
        paths << dir.filePath(name);
    return paths;
}

// An X server of the test's own, so that it can go away under the program.
struct OwnDisplay
{
    bool start()
    {
        server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s});
        if (!server.waitForReadyRead(30000))
            return false;
        number = server.readLine().trimmed();
        return !number.isEmpty();
    }
    ~OwnDisplay()
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(30000);
        }
    }
    QProcess server;
    QByteArray number;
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
    s.playedQuestions = {0}; // the question on the board counts as played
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
        // Running, and past its start's work: it replies.
        QTRY_VERIFY_WITH_TIMEOUT(DataFolderLock(folder).askHolderToShow(500), 30000);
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

    // A real start removes the temporary files of killed saves, which carry
    // the program's own mark, and none of the host's copies (the whole table
    // of names is tst_roundfile's).
    void hostCopiesSurviveAStart()
    {
        QTemporaryDir folder;
        const QStringList copies = {u"database.dat.backUp"_s, u"database.dat.BackUp"_s,
                                    u"database.dat.kopiE1"_s, u"round.json.sichEr"_s,
                                    u"database.dat.q1W2e3"_s, u".database.dat.backup"_s};
        for (const QString &name : copies)
            writeFile(folder.filePath(name), name.toUtf8());
        const QString temporary = folder.filePath(u".database.dat.regiemonitor-temp-aB3dE6gH"_s);
        writeFile(temporary, "{\"questions\":[");
        runProgram(*qApp, folder.path(),
                   [] { qobject_cast<QWidget *>(App::instance()->activeWindow())->close(); });
        QVERIFY(!QFileInfo::exists(temporary));
        for (const QString &name : copies)
            QCOMPARE(readFile(folder.filePath(name)), name.toUtf8());
    }

    // A lock whose holder is gone is taken over at once, whatever its file
    // says: a real program starts on the folder and shows its console.
    void staleLocksAreTakenOver_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("another laptop's") << u"other host"_s;
        QTest::newRow("empty") << u"empty"_s;
        QTest::newRow("garbled") << u"garbled"_s;
        QTest::newRow("killed holder, not yet reaped") << u"zombie"_s;
    }
    void staleLocksAreTakenOver()
    {
        QFETCH(QString, lock);
        QTemporaryDir home;
        const QString folder = dataFolderUnder(home.path());
        QVERIFY(QDir().mkpath(folder));
        const QString lockPath = folder + u'/' + DataFolderLock::lockFileName();
        pid_t zombie = 0;
        if (lock == u"other host"_s) {
            writeFile(lockPath, "4242\nregiemonitor\nlaptop-der-trauzeugin\n");
        } else if (lock == u"empty"_s) {
            writeFile(lockPath, {});
        } else if (lock == u"garbled"_s) {
            writeFile(lockPath, QByteArray("\x00\xff\x13 kein Schloss \n\n\x7f", 20));
        } else {
            // A holder that locked the file and died; nobody has reaped it.
            const QByteArray name = QFile::encodeName(lockPath);
            zombie = ::fork();
            QVERIFY(zombie >= 0);
            if (zombie == 0) {
                const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0644);
                if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
                    ::raise(SIGKILL);
                ::_exit(1);
            }
            const QString stat = u"/proc/%1/stat"_s.arg(zombie);
            QTRY_VERIFY(readFile(stat).contains(") Z "));
        }
        const auto reap = qScopeGuard([&] {
            if (zombie > 0)
                ::waitpid(zombie, nullptr, 0);
        });

        QProcess program;
        startProgram(program, home.path());
        QTRY_VERIFY_WITH_TIMEOUT(reachable(folder), 30000);
        QCOMPARE(program.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + u"/database.dat"_s), 30000);
        DataFolderLock probe(folder);
        QCOMPARE(probe.acquire(), DataFolderLock::Outcome::HeldElsewhere);
        QCOMPARE(probe.holder().pid, program.processId());
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }

    // A holder that is alive but does not answer (hung, another user's, or
    // on another machine through a shared folder) is not waited for in
    // silence: the host is asked whether to start anyway. A stopped
    // program's socket still takes the connection; only a reply counts.
    void silentHolderLetsTheHostChoose_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("answer");
        QTest::newRow("a lock, end") << u"lock"_s << u"Beenden"_s;
        QTest::newRow("a lock, start anyway") << u"lock"_s << u"Trotzdem starten"_s;
        QTest::newRow("a stopped program, end") << u"stopped"_s << u"Beenden"_s;
        QTest::newRow("a stopped program, start anyway") << u"stopped"_s << u"Trotzdem starten"_s;
    }
    void silentHolderLetsTheHostChoose()
    {
        QFETCH(QString, holder);
        QFETCH(QString, answer);
        QTemporaryDir folder;
        const QByteArray lockPath =
            QFile::encodeName(folder.filePath(DataFolderLock::lockFileName()));
        int fd = -1;
        const auto unlock = qScopeGuard([&fd] {
            if (fd >= 0)
                ::close(fd);
        });
        std::unique_ptr<Holder> program;
        QString who = u"„buehnenrechner“, Prozess 777"_s;
        if (holder == u"lock"_s) {
            fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
            QCOMPARE(::write(fd, "777\nregiemonitor\nbuehnenrechner\n", 32), 32);
        } else {
            program = std::make_unique<Holder>(folder.path());
            QCOMPARE(program->firstLine, "LOCKED");
            QVERIFY(reachable(folder.path()));
            QCOMPARE(::kill(pid_t(program->process.processId()), SIGSTOP), 0);
            who = u"Prozess %1"_s.arg(program->process.processId());
        }
        const auto resume = qScopeGuard([&program] {
            if (program)
                ::kill(pid_t(program->process.processId()), SIGCONT);
        });

        ModalAnswerer answerer(answer);
        bool shown = false;
        const int result = runProgram(*qApp, folder.path(), [&] {
            shown = true;
            qobject_cast<QWidget *>(App::instance()->activeWindow())->close();
        });
        QCOMPARE(result, 0);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(who) &&
                     answerer.texts.first().contains(u"nicht antwortet"_s),
                 qPrintable(answerer.texts.first()));
        QCOMPARE(shown, answer == u"Trotzdem starten"_s);
        QCOMPARE(QFileInfo::exists(folder.filePath(u"database.dat"_s)), shown);
    }

    // The lock is taken whatever the lock file's owner or kind: another
    // user's file (read-only to this one, or not even readable), a file
    // made unchangeable, a pipe, a link. The first program holds the folder,
    // a second one finds it held; nothing the link points to is touched.
    void oddLockFilesStillLock_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("root's file, readable to the user") << u"root 0644"_s;
        QTest::newRow("root's file, not readable to the user") << u"root 0600"_s;
        QTest::newRow("unchangeable (chattr +i)") << u"immutable"_s;
        QTest::newRow("a pipe") << u"fifo"_s;
        QTest::newRow("a link to another file") << u"link"_s;
    }
    void oddLockFilesStillLock()
    {
        QFETCH(QString, lock);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString lockPath = folder.filePath(DataFolderLock::lockFileName());
        const QString target = elsewhere.filePath(u"notizen.txt"_s);
        const bool asNobody = lock.startsWith(u"root"_s);
        if (asNobody) {
            writeFile(lockPath, "4242\nregiemonitor\nsicherung\n");
            QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(),
                             lock == u"root 0644"_s ? 0644 : 0600),
                     0);
            QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534), 0);
        } else if (lock == u"immutable"_s) {
            writeFile(lockPath, "4242\nregiemonitor\nsicherung\n");
            QProcess chattr;
            chattr.start(u"chattr"_s, {u"+i"_s, lockPath});
            if (!chattr.waitForFinished(10000) || chattr.exitCode() != 0)
                QSKIP("chattr +i does not work here");
        } else if (lock == u"fifo"_s) {
            makeFifo(lockPath);
        } else {
            writeFile(target, "Tischordnung");
            QVERIFY(QFile::link(target, lockPath));
        }
        const auto mutableAgain = qScopeGuard([&] {
            if (lock == u"immutable"_s)
                QProcess::execute(u"chattr"_s, {u"-i"_s, lockPath});
        });

        Holder first(folder.path(), asNobody);
        QCOMPARE(first.firstLine, "LOCKED");
        Holder second(folder.path(), asNobody);
        QCOMPARE(second.firstLine, "HELD");
        if (lock == u"link"_s)
            QCOMPARE(readFile(target), "Tischordnung");
    }

    // A folder where the lock file belongs is the host's: it stays, and the
    // program does not start without its lock but says why, in German.
    void folderInTheLocksPlaceIsRefused()
    {
        QTemporaryDir folder;
        const QString lockPath = folder.filePath(DataFolderLock::lockFileName());
        writeFile(lockPath + u"/eigenes.txt"_s, "meins");
        ModalAnswerer answerer;
        bool shown = false;
        const int result = runProgram(*qApp, folder.path(), [&] {
            shown = true;
            qobject_cast<QWidget *>(App::instance()->activeWindow())->close();
        });
        QVERIFY(!shown);
        QCOMPARE(result, 1);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(u"Ordner mit dem Namen „regiemonitor.lock“"_s) &&
                     answerer.texts.first().contains(lockPath),
                 qPrintable(answerer.texts.first()));
        QCOMPARE(readFile(lockPath + u"/eigenes.txt"_s), "meins");
        QVERIFY(!QFileInfo::exists(folder.filePath(u"database.dat"_s)));
    }

    // The data folder removed while the program runs: the next edit makes
    // it again with the set, and with the lock, so a later start finds the
    // running console instead of opening a second one.
    void folderMadeAgainIsLockedAgain()
    {
        QTemporaryDir home;
        const QString folder = dataFolderUnder(home.path());
        QByteArray secondStart;
        runProgram(*qApp, folder, [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            QVERIFY(QDir(folder).removeRecursively());
            QTest::keyClicks(window->gameName1Field, u"X"_s);
            Holder later(folder);
            secondStart = later.firstLine;
            window->close();
        });
        QCOMPARE(secondStart, "HELD");
        QCOMPARE(QuestionSetFile::parse(readFile(folder + u"/database.dat"_s)).gameName1,
                 u"TRAUX"_s);
    }

    // Quitting while the last changes could not be stored asks first; the
    // set can be written elsewhere, in the program's own format.
    void quitWithUnstoredChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("close, write elsewhere")
            << u"close"_s << QStringList{u"Woanders speichern…"_s};
        QTest::newRow("menu, write elsewhere")
            << u"quit"_s << QStringList{u"Woanders speichern…"_s};
        QTest::newRow("close, stay, then quit without")
            << u"close"_s << QStringList{u"Abbrechen"_s, u"Ohne Speichern beenden"_s};
    }
    void quitWithUnstoredChangesAsks()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, answers);
        TmpfsMount disk(512);
        if (!disk.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + disk.error()));
        QTemporaryDir stick;
        const QString elsewhere = stick.filePath(u"Rettung"_s); // ".json" is added
        ModalAnswerer answerer(answers.first());
        answerer.setFileName(elsewhere);
        QByteArray set;
        bool stayed = false;
        runProgram(*qApp, disk.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            App &app = *App::instance();
            disk.fill();
            auto question = std::make_shared<Question>();
            question->setCaption(u"das man auf einer Hochzeit isst – eine lange Frage, die nicht "
                                 u"mehr auf den vollen Datenträger passt"_s.repeated(40));
            app.questions.append(question);
            app.QuestionsChanged();
            window->gameName1Field->setText(u"Anna"_s);
            window->gameName1Field_TextChange();
            set = QuestionSetFile::toBytes(app.questions, app.gameName1, app.gameName2);
            for (const QString &answer : answers) {
                answerer.setButtonText(answer);
                if (how == u"quit"_s)
                    MainMenuBar::shared()->FileQuit->trigger();
                else
                    window->close();
                if (window->isVisible())
                    stayed = true;
            }
            window->close(); // a test that went wrong must not hang here
        });
        // Written elsewhere, the host is told where.
        const bool written = answers.first() == u"Woanders speichern…"_s;
        QCOMPARE(answerer.texts.size(), answers.size() + (written ? 1 : 0));
        if (written)
            QCOMPARE(answerer.texts.constLast(),
                     u"Die Fragen wurden exportiert:\n"_s + elsewhere + u".json"_s);
        QCOMPARE(answerer.texts.first(),
                 u"Die letzten Änderungen an der Fragensammlung konnten nicht gespeichert "
                 u"werden."_s);
        QVERIFY(answerer.informativeTexts.first().contains(u"Der Datenträger ist voll."_s));
        QVERIFY(answerer.informativeTexts.first().contains(disk.path() + u"/database.dat"_s));
        QCOMPARE(stayed, answers.size() > 1);
        if (answers.first() == u"Woanders speichern…"_s) {
            QCOMPARE(answerer.fileDialogs.size(), 1);
            QCOMPARE(readFile(elsewhere + u".json"_s), set);
        } else {
            QVERIFY(answerer.fileDialogs.isEmpty());
            QVERIFY(QDir(stick.path()).isEmpty());
        }
    }

    // Every window of the program goes with its console, whichever way the
    // host ends it, and the process ends as after any quit: no lock, no
    // round file left behind.
    void programEndsWithItsConsole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("guide, closed") << u"close"_s << QStringList{u"guide"_s};
        QTest::newRow("guide, quit") << u"quit"_s << QStringList{u"guide"_s};
        QTest::newRow("survey") << u"close"_s << QStringList{u"survey"_s};
        QTest::newRow("check") << u"close"_s << QStringList{u"check"_s};
        QTest::newRow("update notice") << u"close"_s << QStringList{u"notice"_s};
        QTest::newRow("board") << u"quit"_s << QStringList{u"board"_s};
        QTest::newRow("all of them")
            << u"close"_s
            << QStringList{u"guide"_s, u"survey"_s, u"check"_s, u"notice"_s, u"board"_s};
    }
    void programEndsWithItsConsole()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, windows);
        QTemporaryDir folder;
        QProcess process;
        process.start(consoleChild, QStringList{folder.path(), how} + windows);
        QVERIFY(process.waitForReadyRead(30000));
        QCOMPARE(process.readLine().trimmed(), QByteArray("OPEN"));
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished(30000);
        }
        QVERIFY2(ended, "the program went on without its console");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(folder.filePath(DataFolderLock::lockFileName())));
        QVERIFY(!QFileInfo::exists(folder.filePath(u"round.json"_s)));
        QVERIFY(QFileInfo::exists(folder.filePath(u"database.dat"_s)));
    }

    // A disk whose every sync takes 300 ms: the host changes the set and
    // quits at once. The program ends only once the change is stored,
    // leaving the whole file and no temporary one.
    void quitDuringSlowWriteLeavesTheWholeSet()
    {
        if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir folder;
        QProcess process;
        process.setProcessEnvironment(environmentUnderTracer());
        process.start(u"strace"_s, {u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s,
                                    u"inject=fdatasync,fsync:delay_exit=300000"_s, consoleChild,
                                    folder.path(), u"close"_s, u"edit"_s});
        QVERIFY(process.waitForReadyRead(60000));
        QCOMPARE(process.readLine().trimmed(), QByteArray("OPEN"));
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QuestionSetFile::Content content =
            QuestionSetFile::parse(readFile(folder.filePath(u"database.dat"_s)));
        QCOMPARE(content.problem, QuestionSetFile::Problem::None);
        QCOMPARE(content.gameName1, u"LANGSAM"_s);
        QCOMPARE(content.questions.size(),
                 QuestionSetFile::parse(defaultQuestionSetText()).questions.size());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"database.dat"_s});
    }

    // However the session ends a few milliseconds after the host's last
    // keystroke (a shutdown's SIGTERM, a closed terminal's SIGHUP, Ctrl+C,
    // the desktop session's end, the display gone), with saves working,
    // failing on a full disk, or slowed to 300 ms a sync: the program ends
    // by itself, and the edit is in the set's file or, where that cannot
    // be written, in "database.dat.unsaved-…" beside it or in the home
    // folder.
    void endedFromOutsideTheLastEditStays_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<int>("delayMs");
        const QList<std::pair<QString, int>> signalsAfter = {
            {u"SIGTERM"_s, 1}, {u"SIGHUP"_s, 25}, {u"SIGINT"_s, 50}};
        for (const QString &disk : {u"working"_s, u"full"_s, u"slow"_s}) {
            for (const auto &[signal, delayMs] : signalsAfter)
                QTest::addRow("%s, %s disk", qPrintable(signal), qPrintable(disk))
                    << signal << disk << delayMs;
        }
        QTest::newRow("session end, full disk") << u"session"_s << u"full"_s << 10;
        QTest::newRow("display lost, full disk") << u"display"_s << u"full"_s << 10;
    }
    void endedFromOutsideTheLastEditStays()
    {
        QFETCH(QString, end);
        QFETCH(QString, disk);
        QFETCH(int, delayMs);
        TmpfsMount tmpfs(512);
        QTemporaryDir plain;
        QTemporaryDir home;
        if (disk == u"full"_s && !tmpfs.isMounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + tmpfs.error()));
        QStringList prefix;
        if (disk == u"slow"_s) {
            if (QStandardPaths::findExecutable(u"strace"_s).isEmpty())
                QSKIP("strace is not installed");
            prefix = {u"strace"_s,
                      u"-f"_s,
                      u"-qq"_s,
                      u"-o"_s,
                      u"/dev/null"_s,
                      u"-e"_s,
                      u"inject=fdatasync,fsync:delay_exit=300000"_s};
        }
        const QString folder = disk == u"full"_s ? tmpfs.path() : plain.path();
        QProcessEnvironment env = environmentUnderTracer();
        env.insert(u"HOME"_s, home.path());
        OwnDisplay display;
        if (end == u"display"_s) {
            if (!display.start())
                QSKIP("no X server of its own (Xvfb) could be started");
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            env.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(display.number));
        }

        WaitingConsole console;
        QVERIFY(console.start(folder, env, prefix));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + u"/database.dat"_s), 30000);
        if (disk == u"full"_s) {
            QTest::qWait(500); // the start's own saves are done
            tmpfs.fill();
        }
        const QString edit = u"Zuletzt getippt"_s;
        QVERIFY(console.edit(edit));
        QTest::qWait(delayMs);
        if (end == u"session"_s) {
            console.process.write("session-end\n");
        } else if (end == u"display"_s) {
            display.server.kill();
        } else {
            const int signal = end == u"SIGTERM"_s ? SIGTERM : end == u"SIGHUP"_s ? SIGHUP : SIGINT;
            QCOMPARE(::kill(pid_t(console.pid), signal), 0);
        }
        QVERIFY2(console.process.waitForFinished(30000), "the program did not end");
        QCOMPARE(console.process.exitStatus(), QProcess::NormalExit);
        if (end != u"display"_s) // the platform ends a program without its display with 1
            QCOMPARE(console.process.exitCode(), 0);

        const QString stored =
            QuestionSetFile::parse(readFile(folder + u"/database.dat"_s)).gameName1;
        const QStringList aside = setsAside(folder) + setsAside(home.path());
        if (disk == u"full"_s) {
            QCOMPARE(stored, u"TRAU"_s); // the file as it was
            QCOMPARE(setsAside(home.path()).size(), 1);
            QCOMPARE(firstTitleLines(aside), QStringList{edit});
        } else {
            QVERIFY2(stored == edit || firstTitleLines(aside).contains(edit),
                     qPrintable(stored + u" / "_s + aside.join(u", "_s)));
        }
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
        writeFile(folder.filePath(u"round.json"_s), midShow().bytes());
        // What a killed save left behind goes at start.
        writeFile(folder.filePath(u".database.dat.regiemonitor-temp-q1W2e3R4"_s),
                  "{\"questions\":[");
        ModalAnswerer answerer(answer);
        RoundState shown;
        QByteArray fileWhileShown;
        qint64 boardOpenPoints = -1;
        runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            shown = window->playControl1->round().state();
            boardOpenPoints = App::instance()->beamerControlHolder()->openPoints;
            fileWhileShown = readFile(folder.filePath(u"round.json"_s));
            answerer.setButtonText(u"Beenden"_s);
            window->close();
        });
        QCOMPARE(answerer.texts.value(0),
                 u"Die letzte Show wurde nicht regulär beendet (Punkte links 120, rechts 95). "
                 u"Spielstand wiederherstellen?"_s);
        QVERIFY(!QFileInfo::exists(folder.filePath(u".database.dat.regiemonitor-temp-q1W2e3R4"_s)));
        if (answer == u"Wiederherstellen"_s) {
            QVERIFY(shown == midShow());
            QCOMPARE(boardOpenPoints, 34);
            QCOMPARE(fileWhileShown, midShow().bytes());
            QCOMPARE(answerer.texts.size(), 2); // and the show was running at quit
        } else {
            QVERIFY(shown.isEmpty());
            QCOMPARE(boardOpenPoints, 0);
            QCOMPARE(fileWhileShown, QByteArray());
            QCOMPARE(answerer.texts.size(), 1);
        }
        QVERIFY(!QFileInfo::exists(folder.filePath(u"round.json"_s)));
    }

    // A start that finds a live survey still running asks once whether to
    // go on. Going on opens its window with the answers so far and takes
    // new ones into the same file; not going on leaves the answers in
    // their file, closes the survey and does not ask again.
    void leftoverLiveSurveyAtStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("go on") << u"Fortsetzen"_s;
        QTest::newRow("do not go on") << u"Nicht fortsetzen"_s;
    }
    void leftoverLiveSurveyAtStart()
    {
        QFETCH(QString, answer);
        const bool goOn = answer == u"Fortsetzen"_s;
        QTemporaryDir folder;
        const TestGuest anna = TestGuest::make();
        const TestGuest ben = TestGuest::make();
        QString csvPath;
        {
            LiveSurvey survey(folder.path(), {u"Was gibt es zu essen?"_s, u"Wer tanzt?"_s});
            survey.setDoor(u"127.0.0.1"_s, 0);
            survey.submit(anna.id, anna.secret, {u"Torte"_s, u"Oma"_s}, [](auto, bool) {});
            survey.submit(ben.id, ben.secret, {u"Suppe"_s, u""_s}, [](auto, bool) {});
            survey.waitUntilStored();
            csvPath = survey.csvPath();
        } // the program ended with the survey running
        const QByteArray csvBefore = readFile(csvPath);
        const auto answersIn = [&] {
            QStringList rows;
            for (const SurveyQuestion &q : SurveyForm::questionsFromCsv(readFile(csvPath)))
                rows.append(q.answers.join(u'|'));
            return rows;
        };

        ModalAnswerer answerer(answer);
        QStringList shownQuestions;
        QString shownGuests;
        QByteArray csvWhileShown;
        QByteArray newAnswer;
        QStringList afterNewAnswer;
        bool windowOpen = false;
        runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            csvWhileShown = readFile(csvPath);
            LiveSurveyWindow *live = window->fileActions().liveSurveyWindow();
            windowOpen = live && live->isVisible();
            if (windowOpen) {
                for (int row = 0; row < live->liveQuestionsList->count(); ++row)
                    shownQuestions.append(live->liveQuestionsList->item(row)->text());
                shownGuests = live->phonesLabel->text();
                // Anna's phone still knows the survey and changes her answer.
                newAnswer =
                    statusOf(exchangeFrom(QHostAddress::LocalHost, live->server()->port(),
                                          postRequest(anna.body(live->survey()->data().surveyId,
                                                                {u"Kuchen"_s, u"Opa"_s}))));
                afterNewAnswer = answersIn();
                answerer.setButtonText(u"Umfrage beenden"_s);
            }
            window->close();
        });
        QCOMPARE(answerer.texts.value(0),
                 u"Eine Live-Umfrage lief noch, als das Programm endete (2 Gäste hatten "
                 u"geantwortet). Weiter Antworten annehmen?"_s);
        QCOMPARE(csvWhileShown, csvBefore);
        QCOMPARE(windowOpen, goOn);
        if (goOn) {
            QCOMPARE(shownQuestions, (QStringList{u"Was gibt es zu essen?  –  2 Antworten"_s,
                                                  u"Wer tanzt?  –  1 Antwort"_s}));
            QCOMPARE(shownGuests, u"2 Gäste haben mitgemacht"_s);
            QCOMPARE(newAnswer, "200");
            QCOMPARE(afterNewAnswer, (QStringList{u"Kuchen|Suppe"_s, u"Opa|"_s}));
            // Closing the console asks about the running survey; ended, it
            // keeps every answer and is not offered again.
            QCOMPARE(answerer.texts.value(1), u"Die Live-Umfrage läuft noch. Umfrage beenden und "
                                              u"die Antworten auswerten?"_s);
            QCOMPARE(answersIn(), (QStringList{u"Kuchen|Suppe"_s, u"Opa|"_s}));
            QVERIFY(!LiveSurvey::leftover(folder.path()));
        } else {
            // The answers stay for "Umfrage auswerten…", byte for byte.
            QCOMPARE(readFile(csvPath), csvBefore);
            QVERIFY(!LiveSurvey::leftover(folder.path()));
            answerer.texts.clear();
            runProgram(*qApp, folder.path(), [] {
                qobject_cast<MainWindow *>(App::instance()->activeWindow())->close();
            });
            QCOMPARE(answerer.texts, QStringList());
        }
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
            // Written on the writer's thread: the outcome follows.
            (void)QTest::qWaitFor([&] { return window->saveWarningBar->isVisible(); }, 10000);
            warning =
                window->saveWarningBar->isVisible() ? window->saveWarningBar->text() : QString();
            QVERIFY(QDir().rmdir(roundPath));
            window->playControl1->setLeftPoints(130);
            (void)QTest::qWaitFor([&] { return !window->saveWarningBar->isVisible(); }, 10000);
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
            (void)QTest::qWaitFor(
                [&] { return QFileInfo::exists(folder.filePath(u"round.json"_s)); }, 10000);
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
