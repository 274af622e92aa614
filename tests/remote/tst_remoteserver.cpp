// The remote control's server on loopback with a round of its own: the page,
// pairing and coming back, commands and the state they lead to, and the
// host's "Trennen", "Neuer Code" and "Fernbedienung beenden".
#include "ConnectionFlood.h"
#include "LoopbackRelay.h"
#include "RawHttp.h"
#include "TestPhone.h"
#include "remote/RemoteServer.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A round that records what it is asked to do.
class FakeRound : public RemoteRound
{
public:
    // Serves the stored view, which only run and setOpenPoints change.
    RoundView view() const override { return mview; }
    // Records every command in order. Only a WrongLeft key changes the view. A pick returns
    // "Nein.", standing for the round's refusal, and every other command returns an empty string,
    // which reaches the phone as a result without "text".
    QString run(const RemoteCommand &command) override
    {
        ran.append(command);
        if (command.kind == RemoteCommand::Kind::Key && command.step == Keys::Step::WrongLeft) {
            mview.leftWrong += 1;
            // `changed` is called only when it has been set; the state message that follows a
            // command in aPhoneIsLetInFollowsAndRunsTheRound depends on it being called.
            if (changed)
                changed();
        }
        return command.kind == RemoteCommand::Kind::Pick ? u"Nein."_s : QString();
    }
    // Stands for a change made at the console, outside any phone command.
    void setOpenPoints(qint64 points)
    {
        mview.openPoints = points;
        if (changed)
            changed();
    }
    // Left public so tests can see exactly what reached the round.
    QList<RemoteCommand> ran;

private:
    RoundView mview;
};

// "Connection: close" makes the server end the connection after its answer.
QByteArray get(quint16 port, const QByteArray &path)
{
    return rawExchange(port,
                       "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// A phone paired and let in; empty when that failed.
std::unique_ptr<TestPhone> letIn(RemoteServer &server, const QUrl &page)
{
    // The spy exists before the phone opens, so a request raised during pair() is recorded. The
    // isEmpty check comes first, because wait() only sees a new emission and would otherwise run
    // out its 10 s.
    QSignalSpy asked(&server, &RemoteServer::pairingRequested);
    auto phone = std::make_unique<TestPhone>(page);
    if (!phone->open() || !phone->pair() || !(!asked.isEmpty() || asked.wait(10000)))
        return nullptr;
    // Argument 0 of pairingRequested is the request's number, which admit takes.
    server.admit(asked.first().at(0).toInt());
    // The phone is returned only once a welcome arrives, so callers can test the pointer alone.
    return phone->next(QStringLiteral("welcome")).isEmpty() ? nullptr : std::move(phone);
}

// The page's address as seen through `relay`, with the key.
QUrl through(const LoopbackRelay &relay, QUrl page)
{
    // Only the port changes. The path and the fragment with the key stay, so the phone reaches the
    // relay yet pairs with the server's key.
    page.setPort(relay.port());
    return page;
}
} // namespace

class TestRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    void nothingListensWhileOff()
    {
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(!server.isListening());
        QVERIFY(server.pageUrl().isEmpty());
        // Once started, the server answers the page at once on its chosen port.
        QVERIFY(server.start(QHostAddress::LocalHost));
        const quint16 port = server.port();
        QVERIFY(get(port, "/").startsWith("HTTP/1.1 200"));
        server.stop();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // After stop nothing accepts on that port; the connection attempt must fail within 3 s.
        QVERIFY(!socket.waitForConnected(3000));
    }

    void thePageComesFromTheResourcesOnly()
    {
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(server.start(QHostAddress::LocalHost));
        const QByteArray page = get(server.port(), "/");
        QVERIFY(page.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(page.contains("Content-Type: text/html; charset=utf-8\r\n"));
        QVERIFY(page.contains("Content-Security-Policy: default-src 'self'"));
        QVERIFY(page.contains("<html lang=\"de\">"));
        QFile library(u":/remote/vendor/noble.js"_s);
        QVERIFY(library.open(QIODevice::ReadOnly));
        QVERIFY(get(server.port(), "/noble.js").endsWith(library.readAll()));
        QVERIFY(get(server.port(), "/phone.js").contains("text/javascript"));
        QVERIFY(get(server.port(), "/phone.css").contains("text/css"));
        // The key never reaches the server: the fragment is the browser's.
        QVERIFY(server.pageUrl().fragment().startsWith(u"k="_s));
        // "k=" plus 22 characters: 16 key bytes are 128 bits, and 128 / 6 rounds up to 22 unpadded
        // Base64 characters.
        QCOMPARE(server.pageUrl().fragment().size(), 2 + 22);

        // Two requests on one connection, as a browser sends them.
        const QByteArray both = rawExchange(
            server.port(), "GET /phone.css HTTP/1.1\r\nHost: x\r\n\r\n"
                           "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // Both pipelined requests are answered on the one connection, the unknown path with 404,
        // and only the second asks to close.
        QCOMPARE(both.count("HTTP/1.1 "), 2);
        QVERIFY(both.contains("HTTP/1.1 404 Not Found"));
    }

    void aPhoneIsLetInFollowsAndRunsTheRound()
    {
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(server.start(QHostAddress::LocalHost));
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);

        TestPhone phone(server.pageUrl());
        QVERIFY(phone.open());
        QVERIFY(phone.pair());
        // The request reaches the host asynchronously, so the count is polled.
        QTRY_COMPARE(asked.size(), 1);
        // Argument 1 is the code shown at the console, which must equal the one the phone
        // computed.
        QCOMPARE(asked.first().at(1).toString(), phone.code);
        // Nothing is shown to or taken from a phone the host has not let in.
        QVERIFY(phone.next(u"state"_s, 300).isEmpty());
        // The request stays waiting while the host has not decided.
        QCOMPARE(server.waitingRequests().size(), 1);

        server.admit(asked.first().at(0).toInt());
        const QJsonObject welcome = phone.next(u"welcome"_s);
        QCOMPARE(welcome.value("name"_L1).toString(), u"Telefon 1"_s);
        // Tagged with this connection's key: nobody else can write them.
        QVERIFY(welcome.value("tagged"_L1).toBool());
        QVERIFY(phone.next(u"state"_s).value("tagged"_L1).toBool());
        QCOMPARE(server.phones().size(), 1);
        QVERIFY(server.isConnected(phone.id));

        // The step "wrongLeft" becomes a key command with step WrongLeft.
        phone.command(u"wrongLeft"_s);
        QVERIFY(phone.next(u"result"_s).value("text"_L1).isUndefined());
        QCOMPARE(round.ran.size(), 1);
        QCOMPARE(round.ran.first().step, Keys::Step::WrongLeft);
        QCOMPARE(phone.next(u"state"_s).value("leftWrong"_L1).toInt(), 1);

        // A refusal comes back as the round words it.
        phone.command(u"pick"_s, 2);
        QCOMPARE(phone.next(u"result"_s).value("text"_L1).toString(), u"Nein."_s);
        // A pick is handed over with step Stop and the chosen row 2.
        QCOMPARE(round.ran.last(), (RemoteCommand{RemoteCommand::Kind::Pick, Keys::Step::Stop, 2}));

        // A change at the console reaches every phone.
        round.setOpenPoints(75);
        // The open points arrive as the text "75", pushed without any command from the phone.
        QCOMPARE(phone.next(u"state"_s).value("open"_L1).toString(), u"75"_s);
    }

    void aPhoneComesBackWithoutAskingAgain()
    {
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(server.start(QHostAddress::LocalHost));
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);
        QByteArray id;
        QByteArray secret;
        {
            // Leaving this scope destroys the phone and drops its connection.
            TestPhone phone(server.pageUrl());
            QVERIFY(phone.open() && phone.pair());
            QTRY_COMPARE(asked.size(), 1);
            server.admit(asked.first().at(0).toInt());
            QVERIFY(!phone.next(u"welcome"_s).isEmpty());
            id = phone.id;
            secret = phone.secret;
        }
        // The connection is gone, but the phone stays among those let in.
        QTRY_VERIFY(!server.isConnected(id));
        QCOMPARE(server.phones().size(), 1); // still let in

        TestPhone again(server.pageUrl());
        QVERIFY(again.open());
        // Only the id and the secret are sent; the host is not asked again, as the signal count
        // shows.
        again.resume(id, secret);
        QVERIFY(!again.next(u"welcome"_s).isEmpty());
        QCOMPARE(asked.size(), 1);
        again.command(u"wrongLeft"_s);
        QVERIFY(!again.next(u"result"_s).isEmpty());
        QCOMPARE(round.ran.size(), 1);

        // "Trennen": sent away and forgotten, also for the next try.
        server.disconnectPhone(id);
        // Disconnecting sends "away" with the reason "disconnected", closes the connection and
        // removes the phone from the list.
        QCOMPARE(again.next(u"away"_s).value("why"_L1).toString(), u"disconnected"_s);
        QVERIFY(again.waitClosed());
        QVERIFY(server.phones().isEmpty());
        TestPhone third(server.pageUrl());
        QVERIFY(third.open());
        third.resume(id, secret);
        // The same id and secret are now "unknown".
        QCOMPARE(third.next(u"away"_s).value("why"_L1).toString(), u"unknown"_s);
    }

    void theHostDecides()
    {
        FakeRound round;
        RemoteServer::Limits limits;
        // 1500 ms lets an unanswered request run out within the test.
        limits.pairingMs = 1500;
        RemoteServer server(round, limits);
        QVERIFY(server.start(QHostAddress::LocalHost));
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);
        QSignalSpy ended(&server, &RemoteServer::pairingEnded);

        TestPhone refused(server.pageUrl());
        QVERIFY(refused.open() && refused.pair());
        QTRY_COMPARE(asked.size(), 1);
        server.refuse(asked.last().at(0).toInt());
        const QJsonObject away = refused.next(u"away"_s);
        QCOMPARE(away.value("why"_L1).toString(), u"host"_s);
        // Even a phone never let in gets its "away" tagged, since the key was already shared at
        // pairing.
        QVERIFY(away.value("tagged"_L1).toBool());
        QCOMPARE(ended.size(), 1);

        TestPhone forgotten(server.pageUrl());
        QVERIFY(forgotten.open() && forgotten.pair());
        QTRY_COMPARE(asked.size(), 2);
        // The request times out after pairingMs; next waits up to 15 s so a slow run does not fail
        // early.
        QCOMPARE(forgotten.next(u"away"_s, 15000).value("why"_L1).toString(), u"timeout"_s);
        QTRY_COMPARE(ended.size(), 2);
        QVERIFY(server.waitingRequests().isEmpty());

        TestPhone leaves(server.pageUrl());
        QVERIFY(leaves.open() && leaves.pair());
        QTRY_COMPARE(asked.size(), 3);
        // A phone that drops its connection while waiting ends the question at the console as
        // well.
        leaves.socket().abort();
        QTRY_COMPARE(ended.size(), 3); // the question at the console goes
        QVERIFY(server.phones().isEmpty());
    }

    void aNewCodeSendsEveryPhoneAway()
    {
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(server.start(QHostAddress::LocalHost));
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);
        TestPhone phone(server.pageUrl());
        QVERIFY(phone.open() && phone.pair());
        QTRY_COMPARE(asked.size(), 1);
        server.admit(asked.first().at(0).toInt());
        QVERIFY(!phone.next(u"welcome"_s).isEmpty());

        const QUrl before = server.pageUrl();
        // A new key changes the page address but keeps the port.
        server.newKey();
        QVERIFY(server.pageUrl() != before);
        QCOMPARE(server.pageUrl().port(), before.port());
        QCOMPARE(phone.next(u"away"_s).value("why"_L1).toString(), u"newKey"_s);
        QVERIFY(server.phones().isEmpty());
        // The old code no longer pairs.
        TestPhone old(before);
        QVERIFY(old.open());
        old.pair();
        // Pairing with the old address's key gets "away" with "key", and the host is not asked.
        QCOMPARE(old.next(u"away"_s).value("why"_L1).toString(), u"key"_s);
        QCOMPARE(asked.size(), 1);

        // Ending the remote tells the phones, and nothing listens.
        TestPhone current(server.pageUrl());
        QVERIFY(current.open() && current.pair());
        QTRY_COMPARE(asked.size(), 2);
        server.admit(asked.last().at(0).toInt());
        QVERIFY(!current.next(u"welcome"_s).isEmpty());
        // Stopping tells an admitted phone "off", tagged, and then closes its connection.
        server.stop();
        const QJsonObject off = current.next(u"away"_s);
        QCOMPARE(off.value("why"_L1).toString(), u"off"_s);
        QVERIFY(off.value("tagged"_L1).toBool());
        QVERIFY(current.waitClosed());
    }

    // A script holds and refills connections, from one address or many;
    // the phone let in reconnects all the same, and the script's
    // connections stay within their bounds.
    void aPhoneLetInAlwaysGetsBackIn_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::newRow("one address") << 1;
        QTest::newRow("many addresses") << 24;
    }
    void aPhoneLetInAlwaysGetsBackIn()
    {
        QFETCH(int, addresses);
        FakeRound round;
        RemoteServer::Limits limits;
        // Default limits; the test reads them back for the bounds it checks.
        RemoteServer server(round, limits);
        QVERIFY(server.start(QHostAddress::LocalHost));
        auto phone = letIn(server, server.pageUrl());
        QVERIFY(phone);
        const QByteArray id = phone->id;
        const QByteArray secret = phone->secret;

        QList<QHostAddress> sources;
        for (int i = 0; i < addresses; ++i)
            sources.append(QHostAddress(u"127.0.1.%1"_s.arg(i + 1)));
        // Each source opens four connections more than maxPendingPerAddress allows.
        ConnectionFlood flood(server.port(), sources, limits.maxPendingPerAddress + 4);
        QTRY_VERIFY(flood.opened() > limits.maxPending);
        // Pending connections settle at whichever cap is lower, the overall one or the per-address
        // one times the number of sources.
        QTRY_COMPARE(server.pendingCount(),
                     std::min(limits.maxPending, addresses * limits.maxPendingPerAddress));

        // Destroying the phone breaks its connection while the flood still holds its slots.
        phone.reset(); // the phone's connection breaks
        // Three reconnections in turn each get a tagged welcome, and the pending count never
        // exceeds the overall cap.
        for (int attempt = 0; attempt < 3; ++attempt) {
            TestPhone back(server.pageUrl());
            QVERIFY(back.open());
            back.resume(id, secret);
            QVERIFY(back.next(u"welcome"_s).value("tagged"_L1).toBool());
            QVERIFY(server.isConnected(id));
            QVERIFY(server.pendingCount() <= limits.maxPending);
        }
    }

    // The phone's id and secret, read off it, used from another address:
    // the host is asked again, with the phone's code.
    void aPhoneFromAnotherAddressIsAskedAbout_data()
    {
        QTest::addColumn<bool>("admit");
        QTest::newRow("refused") << false;
        QTest::newRow("let in") << true;
    }
    void aPhoneFromAnotherAddressIsAskedAbout()
    {
        QFETCH(bool, admit);
        FakeRound round;
        RemoteServer server(round);
        QVERIFY(server.start(QHostAddress::LocalHost));
        auto phone = letIn(server, server.pageUrl());
        QVERIFY(phone);
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);

        // Connections through the relay reach the server from 127.0.0.2.
        LoopbackRelay elsewhere(server.port(), QHostAddress(u"127.0.0.2"_s));
        // The origin is the real page's, without path or fragment, so only the source address
        // differs.
        const QString origin =
            server.pageUrl().adjusted(QUrl::RemovePath | QUrl::RemoveFragment).toString();
        TestPhone thief(through(elsewhere, server.pageUrl()), origin);
        QVERIFY(thief.open());
        thief.resume(phone->id, phone->secret);
        // A resume from another address raises a request carrying the phone's own code, with
        // returningNumber 1.
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(1).toString(), phone->code);
        QCOMPARE(server.waitingRequests().value(0).returningNumber, 1);
        QVERIFY(thief.next(u"ask"_s).value("tagged"_L1).toBool());
        thief.command(u"wrongLeft"_s);
        // A command sent before the host decides ends the connection, and nothing reaches the
        // round.
        QVERIFY(thief.waitClosed()); // nothing before the host decides
        QVERIFY(round.ran.isEmpty());

        TestPhone again(through(elsewhere, server.pageUrl()), origin);
        QVERIFY(again.open());
        again.resume(phone->id, phone->secret);
        QTRY_COMPARE(asked.size(), 2);
        const int request = asked.last().at(0).toInt();
        if (admit) {
            // Once admitted, the phone keeps its name and its recorded address becomes 127.0.0.2.
            server.admit(request);
            QCOMPARE(again.next(u"welcome"_s).value("name"_L1).toString(), u"Telefon 1"_s);
            QCOMPARE(server.phones().size(), 1);
            QCOMPARE(server.phones().first().address, QHostAddress(u"127.0.0.2"_s));
        } else {
            server.refuse(request);
            QCOMPARE(again.next(u"away"_s).value("why"_L1).toString(), u"host"_s);
            // The phone itself, from where it was let in, is not asked.
            TestPhone home(server.pageUrl());
            QVERIFY(home.open());
            home.resume(phone->id, phone->secret);
            QVERIFY(!home.next(u"welcome"_s).isEmpty());
            QCOMPARE(asked.size(), 2);
        }
    }

    // After a crash: the same address, port, key and phones from the file,
    // which only the user can read and which goes when the remote ends.
    void theRemoteIsKeptForACrash()
    {
        QTemporaryDir folder;
        const QString file = RemoteKeep::filePath(folder.path());
        FakeRound round;
        QByteArray id;
        QByteArray secret;
        QUrl page;
        {
            RemoteServer server(round);
            // The keep file is set before start, which writes it.
            server.setKeepFile(file);
            QVERIFY(server.start(QHostAddress::LocalHost));
            auto phone = letIn(server, server.pageUrl());
            QVERIFY(phone);
            id = phone->id;
            secret = phone->secret;
            page = server.pageUrl();
            // The user bits are masked out, as on Unix they mirror the owner's for the file's own
            // user; what remains must be exactly owner read and write.
            QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        } // the program ends without ending the remote
        QVERIFY(QFileInfo::exists(file));
        // read gives an empty result for a file it cannot use; here it must hold the one phone.
        const auto kept = RemoteKeep::read(file);
        QVERIFY(kept);
        QCOMPARE(kept->phones.size(), 1);

        RemoteServer server(round);
        server.setKeepFile(file);
        {
            // Another program took the port meanwhile: no start as it was.
            QTcpServer squatter;
            // Another listener on the kept port makes the start from the kept state fail, rather
            // than move to another port.
            QVERIFY(squatter.listen(QHostAddress::LocalHost, page.port()));
            QVERIFY(!server.start(*kept));
        }
        // Once that listener is gone, the same kept state starts on the same address, port and
        // key.
        QVERIFY(server.start(*kept));
        QCOMPARE(server.pageUrl(), page);
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);
        TestPhone back(page);
        QVERIFY(back.open());
        back.resume(id, secret);
        QVERIFY(back.next(u"welcome"_s).value("tagged"_L1).toBool());
        QCOMPARE(asked.size(), 0);

        server.stop();
        // A proper stop removes the keep file.
        QVERIFY(!QFileInfo::exists(file));
    }

    void idlePhonesAreClosedAndPhonesThatAnswerAreKept()
    {
        FakeRound round;
        RemoteServer::Limits limits;
        // Short timings so each timeout falls within the test.
        limits.beatMs = 200;
        limits.idleMs = 1200;
        limits.greetingMs = 1000;
        RemoteServer server(round, limits);
        QVERIFY(server.start(QHostAddress::LocalHost));
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);

        // Says nothing after the greeting.
        TestPhone silent(server.pageUrl());
        QVERIFY(silent.open());
        // Opening without pairing is closed after greetingMs.
        QVERIFY(silent.waitClosed(10000));

        // Let in, and answering the program's pings (as browsers do).
        TestPhone phone(server.pageUrl());
        QVERIFY(phone.open() && phone.pair());
        QTRY_COMPARE(asked.size(), 1);
        server.admit(asked.first().at(0).toInt());
        QVERIFY(!phone.next(u"welcome"_s).isEmpty());
        // 2500 ms is more than twice idleMs, yet a phone that answers the pings stays open and
        // still receives beats.
        QTest::qWait(2500);
        QVERIFY(phone.isOpen());
        QVERIFY(!phone.next(u"beat"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRemoteServer)
#include "tst_remoteserver.moc"
