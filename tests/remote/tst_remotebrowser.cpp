// The phone page in a real browser (Debian's chromium, headless, at a phone's
// viewport) against the real console: read the QR code off the window, be let
// in, play, see the console's changes, and come back after a dropped
// connection without a tap fired late.
#include "BrowserTestCase.h"
#include "ConnectionFlood.h"
#include "LoopbackRelay.h"
#include "QrReader.h"
#include "RemoteConsole.h"
#include "board/BoardRenderer.h"
#include "board/ui/beamerControl.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace Qt::Literals::StringLiterals;

namespace {
// Whether the board window shows exactly what the renderer paints for the
// board's state now.
bool boardShowsItsState(RemoteConsole &c)
{
    QWidget *canvas = c.w->beamerWindow()->beamerControl1->beamerCanvas;
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shown.size(), QImage::Format_RGB32);
    QPainter painter(&expected);
    BoardRenderer().paint(painter, c.holder(), expected.width(), expected.height());
    painter.end();
    return shown == expected;
}

// With REGIEMONITOR_SHOTS set, the page as the phone shows it, for a person to look at.
void keepShot(ChromiumPage &page, const QString &name)
{
    const QString folder = qEnvironmentVariable("REGIEMONITOR_SHOTS");
    if (!folder.isEmpty())
        page.screenshot().save(folder + u"/"_s + name + u".png"_s);
}

const QString restartedText =
    u"Die Fernbedienung wurde neu gestartet – scanne den neuen Code am Pult."_s;
} // namespace

class tst_RemoteBrowser : public BrowserTestCase
{
    Q_OBJECT

    // A page paired with the console from the address in the window's QR
    // code; through `relay` when given.
    std::unique_ptr<ChromiumPage> pairedPage(RemoteConsole &c, QSize viewport = {390, 844},
                                             const LoopbackRelay *relay = nullptr)
    {
        const QStringList codes = readQrCodes(c.remote->grab().toImage());
        if (codes.size() != 1) {
            qWarning() << "QR codes read:" << codes;
            return nullptr;
        }
        auto page = browser().newPage(viewport);
        QUrl url(codes.first());
        if (relay)
            url.setPort(relay->port());
        page->navigate(url.toString(QUrl::FullyEncoded));
        if (!page->waitFor(u"/^\\d{4}$/.test(document.getElementById('code').textContent)"_s)) {
            qWarning() << "the page shows:"
                       << page->evaluate(
                                  u"document.getElementById('status').textContent + ' | ' + "
                                  u"location.href + ' | ' + document.body.dataset.connection"_s)
                              .toString();
            return nullptr;
        }
        // The same code on both screens; the host lets the phone in.
        QMessageBox *box = c.question();
        const QString code =
            page->evaluate(u"document.getElementById('code').textContent"_s).toString();
        if (!box || !box->informativeText().contains(code))
            return nullptr;
        c.question(RemoteConsole::admitButton);
        if (!page->waitFor(u"document.body.dataset.connection === 'connected'"_s))
            return nullptr;
        return page;
    }

private slots:
    void aRoundPlayedFromThePhone()
    {
        RemoteConsole c;
        c.p->answerShowTimer.setInterval(600000); // the pause is ended by hand
        auto page = pairedPage(c);
        QVERIFY(page);
        // The key has left the address bar.
        QCOMPARE(page->evaluate(u"location.href"_s).toString(),
                 c.page().adjusted(QUrl::RemoveFragment).toString());
        QVERIFY(page->waitFor(u"document.querySelectorAll('#questions button').length === 3"_s));

        QVERIFY(page->tap(u"#questions button[data-row='0']"_s));
        QTRY_COMPARE(c.p->questionIndex(), 0);
        QCOMPARE(c.holder().state(), BeamerControlHolder::MultiplierScreen);
        c.p->answerShowTimer_Action();
        QVERIFY(page->waitFor(u"document.getElementById('question').textContent === 'Erste'"_s));
        QCOMPARE(page->evaluate(u"document.getElementById('multiplier').textContent"_s).toString(),
                 u"3-fache Punkte"_s);
        QVERIFY(page->waitFor(u"document.querySelector('#answers .answer[data-row=\"2\"] .shown')"
                              u".textContent === 'verdeckt'"_s));
        QTRY_VERIFY(boardShowsItsState(c));
        const QImage covered = c.w->beamerWindow()->beamerControl1->beamerCanvas->grab().toImage();

        QVERIFY(page->tap(u"#answers .answer[data-row='0']"_s));
        QTRY_VERIFY(c.p->answersListbox->rows()->cellCheck(0));
        // The board shows the answer, and the round file keeps it.
        QTRY_VERIFY(boardShowsItsState(c));
        QVERIFY(c.w->beamerWindow()->beamerControl1->beamerCanvas->grab().toImage() != covered);
        const QJsonObject round = QJsonDocument::fromJson(c.roundBytes()).object();
        QCOMPARE(round.value("openPoints"_L1).toInteger(), 90);
        QCOMPARE(round.value("visibleAnswers"_L1).toArray(), QJsonArray{0});
        QVERIFY(page->waitFor(u"document.querySelector('#answers .answer[data-row=\"0\"]')"
                              u".classList.contains('visible')"_s));
        QCOMPARE(page->evaluate(u"document.getElementById('open').textContent"_s).toString(),
                 u"90"_s);

        // A change at the console shows on the phone.
        c.p->leftWrongButton->click();
        QVERIFY(page->waitFor(u"document.querySelectorAll('#leftCrosses i.lit').length === 1"_s));

        // The console refuses; the phone says so in a short German line
        // that moves none of the buttons.
        const QString places =
            u"JSON.stringify([...document.querySelectorAll('#show button')].map(b => "
            u"Math.round(b.getBoundingClientRect().top + window.scrollY)))"_s;
        const QString before = page->evaluate(places).toString();
        QVERIFY(page->tap(u"#questions button[data-row='1']"_s));
        QVERIFY(page->waitFor(u"!document.getElementById('notice').hidden"_s));
        QCOMPARE(page->evaluate(u"document.getElementById('notice').textContent"_s).toString(),
                 u"Die offenen Punkte wurden noch nicht verteilt. Tippe zuerst „Punkte links“ "
                 u"oder „Punkte rechts“."_s);
        QCOMPARE(page->evaluate(places).toString(), before);
        QCOMPARE(c.p->questionIndex(), 0);
        keepShot(*page, u"refusal"_s);

        // The next tap that works takes the line away.
        QVERIFY(page->tap(u"[data-do='awardLeft']"_s));
        QVERIFY(page->waitFor(u"document.getElementById('left').textContent === '90'"_s));
        QVERIFY(page->waitFor(u"document.getElementById('notice').hidden"_s, 3000));
        QCOMPARE(c.p->leftPoints(), 90);
        QVERIFY(browser().log.filter(u"exception"_s).isEmpty());
    }

    // Taps one right after the other, each as soon as the console shows the
    // one before: every one lands, none is taken for a stuck connection.
    void quickTapsAllLand()
    {
        RemoteConsole c;
        c.p->answerShowTimer.setInterval(600000);
        auto page = pairedPage(c);
        QVERIFY(page);
        QVERIFY(page->waitFor(u"document.querySelectorAll('#questions button').length === 3"_s));
        QVERIFY(page->tap(u"#questions button[data-row='0']"_s));
        QTRY_COMPARE(c.p->questionIndex(), 0);
        c.p->answerShowTimer_Action();
        QVERIFY(page->waitFor(u"document.getElementById('question').textContent === 'Erste'"_s));
        for (int round = 0; round < 4; ++round) {
            const bool uncover = round % 2 == 0;
            for (int row = 0; row < 3; ++row) {
                QVERIFY(page->tap(u"#answers .answer[data-row='%1']"_s.arg(row)));
                QTRY_COMPARE(c.p->answersListbox->rows()->cellCheck(row), uncover);
            }
        }
        QVERIFY(!page->evaluate(u"document.getElementById('notice').textContent"_s)
                     .toString()
                     .contains(u"hängt"_s));
    }

    void thePageFitsAPhone_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("430") << 430;
    }
    void thePageFitsAPhone()
    {
        QFETCH(int, width);
        RemoteConsole c;
        c.p->round().runPick(1);
        auto page = pairedPage(c, {width, 800});
        QVERIFY(page);
        QVERIFY(page->waitFor(u"document.getElementById('question').textContent === 'Zweite'"_s));
        // Nothing wider than the phone, and every target large enough for a thumb.
        QCOMPARE(page->evaluate(u"document.documentElement.scrollWidth"_s).toInt(), width);
        QCOMPARE(
            page->evaluate(u"[...document.querySelectorAll('button')].filter(b => "
                           u"b.offsetParent && b.getBoundingClientRect().height < 48).length"_s)
                .toInt(),
            0);
        QStringList captions;
        for (const QJsonValue &v :
             page->evaluate(u"[...document.querySelectorAll('#show button:not(#questions button)')]"
                            u".map(b => (b.querySelector('.label') || b).textContent)"_s)
                 .toArray())
            captions << v.toString();
        QCOMPARE(captions,
                 (QStringList{u"Antwort 1"_s, u"Antwort 2"_s, u"Antwort 3"_s, u"Antwort 4"_s,
                              u"Antwort 5"_s, u"Falsch links"_s, u"Falsch rechts"_s,
                              u"Punkte links"_s, u"Punkte rechts"_s, u"Nächste Frage"_s,
                              u"Zurückziehen"_s, u"Intro"_s, u"Ton aus"_s}));
        // All answers with their numbers, the covered ones marked.
        QCOMPARE(page->evaluate(u"[...document.querySelectorAll('#answers .answer')].map(b => "
                                u"b.querySelector('.caption').textContent + '|' + "
                                u"b.querySelector('.amount').textContent + '|' + "
                                u"b.querySelector('.shown').textContent).join(';')"_s)
                     .toString(),
                 u"Zweite 40|40|verdeckt;Zweite 30|30|verdeckt;Zweite 20|20|verdeckt;"
                 u"Zweite 10|10|verdeckt;–||"_s);
        QCOMPARE(page->evaluate(u"document.querySelector('#questions button[data-row=\"1\"] .mark')"
                                u".textContent"_s)
                     .toString(),
                 u"auf dem Beamer"_s);
    }

    void theConnectionComesBackAndNoTapFiresLate()
    {
        RemoteConsole c;
        auto page = pairedPage(c);
        QVERIFY(page);
        RemoteServer &server = c.remote->server();
        QSignalSpy asked(&server, &RemoteServer::pairingRequested);
        const quint16 port = server.port();

        // The server drops the page's connection and takes no new one for a
        // while, so the page stays away.
        Q_UNUSED(port);
        QTcpServer *listening = server.findChild<QTcpServer *>();
        QVERIFY(listening);
        listening->pauseAccepting();
        for (QWebSocket *socket : server.findChildren<QWebSocket *>())
            socket->abort();
        QVERIFY(page->waitFor(u"document.getElementById('status').textContent === "
                              u"'Verbindung getrennt – verbinde neu …'"_s));
        QCOMPARE(page->evaluate(u"[...document.querySelectorAll('#show button')]"
                                u".every(b => b.disabled)"_s)
                     .toBool(),
                 true);
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s)); // on a disabled button

        // Room again: the page comes back by itself, without a new question
        // at the console, and the tap made in the dark never arrives.
        listening->resumeAccepting();
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s, 60000));
        QCOMPARE(asked.size(), 0);
        QVERIFY(page->waitFor(
            u"document.getElementById('status').textContent.startsWith('Verbunden')"_s));
        QCOMPARE(c.p->leftWrong(), 0);
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
        QTRY_COMPARE(c.p->leftWrong(), 1);
        QVERIFY(page->waitFor(u"document.querySelectorAll('#leftCrosses i.lit').length === 1"_s));
    }

    // Someone in the middle slips messages to the phone that do not carry
    // the tag of its connection: the page acts on none of them.
    void untaggedMessagesAreIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"state without a tag", "state with a wrong tag", "state played again",
              "away without a tag", "away with a wrong tag", "refusal without a tag"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void untaggedMessagesAreIgnored()
    {
        QFETCH(QString, kind);
        RemoteConsole c;
        LoopbackRelay middle(c.page().port());
        auto page = pairedPage(c, {390, 844}, &middle);
        QVERIFY(page);
        c.p->leftWrongButton->click();
        QVERIFY(page->waitFor(u"document.querySelectorAll('#leftCrosses i.lit').length === 1"_s));
        const QString stateOfThePage = u"JSON.stringify([document.body.dataset.connection, "
                                       u"document.getElementById('left').textContent, "
                                       u"document.querySelectorAll('#leftCrosses i.lit').length, "
                                       u"document.getElementById('notice').hidden, "
                                       u"localStorage.getItem('regiemonitor.key'), "
                                       u"localStorage.getItem('regiemonitor.phone')])"_s;
        const QString before = page->evaluate(stateOfThePage).toString();

        QJsonObject forged{{"t"_L1, u"state"_s},
                           {"m"_L1, 1000000},
                           {"board"_L1, 0},
                           {"question"_L1, -1},
                           {"caption"_L1, u""_s},
                           {"multiplier"_L1, u"1"_s},
                           {"answers"_L1, QJsonArray()},
                           {"open"_L1, u"0"_s},
                           {"left"_L1, u"999"_s},
                           {"right"_L1, u"0"_s},
                           {"leftWrong"_L1, 3},
                           {"rightWrong"_L1, 3},
                           {"questions"_L1, QJsonArray()},
                           {"intro"_L1, false},
                           {"boardOpen"_L1, true}};
        const auto json = [](const QJsonObject &o) {
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        const auto wrongTag = [&](const QJsonObject &o) {
            return json({{"b"_L1, QString::fromUtf8(json(o))},
                         {"tag"_L1, QString::fromLatin1(RemoteCrypto::toBase64Url(
                                        RemoteCrypto::randomBytes(32)))}});
        };
        const QJsonObject away{{"t"_L1, u"away"_s}, {"why"_L1, u"newKey"_s}, {"m"_L1, 1000000}};
        QByteArray injected;
        if (kind == u"state without a tag"_s) {
            injected = json(forged);
        } else if (kind == u"state with a wrong tag"_s) {
            injected = wrongTag(forged);
        } else if (kind == u"state played again"_s) {
            // A genuine state from before the cross, tag and all.
            for (const QByteArray &message : std::as_const(middle.fromProgram)) {
                if (message.contains("state") && message.contains("\\\"leftWrong\\\":0"))
                    injected = message;
            }
        } else if (kind == u"away without a tag"_s) {
            injected = json(away);
        } else if (kind == u"away with a wrong tag"_s) {
            injected = wrongTag(away);
        } else {
            injected =
                json({{"t"_L1, u"result"_s}, {"m"_L1, 1000000}, {"text"_L1, u"Gefälscht"_s}});
        }
        QVERIFY(!injected.isEmpty());
        QVERIFY(middle.inject(injected));
        QTest::qWait(500);
        QCOMPARE(page->evaluate(stateOfThePage).toString(), before);

        // The page goes on with the program's own messages.
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
        QVERIFY(page->waitFor(u"document.querySelectorAll('#leftCrosses i.lit').length === 2"_s));
        QCOMPARE(c.p->leftWrong(), 2);
    }

    // A tap that reaches the program late is refused, counted from the tap,
    // however many messages came in between.
    void tapsAreAgedFromTheTap()
    {
        RemoteConsole c;
        auto page = pairedPage(c);
        QVERIFY(page);
        // The network holds back the page's next message for a while.
        QVERIFY(page->evaluate(u"(() => { const send = WebSocket.prototype.send;"
                               u" WebSocket.prototype.send = function (data) {"
                               u"  const delay = window.holdMs || 0; window.holdMs = 0;"
                               u"  if (!delay) return send.call(this, data);"
                               u"  setTimeout(() => send.call(this, data), delay); };"
                               u" return true; })()"_s)
                    .toBool());
        int crosses = 0;
        for (const int holdMs : {3000, 4500, 6000}) {
            page->evaluate(
                u"window.holdMs = %1; document.getElementById('notice').hidden = true;"_s.arg(
                    holdMs));
            QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
            if (holdMs <= 3000) {
                ++crosses;
                QTRY_COMPARE_WITH_TIMEOUT(c.p->leftWrong(), crosses, 15000);
            } else {
                QVERIFY(page->waitFor(u"document.getElementById('notice').textContent === "
                                      u"'Kam zu spät an und wurde nicht ausgeführt. Bitte noch "
                                      u"einmal tippen.' && !document.getElementById('notice')"
                                      u".hidden"_s,
                                      15000));
                QCOMPARE(c.p->leftWrong(), crosses);
            }
            QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s));
        }
    }

    // A new code scanned into the tab already on the page: taken at once,
    // without a reload.
    void aNewCodeIsTakenWithoutAReload()
    {
        RemoteConsole c;
        auto page = pairedPage(c);
        QVERIFY(page);
        page->evaluate(u"window.samePage = true"_s);
        c.remote->newCodeButton->click();
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'ended'"_s));
        page->navigate(c.page().toString(QUrl::FullyEncoded));
        QVERIFY(page->waitFor(u"/^\\d{4}$/.test(document.getElementById('code').textContent)"_s));
        QVERIFY(c.question());
        QCOMPARE(page->evaluate(u"window.samePage === true"_s).toBool(), true);
        keepShot(*page, u"waiting"_s);
        // The waiting line in its own colour, not the one of a connection.
        QCOMPARE(page->evaluate(u"getComputedStyle(document.getElementById('status')).color"_s)
                     .toString(),
                 u"rgb(140, 200, 255)"_s);
        c.question(RemoteConsole::admitButton);
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s));
        QVERIFY(page->waitFor(u"document.getElementById('status').textContent === "
                              u"'Verbunden · Telefon 1'"_s));
        QVERIFY(page->evaluate(u"getComputedStyle(document.getElementById('status')).color"_s)
                    .toString() != u"rgb(140, 200, 255)"_s);
    }

    // A guest's script holds and refills connections from many addresses;
    // the host's phone, cut off, comes back all the same.
    void theHostsPhoneGetsBackInDuringAFlood()
    {
        RemoteConsole c;
        auto page = pairedPage(c);
        QVERIFY(page);
        RemoteServer &server = c.remote->server();
        QList<QHostAddress> sources;
        for (int i = 1; i <= 12; ++i)
            sources.append(QHostAddress(u"127.0.2.%1"_s.arg(i)));
        ConnectionFlood flood(server.port(), sources, 12);
        QTRY_VERIFY(server.pendingCount() >= RemoteServer::Limits().maxPending);
        for (QWebSocket *socket : server.findChildren<QWebSocket *>())
            socket->abort();
        QVERIFY(page->waitFor(u"document.body.dataset.connection !== 'connected'"_s, 5000));
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s, 20000));
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
        QTRY_COMPARE(c.p->leftWrong(), 1);
    }

    // The program ends without ending the remote (a crash); started again
    // with "Wiederherstellen", its remote is back on the same address and
    // port, and the same page goes on without a scan. Where the port is
    // taken, the page says after a few seconds to scan the new code.
    void aCrashedShowComesBackWithItsPhone_data()
    {
        QTest::addColumn<bool>("portTaken");
        QTest::newRow("same port") << false;
        QTest::newRow("port taken") << true;
    }
    void aCrashedShowComesBackWithItsPhone()
    {
        QFETCH(bool, portTaken);
        QTemporaryDir dataFolder;
        auto first = std::make_unique<RemoteConsole>(dataFolder.path());
        auto page = pairedPage(*first);
        QVERIFY(page);
        const QUrl before = first->page();
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
        QTRY_COMPARE(first->p->leftWrong(), 1);
        first.reset();
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'lost'"_s));

        // Someone else answers on the old port and hangs up.
        QTcpServer squatter;
        if (portTaken) {
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(before.port())));
            connect(&squatter, &QTcpServer::newConnection, &squatter, [&squatter] {
                while (QTcpSocket *s = squatter.nextPendingConnection())
                    s->abort();
            });
        }
        RemoteConsole again(dataFolder.path(), RemoteConsole::Start::Restore);
        QVERIFY(again.remote);
        QVERIFY(again.remote->isOn());
        QSignalSpy asked(&again.remote->server(), &RemoteServer::pairingRequested);
        if (portTaken) {
            QVERIFY(again.page().port() != before.port());
            QVERIFY(page->waitFor(
                u"document.getElementById('status').textContent === '%1'"_s.arg(restartedText),
                30000));
            keepShot(*page, u"restarted"_s);
            return;
        }
        QCOMPARE(again.page(), before);
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s, 20000));
        QCOMPARE(asked.size(), 0);
        QVERIFY(page->tap(u"[data-do='wrongRight']"_s));
        QTRY_COMPARE(again.p->rightWrong(), 1);
        keepShot(*page, u"back"_s);

        // Ended by the host: the file with the keys goes.
        again.remote->endButton->click();
        QVERIFY(!QFileInfo::exists(RemoteKeep::filePath(dataFolder.path())));
    }
};

QTEST_MAIN(tst_RemoteBrowser)
#include "tst_remotebrowser.moc"
