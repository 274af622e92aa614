// round.json: its bytes, reading what a crash left behind, recording, and
// clearing away the temporary files of killed saves.
#include "Files.h"
#include "files/BackgroundWriter.h"
#include "files/DataFolderLock.h"
#include "play/RoundFile.h"
#include "questions/QuestionSetFile.h"
#include "questions/SaveStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(RoundState)

namespace {
// Records `state` and waits for its write; true when it is on disk.
bool recorded(RoundFile &round, const RoundState &state)
{
    const bool accepted = round.record(state);
    round.waitForWrites();
    return accepted && !round.lastSaveFailed();
}

// The file written at once, or on a writer's own thread.
void writtenHowRows()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("at once") << false;
    QTest::newRow("writer's thread") << true;
}

RoundState midShow()
{
    RoundState s;
    s.leftPoints = 120;
    s.rightPoints = 95;
    s.leftWrong = 2;
    s.openPoints = 75;
    s.questionIndex = 3;
    s.visibleAnswers = {0, 2};
    s.questionCaption = u"einen Beruf aus dem \"Gesundheitswesen\" / Ärzte"_s;
    s.boardMode = 3;
    s.logoLabel1Text = u"TRAU"_s;
    s.logoLabel2Text = u"WETTE"_s;
    return s;
}
} // namespace

class tst_RoundFile : public QObject
{
    Q_OBJECT

private slots:
    void bytesRoundTrip_data()
    {
        QTest::addColumn<RoundState>("state");
        QTest::newRow("mid show") << midShow();
        RoundState extremes = midShow();
        extremes.leftPoints = std::numeric_limits<qint64>::max();
        extremes.rightPoints = std::numeric_limits<qint64>::min();
        extremes.leftWrong = std::numeric_limits<qint64>::max();
        QTest::newRow("64-bit limits") << extremes;
        RoundState none;
        none.boardMode = 1;
        none.logoLabel1Text = u"T\u00e4\u2028\U0001F600"_s;
        QTest::newRow("title screen, no question") << none;
        RoundState played = midShow();
        played.playedQuestions = {4, 0, 3};
        QTest::newRow("questions played") << played;
    }
    void bytesRoundTrip()
    {
        QFETCH(RoundState, state);
        const QByteArray bytes = state.bytes();
        const std::optional<RoundState> back = RoundState::fromBytes(bytes);
        QVERIFY(back);
        QCOMPARE(back->bytes(), bytes);
        QVERIFY(*back == state);
    }

    void membersInOrder()
    {
        const QByteArray expected("{\"leftPoints\":120,\"rightPoints\":95,\"leftWrong\":2,"
                                  "\"rightWrong\":0,\"openPoints\":75,\"questionIndex\":3,"
                                  "\"visibleAnswers\":[0,2],");
        QCOMPARE(midShow().bytes().left(expected.size()), expected);
    }

    // The played questions are one member added at the end: a round
    // without them keeps the bytes earlier versions wrote and read, and a
    // file of an earlier version reads as a round with none played.
    void playedQuestionsAreAMemberAddedLast()
    {
        const QByteArray before = midShow().bytes();
        QVERIFY(before.endsWith(R"("logoLabel2Text":"WETTE"})"));
        RoundState played = midShow();
        played.playedQuestions = {2, 0, 3};
        QByteArray expected = before;
        expected.chop(1);
        expected += R"(,"playedQuestions":[2,0,3]})";
        QCOMPARE(played.bytes(), expected);
        const std::optional<RoundState> old = RoundState::fromBytes(before);
        QVERIFY(old);
        QVERIFY(old->playedQuestions.isEmpty());
        // Only played questions, no points: still a round worth offering.
        RoundState onlyPlayed;
        onlyPlayed.playedQuestions = {1};
        QVERIFY(!onlyPlayed.isEmpty());
    }

    void notARoundFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = midShow().bytes();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(good.size() / 2);
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("member missing") << QByteArray(good).replace("\"openPoints\"", "\"x\"");
        QTest::newRow("number as text") << QByteArray(good).replace(":120,", ":\"120\",");
        QTest::newRow("fraction") << QByteArray(good).replace(":120,", ":1.5,");
        QTest::newRow("beyond 64 bits") << QByteArray(good).replace(":120,", ":1e300,");
        QTest::newRow("answers not a list") << QByteArray(good).replace("[0,2]", "{\"a\":0}");
        QTest::newRow("answer not a number") << QByteArray(good).replace("[0,2]", "[0,\"2\"]");
        QTest::newRow("caption not text")
            << QByteArray(good).replace("\"questionCaption\":\"", "\"questionCaption\":1,\"x\":\"");
        const QByteArray withPlayed = good.left(good.size() - 1) + R"(,"playedQuestions":[1,2]})";
        QTest::newRow("played not a list")
            << QByteArray(withPlayed).replace("[1,2]}", "{\"a\":1}}");
        QTest::newRow("played not a number")
            << QByteArray(withPlayed).replace("[1,2]}", "[1,\"2\"]}");
        QTest::newRow("far too large") << good + QByteArray(RoundState::maxBytes, ' ');
    }
    void notARoundFile()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!RoundState::fromBytes(bytes));
    }

    // What a crash left behind: a good file comes back; anything else is
    // put aside unchanged and the start goes on as if there was none.
    void leftover_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("restored");
        QTest::newRow("none") << u"none"_s << false;
        QTest::newRow("good") << u"good"_s << true;
        QTest::newRow("garbage") << u"garbage"_s << false;
        QTest::newRow("fifo") << u"fifo"_s << false;
        QTest::newRow("folder") << u"folder"_s << false;
        QTest::newRow("link to /dev/zero") << u"zero"_s << false;
    }
    void leftover()
    {
        QFETCH(QString, kind);
        QFETCH(bool, restored);
        QTemporaryDir folder;
        RoundFile round(folder.path());
        const QString path = round.filePath();
        if (kind == u"good"_s)
            writeFile(path, midShow().bytes());
        else if (kind == u"garbage"_s)
            writeFile(path, "{\"leftPoints\":12");
        else if (kind == u"fifo"_s)
            makeFifo(path);
        else if (kind == u"folder"_s)
            QVERIFY(QDir().mkdir(path));
        else if (kind == u"zero"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, path));

        const QDateTime now(QDate(2026, 12, 13), QTime(21, 30, 5));
        const std::optional<RoundState> left = round.takeLeftover(now);
        QCOMPARE(bool(left), restored);
        if (restored)
            QVERIFY(*left == midShow());
        const QStringList aside =
            QDir(folder.path())
                .entryList({u"round.json.unreadable-*"_s}, QDir::AllEntries | QDir::System);
        if (kind == u"none"_s || restored) {
            QVERIFY(aside.isEmpty());
        } else {
            QCOMPARE(aside, QStringList{u"round.json.unreadable-20261213-213005"_s});
            QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
            if (kind == u"garbage"_s)
                QCOMPARE(readFile(folder.filePath(aside.first())), "{\"leftPoints\":12");
        }
    }

    // Nothing is written before recording starts, a round with nothing in
    // it leaves no file, and a normal quit removes it for good; written at
    // once or on the writer's thread.
    void recording_data() { writtenHowRows(); }
    void recording()
    {
        QFETCH(bool, background);
        QTemporaryDir folder;
        BackgroundWriter writer;
        RoundFile round(folder.path(), nullptr, background ? &writer : nullptr);
        writeFile(round.filePath(), midShow().bytes());
        QVERIFY(round.takeLeftover());

        RoundState changed = midShow();
        changed.leftPoints = 200;
        QVERIFY(recorded(round, RoundState{})); // the console builds itself
        QVERIFY(recorded(round, changed));
        QCOMPARE(readFile(round.filePath()), midShow().bytes());

        round.startRecording();
        QVERIFY(recorded(round, changed));
        QCOMPARE(readFile(round.filePath()), changed.bytes());
        QVERIFY(recorded(round, RoundState{}));
        QVERIFY(!QFileInfo::exists(round.filePath()));
        QVERIFY(recorded(round, changed));
        QCOMPARE(readFile(round.filePath()), changed.bytes());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"round.json"_s});

        round.finish();
        round.waitForWrites();
        QVERIFY(!QFileInfo::exists(round.filePath()));
        QVERIFY(recorded(round, midShow()));
        QVERIFY(!QFileInfo::exists(round.filePath()));
    }

    // A folder that cannot take the file: the round goes on in memory, the
    // warning bar says so, and the next change tries again.
    void recordingIntoAFolderThatIsGone_data() { writtenHowRows(); }
    void recordingIntoAFolderThatIsGone()
    {
        QFETCH(bool, background);
        QTemporaryDir parent;
        const QString folder = parent.filePath(u"data"_s);
        SaveStatus status;
        BackgroundWriter writer;
        RoundFile round(folder, &status, background ? &writer : nullptr);
        QVERIFY(!round.takeLeftover());
        round.startRecording();
        QVERIFY(!recorded(round, midShow()));
        QVERIFY(round.lastSaveFailed());
        QCOMPARE(status.failures().size(), 1);
        QCOMPARE(status.failures().first().path, round.filePath());
        QVERIFY(status.warningText().startsWith(u"Änderungen werden nicht gespeichert: "_s));
        QVERIFY(!status.failures().first().reason.isEmpty());

        QVERIFY(QDir().mkdir(folder));
        QVERIFY(recorded(round, midShow()));
        QVERIFY(!round.lastSaveFailed());
        QVERIFY(!status.failing());
        QCOMPARE(readFile(round.filePath()), midShow().bytes());
    }

    // On a slow disk the changes queue up behind the write in flight: the
    // ones overtaken are dropped, the last one lands, and the end of the
    // program (the writer's end) waits for it, leaving the whole file and
    // no temporary one.
    void slowDiskKeepsTheLastState()
    {
        QTemporaryDir folder;
        QList<QByteArray> written;
        std::mutex writtenMutex;
        QList<RoundState> states;
        for (qint64 points = 10; points <= 50; points += 10) {
            RoundState state = midShow();
            state.leftPoints = points;
            states << state;
        }
        {
            BackgroundWriter writer([&](const QString &path, const QByteArray &bytes) {
                {
                    const std::lock_guard lock(writtenMutex);
                    written << bytes;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return AtomicFile::write(path, bytes);
            });
            RoundFile round(folder.path(), nullptr, &writer);
            round.startRecording();
            for (const RoundState &state : std::as_const(states))
                QVERIFY(round.record(state));
        } // the program ends while the first write is still in flight
        const QByteArray last = states.last().bytes();
        QCOMPARE(readFile(folder.filePath(u"round.json"_s)), last);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"round.json"_s});
        // Overtaken states were never written, and never an older state
        // after a newer one.
        QVERIFY(written.size() < states.size());
        qsizetype previous = -1;
        for (const QByteArray &bytes : std::as_const(written)) {
            const auto position = std::find_if(states.cbegin(), states.cend(),
                                               [&](auto &state) { return state.bytes() == bytes; });
            QVERIFY(position - states.cbegin() > previous);
            previous = position - states.cbegin();
        }
        QCOMPARE(written.last(), last);
    }

    // Only the program's own temporary files of killed saves go, and only
    // with the folder's lock held; every name a host gives a copy stays, in
    // upper and lower case, and so do the older program's temporary names.
    void leftoverTemporaryFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("set") << u".database.dat.regiemonitor-temp-Ab12Cd3E"_s << true;
        QTest::newRow("set, lower case") << u".database.dat.regiemonitor-temp-abcdefgh"_s << true;
        QTest::newRow("round") << u".round.json.regiemonitor-temp-ZZ09AB7Q"_s << true;
        QTest::newRow("an export's") << u".Fragen.csv.regiemonitor-temp-q1W2e3R4"_s << true;
        for (const char *name : {"database.dat",
                                 "round.json",
                                 "database.dat.unreadable-20261213-213005",
                                 "database.dat.backUp",
                                 "database.dat.BackUp",
                                 "database.dat.BACKUP",
                                 "database.dat.backup",
                                 "database.dat.kopiE1",
                                 "database.dat.Kopie1",
                                 "database.dat.altNeu",
                                 "database.dat.vorHer",
                                 "round.json.sichEr",
                                 "round.json.201224",
                                 "DATABASE.DAT.KOPIE1",
                                 "notes.txt.Ab12Cd",
                                 "database.dat.Ab12Cd",
                                 "round.json.zZ09aB",
                                 ".database.dat.backup",
                                 "database.dat.regiemonitor-temp-Ab12Cd3E",
                                 ".database.dat.REGIEMONITOR-TEMP-Ab12Cd3E",
                                 ".database.dat.regiemonitor-temp-Ab12Cd3",
                                 ".database.dat.regiemonitor-temp-Ab12Cd3EF",
                                 ".database.dat.regiemonitor-temp-Ab12Cd3E.kopie",
                                 ".regiemonitor-temp-Ab12Cd3E"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void leftoverTemporaryFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir folder;
        writeFile(folder.filePath(name), "x");
        DataFolderLock other(folder.path());
        QCOMPARE(other.removeLeftoverTemporaryFiles(), QStringList()); // no lock: nothing
        QVERIFY(QFileInfo::exists(folder.filePath(name)));

        DataFolderLock lock(folder.path());
        QCOMPARE(lock.acquire(), DataFolderLock::Outcome::Acquired);
        QCOMPARE(lock.removeLeftoverTemporaryFiles(), removed ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(folder.filePath(name)), !removed);
    }

    void temporaryLookalikesThatAreNotFilesStay()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(u".database.dat.regiemonitor-temp-Ab12Cd3E"_s));
        writeFile(folder.filePath(u"target"_s), "x");
        QVERIFY(QFile::link(folder.filePath(u"target"_s),
                            folder.filePath(u".round.json.regiemonitor-temp-Ab12Cd3E"_s)));
        DataFolderLock lock(folder.path());
        QCOMPARE(lock.acquire(), DataFolderLock::Outcome::Acquired);
        QCOMPARE(lock.removeLeftoverTemporaryFiles(), QStringList());
        QCOMPARE(readFile(folder.filePath(u"target"_s)), "x");
    }
};

QTEST_GUILESS_MAIN(tst_RoundFile)
#include "files/AtomicFile.h"
#include "tst_roundfile.moc"
