// The phone page in a real browser (Debian's chromium, headless, at a phone's
// viewport) against the real console: read the QR code off the window, be let
// in, play, see the console's changes, and come back after a dropped
// connection without a tap fired late.
#include "Chromium.h"
#include "QrReader.h"
#include "RemoteConsole.h"
#include "board/BoardRenderer.h"
#include "board/ui/beamerControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpSocket>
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
} // namespace

class tst_RemoteBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<Chromium> mbrowser;

    // A page paired with the console from the address in the window's QR code.
    std::unique_ptr<ChromiumPage> pairedPage(RemoteConsole &c, QSize viewport = {390, 844})
    {
        const QStringList codes = readQrCodes(c.remote->grab().toImage());
        if (codes.size() != 1) {
            qWarning() << "QR codes read:" << codes;
            return nullptr;
        }
        auto page = mbrowser->newPage(viewport);
        page->navigate(codes.first());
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
        c.question(u"&Zulassen"_s);
        if (!page->waitFor(u"document.body.dataset.connection === 'connected'"_s))
            return nullptr;
        return page;
    }

private slots:
    void initTestCase()
    {
        mbrowser = std::make_unique<Chromium>();
        QVERIFY2(mbrowser->error().isEmpty(), qPrintable(mbrowser->error()));
    }

    void cleanupTestCase() { mbrowser.reset(); }

    void cleanup()
    {
        if (QTest::currentTestFailed() && mbrowser)
            qWarning() << "page log:" << mbrowser->log;
    }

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

        // The console refuses; the phone says so in a short German line.
        QVERIFY(page->tap(u"#questions button[data-row='1']"_s));
        QVERIFY(page->waitFor(u"document.getElementById('notice').textContent.startsWith("
                              u"'Die offenen Punkte wurden noch nicht verteilt.')"_s));
        QCOMPARE(c.p->questionIndex(), 0);

        QVERIFY(page->tap(u"[data-do='awardLeft']"_s));
        QVERIFY(page->waitFor(u"document.getElementById('left').textContent === '90'"_s));
        QCOMPARE(c.p->leftPoints(), 90);
        QVERIFY(mbrowser->log.filter(u"exception"_s).isEmpty());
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
        c.p->pickQuestion(1);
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

        // The server drops the page's connection, and is full when the page
        // tries again, so it stays away for a while (the page's finished
        // requests have gone first, so the server holds only the WebSocket).
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 1, 20000);
        for (QWebSocket *socket : server.findChildren<QWebSocket *>())
            socket->abort();
        std::vector<std::unique_ptr<QTcpSocket>> fill;
        while (server.connectionCount() < 8) {
            fill.push_back(std::make_unique<QTcpSocket>());
            fill.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(fill.back()->waitForConnected(10000));
            QTRY_VERIFY(server.connectionCount() >= int(fill.size()));
        }
        QVERIFY(page->waitFor(u"document.getElementById('status').textContent === "
                              u"'Verbindung getrennt – verbinde neu …'"_s));
        QCOMPARE(page->evaluate(u"[...document.querySelectorAll('#show button')]"
                                u".every(b => b.disabled)"_s)
                     .toBool(),
                 true);
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s)); // on a disabled button

        // Room again: the page comes back by itself, without a new question
        // at the console, and the tap made in the dark never arrives.
        fill.clear();
        QVERIFY(page->waitFor(u"document.body.dataset.connection === 'connected'"_s, 60000));
        QCOMPARE(asked.size(), 0);
        QVERIFY(page->waitFor(
            u"document.getElementById('status').textContent.startsWith('Verbunden')"_s));
        QCOMPARE(c.p->leftWrong(), 0);
        QVERIFY(page->tap(u"[data-do='wrongLeft']"_s));
        QTRY_COMPARE(c.p->leftWrong(), 1);
        QVERIFY(page->waitFor(u"document.querySelectorAll('#leftCrosses i.lit').length === 1"_s));
    }
};

QTEST_MAIN(tst_RemoteBrowser)
#include "tst_remotebrowser.moc"
