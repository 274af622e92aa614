// The remote control in the real console: the window with the code, phones
// (written in C++ here, in the browser in tst_remotebrowser) running the
// round's steps exactly as the keys do, and clients that must get nowhere.
#include "LoopbackRelay.h"
#include "ModalAnswerer.h"
#include "QrReader.h"
#include "RawHttp.h"
#include "RemoteConsole.h"
#include "RoundLine.h"
#include "console/ui/MainMenuBar.h"
#include "remote/ui/QrCodeWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// What the board and the round file show, and the cues: what a hostile
// client must leave alone.
struct Snapshot
{
    // Compared pixel for pixel before and after an attack.
    QImage board;
    QByteArray round;
    QStringList cues;
    // The defaulted comparison compares all three fields.
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(RemoteConsole &c)
{
    // Lets pending updates land before the board is grabbed.
    QApplication::processEvents();
    return {c.w->beamerWindow()->grab().toImage(), c.roundBytes(), c.f->sounds.log};
}

// Everything a step may change, and the large crosses.
QString state(RemoteConsole &c)
{
    // The round's line with the count of large crosses appended; the same text before and after a
    // step means the step changed nothing.
    return roundLine(*c.p, c.holder()) +
           QStringLiteral(" cross=%1").arg(c.holder().xMiddleWrongCount());
}

// One step of the script: the key pressed at the console, or the command name and row a phone
// sends; row is -1 for commands that take none.
struct Step
{
    int key;
    QString name;
    int row;
};
} // namespace

class tst_Remote : public QObject
{
    Q_OBJECT

private slots:
    void theWindowShowsTheCodeAndThePhones()
    {
        RemoteConsole c;
        RemoteWindow &r = *c.remote;
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        QCOMPARE(r.windowTitle(), u"Fernbedienung"_s);
        // The code in the window's pixels is the page's address with its key.
        const QStringList codes = readQrCodes(r.grab().toImage());
        QCOMPARE(codes, QStringList{c.page().toString(QUrl::FullyEncoded)});
        QCOMPARE(r.addressLabel->text(), c.page().toString(QUrl::FullyEncoded));
        QVERIFY(r.qrCode->width() >= QrCodeWidget::minimumPixels);
        // By default the remote listens on this computer alone.
        QCOMPARE(r.networkBox->currentText(), u"127.0.0.1 – nur dieser Rechner"_s);
        // Never on the board or its preview.
        QVERIFY(readQrCodes(c.w->beamerWindow()->grab().toImage()).isEmpty());
        QVERIFY(readQrCodes(c.w->grab().toImage()).isEmpty());

        // The status counts admitted phones and uses the singular and plural.
        QCOMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: an, kein Telefon"_s);
        QVERIFY(c.w->remoteStatusLabel->isVisible());
        auto phone = c.admittedPhone();
        QVERIFY(phone);
        QCOMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: 1 Telefon"_s);
        auto second = c.admittedPhone();
        QVERIFY(second);
        QCOMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: 2 Telefone"_s);
        // The phones follow the round, not the board: the board's views are
        // the board window and the panel's copy only.
        QCOMPARE(c.holder().beamerControls.size(), 2);

        // Closing the window keeps the remote; the menu brings it back.
        r.close();
        // Closing the window does not stop the server.
        QVERIFY(c.remote->server().isListening());
        MainMenuBar::shared()->FileRemote->trigger();
        QVERIFY(r.isVisible());
        QCOMPARE(MainMenuBar::shared()->FileRemote->shortcut(), QKeySequence(u"Ctrl+R"_s));

        // "Trennen" for the first phone.
        auto *cut = r.findChild<QPushButton *>(u"disconnect1"_s);
        QVERIFY(cut);
        cut->click();
        // The cut phone is told why it was sent away.
        QCOMPARE(phone->next(u"away"_s).value("why"_L1).toString(), u"disconnected"_s);
        QCOMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: 1 Telefon"_s);

        // "Neuer Code": another key, every phone out.
        const QUrl before = c.page();
        // A new key changes the page's address and the code shown, and every phone still connected
        // is sent away with "newKey".
        r.newCodeButton->click();
        QVERIFY(c.page() != before);
        QCOMPARE(readQrCodes(r.grab().toImage()),
                 QStringList{c.page().toString(QUrl::FullyEncoded)});
        QCOMPARE(second->next(u"away"_s).value("why"_L1).toString(), u"newKey"_s);

        // "Fernbedienung beenden": nothing listens, the status goes.
        const quint16 port = c.remote->server().port();
        // Ending the remote hides its window and the status line.
        r.endButton->click();
        QVERIFY(!r.isVisible());
        QVERIFY(!c.w->remoteStatusLabel->isVisible());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Nothing accepts a connection on the old port within three seconds.
        QVERIFY(!socket.waitForConnected(3000));
    }

    void aPhoneIsAskedAboutAtTheConsole()
    {
        RemoteConsole c;
        TestPhone phone(c.page());
        // Pairing is what raises the question at the console.
        QVERIFY(phone.open() && phone.pair());
        QMessageBox *box = c.question();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Ein Telefon möchte die Show steuern."_s);
        // The code the phone shows, so that the host can tell which phone asks.
        QVERIFY(box->informativeText().contains(phone.code));
        // Two buttons, and rejecting is the default, so Enter alone does not let a phone in.
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->defaultButton()->text(), u"&Ablehnen"_s);
        // A phone that asks is counted apart from admitted phones.
        QCOMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: kein Telefon · 1 fragt an"_s);
        // Not modal: the console runs on meanwhile.
        QVERIFY(!QApplication::activeModalWidget());
        // Escape rejects; the phone is told the host refused it.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(phone.next(u"away"_s).value("why"_L1).toString(), u"host"_s);
        QVERIFY(c.remote->server().phones().isEmpty());

        // A phone that leaves before the host decides takes its question along.
        TestPhone leaving(c.page());
        QVERIFY(leaving.open() && leaving.pair());
        // QPointer turns null once the box is deleted, so the wait below ends when the box goes
        // after the phone's connection is aborted.
        QPointer<QMessageBox> open = c.question();
        QVERIFY(open);
        leaving.socket().abort();
        QTRY_VERIFY(!open);
    }

    // While a phone asks, the host types on: letters go into the field,
    // the round's keys keep their meaning, and no key alone lets the phone
    // in; Alt+Z does, from the console.
    void typingGoesOnWhileAPhoneAsks()
    {
        RemoteConsole c;
        // A ten-minute interval keeps this timer from firing during the test.
        c.p->xTimer.setInterval(600000);
        // A line edit on the main panel's page at index 1, focused, to take the host's typing.
        QLineEdit field(c.w->mainPanel->widget(1));
        field.setObjectName(u"hostsField"_s);
        field.show();
        c.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.w));
        field.setFocus();
        QTRY_VERIFY(field.hasFocus());

        TestPhone phone(c.page());
        QVERIFY(phone.open() && phone.pair());
        QMessageBox *box = c.question();
        QVERIFY(box);
        // The question does not take activation: the console stays active and the field keeps
        // focus.
        QTRY_COMPARE(QApplication::activeWindow(), c.w);
        QCOMPARE(QApplication::focusWidget(), &field);
        // Every key as the host types it, to whatever has the keyboard.
        const auto type = [](const QString &text) {
            // Each character is sent to whatever has focus at that moment, as a key click.
            for (const QChar ch : text)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        };
        // The "z" lands in the field rather than answering the question.
        type(u"Hochzeit z"_s);
        QCOMPARE(field.text(), u"Hochzeit z"_s);
        // The round's key for a wrong answer on the left still acts on the round.
        field.clearFocus();
        // With the field's focus gone, Q acts on the round as a wrong answer on the left.
        c.p->setFocus();
        QTRY_VERIFY(!field.hasFocus());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : c.w, Qt::Key_Q);
        QCOMPARE(c.p->leftWrong(), 1);
        // Even keys pressed on the question itself: only Alt+Z lets in.
        for (const Qt::Key key : {Qt::Key_Z, Qt::Key_A, Qt::Key_Space})
            QTest::keyClick(box, key);
        // Neither Z, A nor Space on the box itself admits the phone; half a second passes without
        // a welcome.
        QVERIFY(phone.next(u"welcome"_s, 500).isEmpty());
        QVERIFY(c.remote->server().phones().isEmpty());
        QVERIFY(box->isVisible());

        // Alt+Z at the console admits the phone, its welcome is tagged, and the question goes.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : c.w, Qt::Key_Z,
                        Qt::AltModifier);
        QVERIFY(phone.next(u"welcome"_s).value("tagged"_L1).toBool());
        QCOMPARE(c.remote->server().phones().size(), 1);
        QTRY_VERIFY(!c.w->findChild<QMessageBox *>(u"pairingQuestion"_s));
    }

    // The play tab's status shows whole, with the most it ever says.
    void theStatusFitsItsPlace()
    {
        RemoteConsole c;
        std::vector<std::unique_ptr<TestPhone>> phones;
        for (int i = 0; i < 2; ++i) {
            // Two admitted and three asking: the longest text the status shows.
            phones.push_back(c.admittedPhone());
            QVERIFY(phones.back());
        }
        for (int i = 0; i < 3; ++i) {
            phones.push_back(std::make_unique<TestPhone>(c.page()));
            QVERIFY(phones.back()->open() && phones.back()->pair());
        }
        QTRY_COMPARE(c.w->remoteStatusLabel->text(), u"Fernbedienung: 2 Telefone · 3 fragen an"_s);
        QLabel *status = c.w->remoteStatusLabel;
        QVERIFY(status->isVisible());
        // The text's width in the label's font must fit inside its contents rectangle; the message
        // gives both widths.
        QVERIFY2(status->fontMetrics().horizontalAdvance(status->text()) <=
                     status->contentsRect().width(),
                 qPrintable(u"%1 px for %2 px"_s
                                .arg(status->fontMetrics().horizontalAdvance(status->text()))
                                .arg(status->contentsRect().width())));
    }

    // A phone whose secret was read off it and used from another address:
    // the console asks, naming the phone, and "Ablehnen" keeps it out.
    void aStolenSecretFromElsewhereIsAskedAbout()
    {
        RemoteConsole c;
        auto phone = c.admittedPhone();
        QVERIFY(phone);
        LoopbackRelay elsewhere(c.page().port(), QHostAddress(u"127.0.0.2"_s));
        QUrl page = c.page();
        page.setPort(elsewhere.port());
        // Same origin as the real page, so only the address differs.
        TestPhone thief(page,
                        c.page().adjusted(QUrl::RemovePath | QUrl::RemoveFragment).toString());
        QVERIFY(thief.open());
        // Comes back with the admitted phone's own id and secret.
        thief.resume(phone->id, phone->secret);
        QMessageBox *box = c.question();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Telefon 1 meldet sich aus einem anderen Netz zurück."_s);
        QVERIFY(box->informativeText().contains(phone->code));
        // Answers the question with the reject button.
        c.question(u"&Ablehnen"_s);
        QCOMPARE(thief.next(u"away"_s).value("why"_L1).toString(), u"host"_s);
        // The real phone stays connected, and its commands still reach the round.
        QVERIFY(c.remote->server().isConnected(phone->id));
        phone->command(u"wrongLeft"_s);
        QVERIFY(!phone->next(u"result"_s).isEmpty());
        QCOMPARE(c.p->leftWrong(), 1);
    }

    void aPhoneRunsTheSameStepsAsTheKeys()
    {
        // One script, once with the keys in the console and once from a
        // phone: the same states, cues, round files and refusals.
        const QList<Step> script = {
            {Qt::Key_N, u"next"_s, -1},       {Qt::Key_1, u"answer"_s, 0},
            {Qt::Key_Q, u"wrongLeft"_s, -1},  {Qt::Key_N, u"next"_s, -1},
            {Qt::Key_A, u"awardLeft"_s, -1},  {Qt::Key_2, u"answer"_s, 1},
            {Qt::Key_2, u"answer"_s, 1},      {Qt::Key_3, u"answer"_s, 2},
            {Qt::Key_P, u"wrongRight"_s, -1}, {Qt::Key_L, u"awardRight"_s, -1},
            {Qt::Key_I, u"intro"_s, -1},      {Qt::Key_Z, u"withdraw"_s, -1},
            {Qt::Key_5, u"answer"_s, 4},      {Qt::Key_I, u"intro"_s, -1},
            {Qt::Key_Escape, u"stop"_s, -1}};
        QStringList byKeys;
        QStringList byPhone;
        // Two passes, each in a fresh console: first with the keys, then with a phone, and the two
        // logs are compared.
        for (const bool phoneRuns : {false, true}) {
            RemoteConsole c;
            // The timers' work is done by hand, at the same moments.
            c.p->answerShowTimer.setInterval(600000);
            c.p->xTimer.setInterval(600000);
            c.p->introTimer.setInterval(600000);
            std::unique_ptr<TestPhone> phone;
            if (phoneRuns) {
                phone = c.admittedPhone();
                QVERIFY(phone);
            }
            c.w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(c.w));
            // Each step writes four entries: the state, the cues, the refusal and the round file.
            QStringList &log = phoneRuns ? byPhone : byKeys;
            for (const Step &step : script) {
                QString refusal;
                if (phoneRuns) {
                    phone->command(step.name, step.row);
                    // A step the console refuses returns its reason in the result's text; a step
                    // that runs returns none.
                    refusal = phone->next(u"result"_s).value("text"_L1).toString();
                } else {
                    // A message box at the console is gathered as the refusal.
                    ModalAnswerer answerer;
                    // A message box may have taken activation; the keys must reach the console.
                    if (QApplication::activeWindow() != c.w) {
                        c.w->activateWindow();
                        QVERIFY(QTest::qWaitForWindowActive(c.w));
                    }
                    QWidget *focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : c.w, Qt::Key(step.key));
                    refusal = answerer.texts.join(u'|');
                }
                // Ends the multiplier screen at the same step in both passes, as its timer would.
                if (c.holder().state() == BeamerControlHolder::MultiplierScreen)
                    c.p->answerShowTimer_Action();
                log << state(c) << c.f->sounds.takeLog().join(u',') << refusal
                    << QString::fromUtf8(c.roundBytes());
            }
        }
        // The same number of steps, four entries each.
        QCOMPARE(byPhone.size(), byKeys.size());
        // The handler's refusal reaches the phone, naming the phone's own
        // buttons for what can be done.
        const QString open = u"Die offenen Punkte wurden noch nicht verteilt."_s;
        const QString forThePhone = open + u" Tippe zuerst „Punkte links“ oder „Punkte rechts“."_s;
        for (qsizetype i = 0; i < byKeys.size(); ++i) {
            // Every fourth entry, starting at index 2, is the refusal.
            if (i % 4 == 2 && byKeys.at(i).isEmpty())
                continue; // the phone also says why nothing happened
            // Where the keys gave the open-points message, the phone gets it with its own buttons
            // named; every other entry must match exactly.
            QCOMPARE(byPhone.at(i),
                     i % 4 == 2 && byKeys.at(i).startsWith(open) ? forThePhone : byKeys.at(i));
        }
        // The script reaches the open-points refusal at least once.
        QVERIFY(byPhone.contains(forThePhone));
    }

    void thePhoneIsToldWhyNothingHappened_data()
    {
        // Setup is applied before the command; an empty expected text means the command ran.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("answer without a question")
            << ""
            << "answer" << 0 << "Keine Frage auf dem Beamer.";
        QTest::newRow("answer 5 of three") << "pick"
                                           << "answer" << 4 << "Diese Frage hat keine Antwort 5.";
        QTest::newRow("next right after a pick") << "pick"
                                                 << "next" << -1 << "Erst die Frage zurückziehen.";
        QTest::newRow("intro while a question shows")
            << "pick"
            << "intro" << -1 << "Kein Intro, solange eine Frage auf dem Beamer ist.";
        QTest::newRow("answer during the intro") << "intro"
                                                 << "answer" << 0 << "Nicht während des Intros.";
        QTest::newRow("a question that is not there")
            << ""
            << "pick" << 7 << "Diese Frage gibt es nicht mehr.";
        QTest::newRow("board window closed")
            << "closeBoard"
            << "next" << -1 << "Am Pult ist das Beamer-Fenster zu.";
        QTest::newRow("a dialog open at the console")
            << "dialog"
            << "wrongLeft" << -1
            << "Am Pult ist gerade ein Fenster offen, das zuerst geschlossen werden muss.";
        QTest::newRow("a step that runs") << ""
                                          << "wrongLeft" << -1 << "";
    }
    void thePhoneIsToldWhyNothingHappened()
    {
        QFETCH(QString, setup);
        QFETCH(QString, command);
        QFETCH(int, row);
        QFETCH(QString, text);
        RemoteConsole c;
        // The intro stays up for the "answer during the intro" row.
        c.p->introTimer.setInterval(600000);
        auto phone = c.admittedPhone();
        QVERIFY(phone);
        if (setup == u"pick"_s)
            c.p->round().runPick(0);
        else if (setup == u"intro"_s)
            c.p->introButton_Action();
        else if (setup == u"closeBoard"_s)
            c.w->beamerWindow()->close();
        // Made for every row, but shown only for the "dialog" row, as an application-modal window.
        QDialog dialog(c.w);
        if (setup == u"dialog"_s) {
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QTRY_VERIFY(QApplication::activeModalWidget());
        }
        // A refused command must leave the round's state and crosses as they were; the row that
        // runs is only checked for an empty text.
        const QString before = state(c);
        phone->command(command, row);
        QCOMPARE(phone->next(u"result"_s).value("text"_L1).toString(), text);
        if (!text.isEmpty())
            QCOMPARE(state(c), before);
    }

    void hostileClientsGetNowhere_data()
    {
        QTest::addColumn<QString>("attack");
        for (const char *attack :
             {"no key", "wrong tag", "replayed counter", "message above the cap", "foreign origin",
              "path with ..", "too many from one address", "one byte a second", "phone not let in",
              "a watcher's replay"})
            QTest::newRow(attack) << QString::fromLatin1(attack);
    }
    void hostileClientsGetNowhere()
    {
        QFETCH(QString, attack);
        RemoteConsole c;
        // A short interval lets the multiplier screen give way to the answer board.
        c.p->answerShowTimer.setInterval(20);
        c.p->xTimer.setInterval(600000);
        // The host's phone, and a round in play.
        auto host = c.admittedPhone();
        QVERIFY(host);
        host->command(u"next"_s);
        QVERIFY(!host->next(u"result"_s).isEmpty());
        QTRY_COMPARE(c.holder().state(), BeamerControlHolder::AnswerBoard);
        const quint16 port = c.remote->server().port();
        // Counts pairing questions raised after the host's phone was admitted.
        QSignalSpy asked(&c.remote->server(), &RemoteServer::pairingRequested);
        const Snapshot before = snapshot(c);

        if (attack == u"no key"_s) {
            QUrl guess = c.page();
            // A key of sixteen bytes the server never issued; pairing with it is refused with
            // "key".
            guess.setFragment(u"k="_s +
                              QString::fromLatin1(RemoteCrypto::toBase64Url(QByteArray(16, 'g'))));
            TestPhone guest(guess);
            QVERIFY(guest.open());
            guest.pair();
            QCOMPARE(guest.next(u"away"_s).value("why"_L1).toString(), u"key"_s);
            QVERIFY(guest.waitClosed());
        } else if (attack == u"wrong tag"_s || attack == u"replayed counter"_s ||
                   attack == u"message above the cap"_s) {
            // Admitted with a pairing question, so one question is counted for this attack.
            auto guest = c.admittedPhone(); // even a phone let in cannot
            QVERIFY(guest);
            if (attack == u"wrong tag"_s) {
                // A new secret makes every tag wrong.
                guest->secret = RemoteCrypto::randomBytes(32);
                guest->command(u"answer"_s, 0);
            } else if (attack == u"replayed counter"_s) {
                // The third argument is the message counter: 5 is used once, then again for a
                // second command.
                guest->command(u"stop"_s, -1, 5);
                QVERIFY(!guest->next(u"result"_s).isEmpty());
                guest->command(u"answer"_s, 0, 5);
            } else {
                // 2000 bytes of blanks before the message run over the size cap.
                guest->sendRaw(QByteArray(2000, ' ') + "{}");
            }
            QVERIFY(guest->waitClosed());
        } else if (attack == u"foreign origin"_s) {
            // An origin other than the page's: the connection does not open.
            TestPhone guest(c.page(), u"http://guest.example"_s);
            QVERIFY(!guest.open());
        } else if (attack == u"path with .."_s) {
            // Dot segments, plain and percent-encoded, and a file path; every one gets 404 and no
            // passwd content.
            for (const QByteArray path :
                 {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/phone.js/..",
                  "/..%2f..%2fetc%2fpasswd", "/vendor/noble.js"}) {
                const QByteArray answer =
                    rawExchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
                QVERIFY2(answer.startsWith("HTTP/1.1 404 "), path.constData());
                QVERIFY(!answer.contains("root:"));
            }
            // A POST to the page is refused with 405, and an 8000-byte header with 431.
            QVERIFY(rawExchange(port, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc")
                        .startsWith("HTTP/1.1 405 "));
            QVERIFY(rawExchange(port, "GET / HTTP/1.1\r\nX: " + QByteArray(8000, 'x') + "\r\n\r\n")
                        .startsWith("HTTP/1.1 431 "));
        } else if (attack == u"too many from one address"_s) {
            // A guest's address fills its share of the server; one more is refused.
            const RemoteServer::Limits limits;
            std::vector<std::unique_ptr<QTcpSocket>> idle;
            while (int(idle.size()) < limits.maxPendingPerAddress) {
                idle.push_back(std::make_unique<QTcpSocket>());
                idle.back()->bind(QHostAddress(u"127.0.0.2"_s));
                idle.back()->connectToHost(QHostAddress::LocalHost, port);
                QVERIFY(idle.back()->waitForConnected(10000));
                // The host's phone holds one connection too, so the count is one more.
                const int expected = int(idle.size()) + 1;
                QTRY_COMPARE(c.remote->server().connectionCount(), expected);
            }
            // One more connection from the same address, through the relay, gets 503 while the
            // host's phone stays open.
            LoopbackRelay fromGuest(port, QHostAddress(u"127.0.0.2"_s));
            const QByteArray more =
                rawExchange(fromGuest.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
            QVERIFY(more.startsWith("HTTP/1.1 503 "));
            QVERIFY(host->isOpen());
        } else if (attack == u"one byte a second"_s) {
            QTcpSocket slow;
            slow.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(slow.waitForConnected(10000));
            const QByteArray request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
            int sent = 0;
            // One byte a second: the server must close the connection before the whole request is
            // sent.
            while (slow.state() == QAbstractSocket::ConnectedState && sent < request.size()) {
                slow.write(request.mid(sent++, 1));
                slow.flush();
                QTest::qWait(1000);
            }
            QVERIFY2(sent < request.size(), "the slow client was served");
            QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        } else if (attack == u"phone not let in"_s) {
            TestPhone guest(c.page());
            QVERIFY(guest.open() && guest.pair());
            QVERIFY(c.question());
            // A phone that is still asking gets no state for 300 ms.
            QVERIFY(guest.next(u"state"_s, 300).isEmpty());
            // A made-up secret: its command closes the connection, and its question goes with it.
            guest.secret = QByteArray(32, 's');
            guest.command(u"answer"_s, 0);
            QVERIFY(guest.waitClosed());
            QTRY_VERIFY(!c.w->findChild<QMessageBox *>(u"pairingQuestion"_s));
        } else if (attack == u"a watcher's replay"_s) {
            // Everything the host's phone sent, word for word, on connections
            // of the watcher's own: the pairing, then the commands alone.
            TestPhone watcher(c.page());
            QVERIFY(watcher.open());
            // Replayed word for word, the pairing fails on the key.
            for (const QByteArray &message : std::as_const(host->sent))
                watcher.sendRaw(message);
            QCOMPARE(watcher.next(u"away"_s).value("why"_L1).toString(), u"key"_s);
            QVERIFY(watcher.waitClosed());
            TestPhone commands(c.page());
            QVERIFY(commands.open());
            // The last command alone, on a fresh connection, is closed too.
            commands.sendRaw(host->sent.last());
            QVERIFY(commands.waitClosed());
        }
        const Snapshot after = snapshot(c);
        // Nothing the guests see, the round file, or the cues changed.
        QVERIFY(after.board == before.board);
        QCOMPARE(after.round, before.round);
        QCOMPARE(after.cues, before.cues);
        const bool guestLetIn = attack == u"wrong tag"_s || attack == u"replayed counter"_s ||
                                attack == u"message above the cap"_s;
        // Only attacks that paired with the right key raised a question, one each.
        QCOMPARE(asked.size(), guestLetIn || attack == u"phone not let in"_s ? 1 : 0);
        QVERIFY(c.remote->server().phones().size() >= 1);

        // The console, and the host's phone, keep answering.
        QTRY_VERIFY(c.remote->server().connectionCount() <= 2);
        // The host's phone still gets no refusal, answer 0 is revealed, and the round file
        // changes.
        host->command(u"answer"_s, 0);
        QVERIFY(host->next(u"result"_s).value("text"_L1).isUndefined());
        QVERIFY(c.p->answersListbox->rows()->cellCheck(0));
        QVERIFY(c.roundBytes() != before.round);
    }
};

// A widgets application, since the console's windows are grabbed and clicked.
QTEST_MAIN(tst_Remote)
#include "tst_remote.moc"
