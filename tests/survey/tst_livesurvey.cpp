// The live survey without a window: the rows kept per guest, the file that
// "Umfrage auswerten…" reads, "angekommen" only after the disk, a restart
// that goes on, the host's groups through new answers, and the guests' door
// against guests who are not what they seem.
#include "Files.h"
#include "GuestRequests.h"
#include "RawHttp.h"
#include "files/BackgroundWriter.h"
#include "questions/QuestionSetFile.h"
#include "remote/RemoteServer.h"
#include "survey/GuestServer.h"
#include "survey/LiveSurvey.h"
#include "survey/SurveyForm.h"
#include "survey/SurveyModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Outcome = LiveSurveyData::Outcome;

namespace {
// The round the host's remote runs: any step a guest could slip in is seen.
class CountingRound : public RemoteRound
{
public:
    RoundView view() const override { return {}; }
    QString run(const RemoteCommand &) override
    {
        ++steps;
        return {};
    }
    int steps = 0;
};

QStringList rowsOf(const QString &csvPath)
{
    QStringList rows;
    for (const SurveyQuestion &q : SurveyForm::questionsFromCsv(readFile(csvPath)))
        rows.append(q.text + u": "_s + q.answers.join(u'|'));
    return rows;
}

// A survey on loopback with its door open.
struct Door
{
    explicit Door(const QStringList &questions = {u"Frage A"_s, u"Frage B"_s},
                  GuestServer::Limits limits = {})
        : survey(folder.path(), questions), server(limits)
    {
        server.setSurvey(&survey);
        if (!server.start(QHostAddress::LocalHost))
            qWarning("the guests' door did not open");
    }
    QByteArray send(const TestGuest &guest, const QStringList &answers,
                    const QHostAddress &from = QHostAddress(u"127.0.0.2"_s))
    {
        return exchangeFrom(from, server.port(),
                            postRequest(guest.body(survey.data().surveyId, answers)));
    }
    QTemporaryDir folder;
    LiveSurvey survey;
    GuestServer server;
};
} // namespace

class tst_LiveSurvey : public QObject
{
    Q_OBJECT

private slots:
    // One row per guest: a repeat replaces the guest's own row, a stranger
    // with the guest's id but not its secret changes nothing, and what does
    // not fit the survey is refused whole.
    void oneRowPerGuest()
    {
        LiveSurveyData data;
        data.questions = {u"Eins"_s, u"Zwei"_s};
        const TestGuest anna = TestGuest::make();
        const TestGuest ben = TestGuest::make();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(data.answer(anna.id, anna.secret, {u"Torte"_s, u""_s}, now), Outcome::Accepted);
        QCOMPARE(data.answer(ben.id, ben.secret, {u"Sekt"_s, u"Tanz"_s}, now), Outcome::Accepted);
        QCOMPARE(data.answer(anna.id, anna.secret, {u"Kuchen"_s, u"Rede"_s}, now),
                 Outcome::Accepted);
        const TestGuest forger{anna.id, TestGuest::randomText(32)};
        QCOMPARE(data.answer(forger.id, forger.secret, {u"Bier"_s, u"Bier"_s}, now),
                 Outcome::Forged);
        QCOMPARE(data.answer(ben.id, ben.secret, {u"nur eine"_s}, now), Outcome::Malformed);
        QCOMPARE(data.answer("kurz", ben.secret, {u"a"_s, u"b"_s}, now), Outcome::Malformed);
        QCOMPARE(data.answer(ben.id, "kurz", {u"a"_s, u"b"_s}, now), Outcome::Malformed);
        QCOMPARE(data.answer(ben.id, ben.secret, {u" "_s, u"\u0007"_s}, now), Outcome::Empty);
        QCOMPARE(data.guests.size(), 2);
        QCOMPARE(data.answersTo(0), (QStringList{u"Kuchen"_s, u"Sekt"_s}));
        QCOMPARE(data.answersTo(1), (QStringList{u"Rede"_s, u"Tanz"_s}));
    }

    // Every answer goes in as incoming text: one line, no control
    // characters, at most 80 characters, never half a character.
    void answersAreCleaned_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("line breaks") << u"Hoch\r\nzeit\tstorte"_s << u"Hoch zeit storte"_s;
        QTest::newRow("control characters") << u"Tor\u0000te\u001b[31m"_s << u"Torte[31m"_s;
        QTest::newRow("long") << QString(200, u'x') << QString(80, u'x');
        QTest::newRow("emoji at the cut")
            << QString(79, u'a') + u"\U0001F382"_s << QString(79, u'a');
        QTest::newRow("spaces") << u"   Sekt   und   Selters  "_s << u"Sekt und Selters"_s;
    }
    void answersAreCleaned()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        QCOMPARE(LiveSurveyData::cleanAnswer(sent), kept);
    }

    // The file is what "Umfrage auswerten…" reads: the time stamps are left
    // out, a spreadsheet formula stays text, separators and quotes survive,
    // and the state beside it gives the same survey back.
    void fileReadsAsTheTally()
    {
        LiveSurveyData data;
        data.surveyId = "abc";
        data.questions = {u"Was gibt es zu essen?"_s, u"Wer hält eine Rede?"_s};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QStringList tricky = {u"=HYPERLINK(\"x\")"_s, u"Brot; \"Butter\""_s,
                                    u"03.05.2026 14:22"_s};
        QList<TestGuest> guests;
        for (const QString &text : tricky) {
            guests.append(TestGuest::make());
            QCOMPARE(data.answer(guests.constLast().id, guests.constLast().secret,
                                 {text, u"Onkel"_s}, now),
                     Outcome::Accepted);
        }
        const QByteArray csv = data.csv();
        const QList<SurveyQuestion> read = SurveyForm::questionsFromCsv(csv);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).text, data.questions.at(0));
        QCOMPARE(read.at(0).answers, tricky);
        QCOMPARE(read.at(1).answers, (QStringList{u"Onkel"_s, u"Onkel"_s, u"Onkel"_s}));
        QVERIFY(csv.contains("'=HYPERLINK")); // no formula for a spreadsheet

        const auto leftover = LiveSurveyData::read(data.state(u"f.csv"_s, true), csv);
        QVERIFY(leftover);
        QCOMPARE(leftover->data.questions, data.questions);
        QCOMPARE(leftover->data.answersTo(0), tricky);
        QCOMPARE(leftover->data.guests.at(1).id, data.guests.at(1).id);
        QCOMPARE(leftover->data.guests.at(1).secretHash, data.guests.at(1).secretHash);
        // The guests' secrets are nowhere on disk.
        for (const TestGuest &g : guests)
            QVERIFY(!data.state(u"f.csv"_s, true).contains(g.secret) && !csv.contains(g.secret));
        // A state naming a file elsewhere is no survey of ours.
        QVERIFY(!LiveSurveyData::read(data.state(u"../etc/passwd"_s, true), csv));
        QVERIFY(!LiveSurveyData::read(data.state(u"f.csv"_s, true), "\x00\x01\x02"));
    }

    // "angekommen" comes only once the answer is in the file; a failed write
    // says so, and the next write carries the answer again.
    void toldOnlyOnceOnDisk()
    {
        QTemporaryDir folder;
        QSemaphore go;
        std::atomic<bool> fail = false;
        BackgroundWriter writer([&](const QString &path, const QByteArray &bytes) {
            go.acquire();
            return !fail && AtomicFile::write(path, bytes);
        });
        go.release(2); // the empty survey's two files
        LiveSurvey survey(folder.path(), {u"Frage"_s}, &writer);
        survey.waitUntilStored();

        const TestGuest anna = TestGuest::make();
        QList<bool> told;
        QString fileWhenTold;
        survey.submit(anna.id, anna.secret, {u"Torte"_s}, [&](Outcome outcome, bool stored) {
            QCOMPARE(outcome, Outcome::Accepted);
            told.append(stored);
            fileWhenTold = QString::fromUtf8(readFile(survey.csvPath()));
        });
        QTest::qWait(100);
        QVERIFY(told.isEmpty()); // the disk has not finished
        go.release(2);
        QTRY_COMPARE(told.size(), 1);
        QVERIFY(told.at(0));
        QVERIFY(fileWhenTold.contains(u"Torte"_s));

        fail = true;
        const TestGuest ben = TestGuest::make();
        survey.submit(ben.id, ben.secret, {u"Sekt"_s},
                      [&](Outcome, bool stored) { told.append(stored); });
        go.release(2);
        QTRY_COMPARE(told.size(), 2);
        QVERIFY(!told.at(1));
        fail = false;
        survey.submit(anna.id, anna.secret, {u"Kuchen"_s},
                      [&](Outcome, bool stored) { told.append(stored); });
        go.release(2);
        QTRY_COMPARE(told.size(), 3);
        QVERIFY(told.at(2));
        QCOMPARE(rowsOf(survey.csvPath()), (QStringList{u"Frage: Kuchen|Sekt"_s}));
        go.release(100);
    }

    // A survey left open goes on after a restart with the same guests; an
    // ended one is not offered again.
    void aRestartGoesOn()
    {
        QTemporaryDir folder;
        const TestGuest anna = TestGuest::make();
        QString csvPath;
        {
            LiveSurvey survey(folder.path(), {u"Eins"_s, u"Zwei"_s});
            survey.submit(anna.id, anna.secret, {u"Torte"_s, u"Rede"_s}, [](Outcome, bool) {});
            survey.waitUntilStored();
            csvPath = survey.csvPath();
        }
        auto leftover = LiveSurvey::leftover(folder.path());
        QVERIFY(leftover);
        QCOMPARE(leftover->data.answersTo(0), QStringList{u"Torte"_s});
        LiveSurvey again(folder.path(), std::move(*leftover));
        QCOMPARE(again.csvPath(), csvPath);
        const TestGuest forger{anna.id, TestGuest::randomText(32)};
        Outcome forged = Outcome::Accepted;
        again.submit(forger.id, forger.secret, {u"Bier"_s, u"Bier"_s},
                     [&](Outcome o, bool) { forged = o; });
        QCOMPARE(forged, Outcome::Forged);
        again.submit(anna.id, anna.secret, {u"Kuchen"_s, u""_s}, [](Outcome, bool) {});
        again.end();
        QCOMPARE(rowsOf(csvPath), (QStringList{u"Eins: Kuchen"_s}));
        QVERIFY(!LiveSurvey::leftover(folder.path()));
    }

    // New answers join the groups the host made: a merge, a rename and an
    // ignored group hold, new kinds of answers are groups of their own, and
    // undoing the merge later keeps the new counts.
    void liveGroupsKeepTheHostsWork()
    {
        SurveyModel model(QStringList{u"Torte"_s, u"Kuchen"_s, u"weiß nicht"_s, u"Sekt"_s});
        QAbstractItemModelTester tester(&model);
        const auto row = [&](const QString &caption) {
            for (int r = 0; r < model.rowCount(); ++r) {
                if (model.groups().at(r).caption == caption)
                    return r;
            }
            return -1;
        };
        QVERIFY(model.merge({row(u"Torte"_s), row(u"Kuchen"_s)}));
        QVERIFY(model.rename(row(u"Torte"_s), u"Kuchen oder Torte"_s));
        QVERIFY(model.setIgnored({row(u"weiß nicht"_s)}, true));

        model.updateAnswers({u"Torte"_s, u"Kuchen"_s, u"weiß nicht"_s, u"Sekt"_s, u"torte!"_s,
                             u"Weiß nicht"_s, u"Tanz"_s, u"kuchen"_s});
        const auto summary = [&] {
            QStringList list;
            for (const SurveyGroup &g : model.groups())
                list.append(g.caption + u'=' + QString::number(g.count()) +
                            (g.ignored ? u" ignoriert"_s : u""_s));
            return list;
        };
        QCOMPARE(summary(), (QStringList{u"Kuchen oder Torte=4"_s, u"Sekt=1"_s, u"Tanz=1"_s,
                                         u"weiß nicht=2 ignoriert"_s}));
        // A guest changed "Sekt" to something new: the group goes.
        model.updateAnswers({u"Torte"_s, u"Kuchen"_s, u"weiß nicht"_s, u"Wein"_s, u"torte!"_s,
                             u"Weiß nicht"_s, u"Tanz"_s, u"kuchen"_s});
        QCOMPARE(summary(), (QStringList{u"Kuchen oder Torte=4"_s, u"Wein=1"_s, u"Tanz=1"_s,
                                         u"weiß nicht=2 ignoriert"_s}));
        model.undoStack()->undo(); // ignoring
        model.undoStack()->undo(); // renaming
        model.undoStack()->undo(); // merging
        QCOMPARE(summary(), (QStringList{u"Torte=2"_s, u"Kuchen=2"_s, u"weiß nicht=2"_s,
                                         u"Wein=1"_s, u"Tanz=1"_s}));
        model.undoStack()->redo();
        QCOMPARE(summary().constFirst(), u"Torte=4"_s);
    }

    // A guest's page through the real door: the page, the questions, an
    // answer that arrives, the same guest again, and the end.
    void theDoorOnLoopback()
    {
        Door door;
        QVERIFY(door.server.isListening());
        QVERIFY(!door.server.pageUrl().toString().contains(u'#'));
        const QByteArray page = rawExchange(
            door.server.port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(statusOf(page), "200");
        QVERIFY(page.contains("Absenden"));
        const QByteArray state = rawExchange(
            door.server.port(), "GET /stand HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QVERIFY(state.contains("\"questions\":[\"Frage A\",\"Frage B\"]"));

        const TestGuest anna = TestGuest::make();
        QCOMPARE(statusOf(door.send(anna, {u"Torte"_s, u"Tanz"_s})), "200");
        QVERIFY(rowsOf(door.survey.csvPath()).contains(u"Frage A: Torte"_s));
        QCOMPARE(statusOf(door.send(anna, {u"Sekt"_s, u"Tanz"_s})), "200");
        QCOMPARE(rowsOf(door.survey.csvPath()),
                 (QStringList{u"Frage A: Sekt"_s, u"Frage B: Tanz"_s}));

        door.survey.end();
        QCOMPARE(statusOf(door.send(anna, {u"Bier"_s, u"Tanz"_s})), "409");
        QVERIFY(rawExchange(door.server.port(),
                            "GET /stand HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    .endsWith("{\"open\":false}"));
        QCOMPARE(rowsOf(door.survey.csvPath()),
                 (QStringList{u"Frage A: Sekt"_s, u"Frage B: Tanz"_s}));
    }

    // Requests no guest's page sends are refused with a short status, and
    // nothing is taken.
    void hostileRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        const QByteArray valid = TestGuest::make().body("SURVEYSURVEY", {u"a"_s, u"b"_s});
        QTest::newRow("oversized body")
            << QByteArray("POST /antworten HTTP/1.1\r\nContent-Type: application/json\r\n"
                          "Content-Length: 100000\r\n\r\n") +
                   QByteArray(100000, 'x')
            << QByteArray("413");
        QTest::newRow("oversized head")
            << "GET / HTTP/1.1\r\nX-Long: " + QByteArray(8000, 'a') + "\r\n\r\n"
            << QByteArray("431");
        QTest::newRow("binary") << QByteArray(
                                       "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15)
                                << QByteArray("400");
        QTest::newRow("invalid UTF-8 body")
            << postRequest("{\"survey\":\"SURVEYSURVEY\",\"answers\":[\"\xc3\x28\"]}")
            << QByteArray("400");
        QTest::newRow("not JSON") << postRequest("answers=Torte",
                                                 "application/x-www-form-urlencoded")
                                  << QByteArray("403");
        QTest::newRow("foreign page")
            << QByteArray("POST /antworten HTTP/1.1\r\nOrigin: http://evil.invalid\r\n"
                          "Content-Type: application/json\r\nContent-Length: ") +
                   QByteArray::number(valid.size()) + "\r\n\r\n" + valid
            << QByteArray("403");
        QTest::newRow("chunked")
            << QByteArray("POST /antworten HTTP/1.1\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n5\r\nhallo\r\n0\r\n\r\n")
            << QByteArray("411");
        QTest::newRow("answers not text")
            << postRequest("{\"survey\":\"SURVEYSURVEY\",\"guest\":\"x\",\"answers\":[1,{}]}")
            << QByteArray("400");
        QTest::newRow("the remote's socket")
            << QByteArray("GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n\r\n")
            << QByteArray("404");
        QTest::newRow("the remote's page")
            << QByteArray("GET /phone.js HTTP/1.1\r\n\r\n") << QByteArray("404");
        QTest::newRow("a path outside")
            << QByteArray("GET /../../etc/passwd HTTP/1.1\r\n\r\n") << QByteArray("404");
        QTest::newRow("other method")
            << QByteArray("DELETE /antworten HTTP/1.1\r\n\r\n") << QByteArray("405");
        QTest::newRow("no HTTP") << QByteArray("HELLO\r\n\r\n") << QByteArray("400");
    }
    void hostileRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        Door door;
        request.replace("SURVEYSURVEY", door.survey.data().surveyId);
        const QByteArray answer = rawExchange(door.server.port(), request);
        QCOMPARE(statusOf(answer), status);
        QVERIFY2(answer.size() < 600, answer.constData()); // a short status, nothing else
        QCOMPARE(door.survey.data().guests.size(), 0);
    }

    // Floods from one address: requests, guest ids and connections are
    // capped per address, the server as a whole keeps to its bound, and
    // guests elsewhere, the host's remote and the event loop carry on.
    void floods()
    {
        GuestServer::Limits limits;
        limits.maxConnections = 40;
        limits.maxConnectionsPerAddress = 8;
        Door door({u"Frage"_s}, limits);
        CountingRound round;
        RemoteServer remote(round);
        QVERIFY(remote.start(QHostAddress::LocalHost));
        const QHostAddress flooder(u"127.0.0.3"_s);

        // 10,000 requests on one connection, sent at once.
        QByteArray many;
        for (int i = 0; i < 10000; ++i)
            many += "GET /stand HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray answers = exchangeFrom(flooder, door.server.port(), many);
        QCOMPARE(answers.count("HTTP/1.1 200"), limits.requestsPerMinute);
        QCOMPARE(answers.count("HTTP/1.1 429"), 1);
        QCOMPARE(statusOf(exchangeFrom(flooder, door.server.port(),
                                       "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")),
                 "429");

        // Twenty guest ids from another address: only a few are taken.
        int taken = 0;
        for (int i = 0; i < 20; ++i)
            taken += statusOf(door.send(TestGuest::make(), {u"Torte"_s},
                                        QHostAddress(u"127.0.0.4"_s))) == "200";
        QCOMPARE(taken, limits.newGuestsPerMinute);

        // A thousand connections from four addresses: each address keeps
        // to its share, and a guest elsewhere and the host's phone are
        // answered meanwhile, without the event loop stalling.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        const auto flood = [&](int first, int addresses) {
            for (int i = 0; i < 1000; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                if (!socket->bind(QHostAddress(u"127.0.1.%1"_s.arg(first + i % addresses))))
                    return false;
                socket->connectToHost(QHostAddress::LocalHost, door.server.port());
                sockets.push_back(std::move(socket));
            }
            return true;
        };
        QElapsedTimer beat;
        beat.start();
        qint64 longestGap = 0;
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, beat.elapsed() - last);
            last = beat.elapsed();
        });
        QVERIFY(flood(1, 4));
        // From here on the test itself does not block: every gap is the
        // event loop's.
        last = beat.elapsed();
        ticker.start();
        QTRY_COMPARE(door.server.connectionCount(), 4 * limits.maxConnectionsPerAddress);
        QCOMPARE(statusOf(door.send(TestGuest::make(), {u"Sekt"_s}, QHostAddress(u"127.0.0.5"_s))),
                 "200");
        QCOMPARE(
            statusOf(rawExchange(remote.port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")),
            "200");
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));

        // A thousand more from ten other addresses: the server as a whole
        // keeps to its bound and tells a newcomer so.
        QVERIFY(flood(11, 10));
        QTRY_COMPARE(door.server.connectionCount(), limits.maxConnections);
        QCOMPARE(statusOf(door.send(TestGuest::make(), {u"Bier"_s}, QHostAddress(u"127.0.0.6"_s))),
                 "503");
        sockets.clear();
        QCOMPARE(round.steps, 0);
        QTRY_COMPARE(door.server.connectionCount(), 0);
        // Once the flood is gone, a new guest is taken.
        QCOMPARE(statusOf(door.send(TestGuest::make(), {u"Wein"_s}, QHostAddress(u"127.0.0.7"_s))),
                 "200");
        QCOMPARE(door.survey.data().guests.size(), limits.newGuestsPerMinute + 2);
    }

    // A request that trickles in is cut off after the request's time; its
    // part of an answer is not taken.
    void slowRequestIsCutOff()
    {
        GuestServer::Limits limits;
        limits.requestMs = 800;
        Door door({u"Frage"_s}, limits);
        const QByteArray request =
            postRequest(TestGuest::make().body(door.survey.data().surveyId, {u"Torte"_s}));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, door.server.port());
        QVERIFY(socket.waitForConnected(5000));
        QByteArray answer;
        for (int i = 0; i < request.size() && socket.state() == QAbstractSocket::ConnectedState;
             ++i) {
            socket.write(request.mid(i, 1));
            QTest::qWait(50);
            answer += socket.readAll();
        }
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        answer += socket.readAll();
        QCOMPARE(statusOf(answer), "408");
        QCOMPARE(door.survey.data().guests.size(), 0);
    }

    // A stranger who learnt a guest's id cannot change that guest's answer.
    void forgedIdChangesNothing()
    {
        Door door;
        const TestGuest anna = TestGuest::make();
        QCOMPARE(statusOf(door.send(anna, {u"Torte"_s, u"Tanz"_s})), "200");
        const TestGuest forger{anna.id, TestGuest::randomText(32)};
        QCOMPARE(statusOf(door.send(forger, {u"Bier"_s, u"Bier"_s}, QHostAddress(u"127.0.0.7"_s))),
                 "403");
        QCOMPARE(rowsOf(door.survey.csvPath()),
                 (QStringList{u"Frage A: Torte"_s, u"Frage B: Tanz"_s}));
    }
};

QTEST_MAIN(tst_LiveSurvey)
#include "files/AtomicFile.h"
#include "tst_livesurvey.moc"
