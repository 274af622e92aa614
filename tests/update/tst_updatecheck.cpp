/*
 * Tests the update check at four levels. It covers the pure decision that turns a status and body
 * into an optional download address plus diagnostic lines, the notice window and which addresses
 * its buttons open, the whole path from console start through a loopback HTTPS server, and network
 * replies that must never count as a response. A message handler collects every line of the update
 * logging category into `diagnostics`, and `init` clears it before each test. The test authority
 * is added to the default SSL configuration once, so the "server" certificate passes and
 * "stranger" does not. `OpenedUrls` catches every desktop open, so no browser is ever started.
 */
#include "ConsoleFixture.h"
#include "TestHttpsServer.h"
#include "update/UpdateCheck.h"
#include "update/ui/UpdateWindow.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>

using namespace Qt::Literals::StringLiterals;

namespace {
// Collects the diagnostic lines of the update check.
QStringList diagnostics;
// Kept so that messages from any other category still reach the handler that was installed before,
// instead of being swallowed.
QtMessageHandler previousHandler = nullptr;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category is compared by content, not by pointer. Only lines of the update category are
    // collected; every other message is passed on.
    if (context.category && QByteArray(context.category) == "regiemonitor.update")
        diagnostics << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

// The certificate folder comes from the build as a macro; `stranger`, `server` and the test
// authority files are read from it.
const QString certFolder = QStringLiteral(TEST_CERT_DIR);
} // namespace

// Lets `Route` be used as a QTest data column and stored in a QVariant, as `hostileNetwork_data`
// needs.
Q_DECLARE_METATYPE(TestHttpsServer::Route)

// Records every address the program asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Registers this object as the handler for each listed scheme, so `QDesktopServices::openUrl`
    // calls the slot named "open" instead of launching anything. A path starting with a drive
    // letter parses with the scheme "c", so it is caught as well.
    OpenedUrls()
    {
        for (const char *scheme : {"https", "http", "file", "javascript", "c", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Unregisters every scheme, so a later test's open never calls into a destroyed object.
    ~OpenedUrls() override
    {
        for (const char *scheme : {"https", "http", "file", "javascript", "c", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    // The name must match the string "open" given to `setUrlHandler`, because the call is resolved
    // by name at run time.
    void open(const QUrl &url) { urls << url; }
};

class tst_UpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    // Debug output of the update category is off by default; this rule turns it on, so its lines
    // reach `collect`.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(u"regiemonitor.update.debug=true"_s);
        previousHandler = qInstallMessageHandler(collect);
        // The client trusts the test authority, as it trusts the real ones.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Added to the defaults that every `QNetworkAccessManager` created afterwards uses, so the
        // check under test trusts the test authority without any change of its own.
        config.addCaCertificates(certFolder + u"/test-ca.crt"_s);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    // Runs before every test function and every data row, so each row compares only its own lines.
    void init() { diagnostics.clear(); }

    // What a complete response leads to.
    void decision_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QStringList>("lines");
        // A newer version with a linux address and a windows member; the rows below use it with
        // two different statuses.
        const QByteArray other = "{\"version\":\"1.1.0\",\"linux\":\"https://example.org/"
                                 "r-1.1.0.deb\",\"windows\":\"x\"}";
        // A non-200 status gives no notice and logs nothing, even with a body that names another
        // version.
        QTest::newRow("404") << 404 << other << false << QString() << QStringList();
        // The matching version gives no notice, but the body is still logged as one line.
        QTest::newRow("same version") << 200 << QByteArray(R"({"version":"1.0.0"})") << false
                                      << QString() << QStringList{u"{\"version\":\"1.0.0\"}"_s};
        QTest::newRow("no version")
            << 200 << QByteArray("{\"linux\":\"https://x.org/\"}") << false << QString()
            << QStringList{u"{\"linux\":\"https://x.org/\"}"_s};
        // The linux member supplies the download address here. The log holds the fixed notice line
        // first, then the raw body.
        QTest::newRow("another version")
            << 200 << other << true << u"https://example.org/r-1.1.0.deb"_s
            << QStringList{u"Neue VersionAA 1.0.0"_s, QString::fromUtf8(other)};
        // A lower version also gives a notice: any version other than the current one counts.
        QTest::newRow("a lower version")
            << 200 << QByteArray("{\"version\":\"0.9\",\"linux\":\"https://a.org/\"}") << true
            << u"https://a.org/"_s
            << QStringList{u"Neue VersionAA 1.0.0"_s,
                           u"{\"version\":\"0.9\",\"linux\":\"https://a.org/\"}"_s};
        // A notice still comes without a member for this platform, with an empty address; the
        // window then falls back to the home page.
        QTest::newRow("no member for this platform")
            << 200 << QByteArray("{\"version\":\"2\",\"mffac\":\"https://m.org/\"}") << true
            << QString()
            << QStringList{u"Neue VersionAA 1.0.0"_s,
                           u"{\"version\":\"2\",\"mffac\":\"https://m.org/\"}"_s};
        // A numeric version is treated as different from "1.0.0" rather than as malformed.
        QTest::newRow("version as a number")
            << 200 << QByteArray(R"({"version":2})") << true << QString()
            << QStringList{u"Neue VersionAA 1.0.0"_s, u"{\"version\":2}"_s};
        // Unparsable bodies, an object as version, and a top-level array all give no notice and
        // log the failure line before the body.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>Fehler</html>") << false << QString()
                                  << QStringList{u"Json Falsch"_s, u"<html>Fehler</html>"_s};
        QTest::newRow("version of another type")
            << 200 << QByteArray(R"({"version":{"a":1}})") << false << QString()
            << QStringList{u"Json Falsch"_s, u"{\"version\":{\"a\":1}}"_s};
        QTest::newRow("array") << 200 << QByteArray("[1]") << false << QString()
                               << QStringList{u"Json Falsch"_s, u"[1]"_s};
    }
    void decision()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, notice);
        // "1.0.0" is the running version that every row is compared against.
        const std::optional<QString> download = UpdateCheck::noticeFor(status, body, u"1.0.0"_s);
        QCOMPARE(download.has_value(), notice);
        // The address is checked only when a notice exists; dereferencing an empty optional would
        // be undefined.
        if (notice)
            QTEST(*download, "download");
        QTEST(diagnostics, "lines");
    }

    void noticeWindow()
    {
        UpdateWindow notice(QUrl(u"https://home.invalid/"_s));
        QCOMPARE(notice.windowTitle(), u"Neue Version verfügbar"_s);
        // The notice has a fixed size, is non-modal, and offers no minimise or maximise buttons.
        QCOMPARE(notice.size(), QSize(384, 92));
        QCOMPARE(notice.Label1->text(), u"Eine neue Version ist verfügbar. "_s);
        QCOMPARE(notice.downloadButton->text(), u"Download"_s);
        QCOMPARE(notice.cancelButton->text(), u"Abbrechen"_s);
        QCOMPARE(notice.windowModality(), Qt::NonModal);
        QVERIFY(!(notice.windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // Only a plain web page is ever opened; anything else opens the home page.
    void downloadOpensOnlyWebPages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        // Every rejected address below opens this home page instead, never nothing.
        const QString home = u"https://home.invalid/"_s;
        QTest::newRow("https") << u"https://example.org/r.deb"_s << u"https://example.org/r.deb"_s;
        QTest::newRow("http") << u"http://example.org/r"_s << u"http://example.org/r"_s;
        QTest::newRow("empty") << QString() << home;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << home;
        QTest::newRow("file") << u"file:///etc/passwd"_s << home;
        QTest::newRow("windows path") << u"C:\\Windows\\system32\\calc.exe"_s << home;
        // Addresses with user info are refused even over https.
        QTest::newRow("user and password") << u"https://user:pw@example.org/"_s << home;
        QTest::newRow("user only") << u"https://user@example.org/"_s << home;
        QTest::newRow("no host") << u"https:///r.deb"_s << home;
        // 20 characters of prefix plus 2980 make 3000, which is over the accepted length.
        QTest::newRow("3000 characters") << u"https://example.org/"_s + QString(2980, u'a') << home;
        QTest::newRow("ftp") << u"ftp://example.org/r"_s << home;
        QTest::newRow("spaces") << u"https://exa mple.org/"_s << home;
    }
    void downloadOpensOnlyWebPages()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        OpenedUrls desktop;
        // Created on the heap and watched by a QPointer, because the notice deletes itself after a
        // button is used.
        QPointer<UpdateWindow> notice = new UpdateWindow(QUrl(u"https://home.invalid/"_s));
        notice->downloadUrl = address;
        notice->show();
        QTest::mouseClick(notice->downloadButton, Qt::LeftButton);
        // Exactly one address is opened, either the given one or the home page.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(opened)});
        QTRY_VERIFY(!notice); // closed
    }

    void closingTheNoticeOpensNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Abbrechen") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    // `how` picks the way of closing: 0 the cancel button, 1 Escape, 2 the window's own close.
    // None of them may open anything.
    void closingTheNoticeOpensNothing()
    {
        QFETCH(int, how);
        OpenedUrls desktop;
        QPointer<UpdateWindow> notice = new UpdateWindow(QUrl(u"https://home.invalid/"_s));
        notice->downloadUrl = u"https://example.org/"_s;
        notice->show();
        if (how == 0)
            QTest::mouseClick(notice->cancelButton, Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(notice, Qt::Key_Escape);
        else
            notice->close();
        QTRY_VERIFY(!notice);
        QVERIFY(desktop.urls.isEmpty());
        // Return is the default button.
        QPointer<UpdateWindow> again = new UpdateWindow(QUrl(u"https://home.invalid/"_s));
        again->show();
        QTest::keyClick(again, Qt::Key_Return);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(u"https://home.invalid/"_s)});
    }

    // The whole way: the console starts, asks the server, shows the notice.
    void consoleShowsTheNotice_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("notice");
        QTest::newRow("another version")
            << QByteArray("{\"version\":\"1.2.0\",\"linux\":\"https://example.org/neu\"}") << 200
            << true;
        QTest::newRow("same version") << QByteArray(R"({"version":"1.0.0"})") << 200 << false;
        QTest::newRow("404") << QByteArray(R"({"version":"1.2.0"})") << 404 << false;
    }
    void consoleShowsTheNotice()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, notice);
        TestHttpsServer server(certFolder);
        // Only the version path is routed; any other path would get the server's 404.
        server.routes.insert("/js/version.json", {status, body, {}, TestHttpsServer::Kind::Plain});
        QNetworkAccessManager network;
        // The fixture is given this network manager, the version address on the test server and
        // the home page, so the check runs at console start.
        ConsoleFixture f({}, ConsoleServices{nullptr, &network, server.url(u"/js/version.json"_s),
                                             QUrl(u"https://home.invalid/"_s)});
        // Waits for the single request first, so the negative rows cannot pass just because
        // nothing had been asked yet.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, 5000);
        if (!notice) {
            // Gives the reply half a second to produce a notice that must not appear.
            QTest::qWait(500);
            QVERIFY(!f.window->findChild<UpdateWindow *>());
            return;
        }
        QTRY_VERIFY(f.window->findChild<UpdateWindow *>());
        UpdateWindow *window = f.window->findChild<UpdateWindow *>();
        QVERIFY(window->isVisible());
        QCOMPARE(window->downloadUrl, u"https://example.org/neu"_s);
        // The notice is non-modal, so the console stays enabled behind it.
        QVERIFY(f.window->isEnabled()); // the console stays usable
        OpenedUrls desktop;
        QTest::mouseClick(window->downloadButton, Qt::LeftButton);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(u"https://example.org/neu"_s)});
    }

    // The notice arrives while the host works in a list: it takes neither
    // the focus nor the keys. Space and Return go to the list; only a key
    // pressed inside the notice opens the browser.
    void noticeWaitsForTheHost()
    {
        TestHttpsServer server(certFolder);
        server.routes.insert(
            "/js/version.json",
            {200,
             QByteArray("{\"version\":\"1.2.0\",\"linux\":\"https://example.org/neu\"}"),
             {},
             TestHttpsServer::Kind::Plain});
        QNetworkAccessManager network;
        ConsoleFixture f({}, ConsoleServices{nullptr, &network, server.url(u"/js/version.json"_s),
                                             QUrl(u"https://home.invalid/"_s)});
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        // The list holds the focus with a row selected before the notice arrives; the keys sent
        // below must stay there.
        f.window->prepareQuestions->setFocus();
        f.window->prepareQuestions->setSelectedRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(f.window->findChild<UpdateWindow *>(), 5000);
        UpdateWindow *notice = f.window->findChild<UpdateWindow *>();
        QTRY_VERIFY(notice->isVisible());
        // An activation that comes late would still move the focus, so the wait comes before the
        // focus is checked.
        QTest::qWait(100); // give a late activation its chance
        QCOMPARE(QApplication::activeWindow(), f.window);
        QCOMPARE(QApplication::focusWidget(), f.window->prepareQuestions);

        OpenedUrls desktop;
        // Each key goes to whichever widget has the focus, which must still be the list, not the
        // notice's default button.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QTest::qWait(20);
        }
        QVERIFY(desktop.urls.isEmpty());
        QVERIFY(notice->isVisible());

        // A key pressed inside the notice is the host's answer to it.
        QTest::keyClick(notice, Qt::Key_Return);
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(u"https://example.org/neu"_s)});
    }

    // The network is not trusted: none of these ever reports a response.
    void hostileNetwork_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<TestHttpsServer::Route>("route");
        QTest::addColumn<int>("waitMs");
        const QByteArray good = "{\"version\":\"9.9.9\",\"linux\":\"https://example.org/\"}";
        // The "stranger" certificate is not signed by the test authority, so the TLS handshake
        // must fail.
        QTest::newRow("untrusted certificate")
            << u"stranger"_s << TestHttpsServer::Route{200, good} << 3000;
        QTest::newRow("body that never ends")
            << u"server"_s << TestHttpsServer::Route{200, {}, {}, TestHttpsServer::Kind::Endless}
            << 5000;
        // At one byte every two seconds, about six of the 1000 announced bytes arrive within 13
        // seconds; the check must not report that partial body.
        QTest::newRow("one byte every two seconds")
            << u"server"_s << TestHttpsServer::Route{200, {}, {}, TestHttpsServer::Kind::Trickle}
            << 13000;
        QTest::newRow("redirect to another host")
            << u"server"_s << TestHttpsServer::Route{302, {}, "https://127.0.0.1:%1/ok"} << 3000;
        // A redirect from https down to plain http must not be followed.
        QTest::newRow("redirect to http")
            << u"server"_s << TestHttpsServer::Route{302, {}, "http://localhost:%1/ok"} << 3000;
        // /r1 to /r2 to /r3 to /ok is four hops after the first reply, which is more than the
        // check follows.
        QTest::newRow("four redirects")
            << u"server"_s << TestHttpsServer::Route{302, {}, "/r1"} << 3000;
    }
    void hostileNetwork()
    {
        QFETCH(QString, certificate);
        QFETCH(TestHttpsServer::Route, route);
        QFETCH(int, waitMs);
        TestHttpsServer server(certFolder, certificate);
        // The location templates only learn the port once the server listens, so `%1` is filled in
        // here.
        route.location.replace("%1", QByteArray::number(server.port()));
        server.routes.insert("/js/version.json", route);
        const QByteArray good = R"({"version":"9.9.9"})";
        // A followed redirect would land on this good answer; the path list below shows whether it
        // was ever asked.
        server.routes.insert("/ok", {200, good});
        // A chain of four hops back to the good answer, one too many.
        server.routes.insert("/r1", {302, {}, "/r2"});
        server.routes.insert("/r2", {302, {}, "/r3"});
        server.routes.insert("/r3", {302, {}, "/ok"});

        QNetworkAccessManager network;
        UpdateCheck check(network, server.url(u"/js/version.json"_s));
        QSignalSpy received(&check, &UpdateCheck::contentReceived);
        QElapsedTimer timer;
        timer.start();
        check.start();
        QTest::qWait(waitMs);
        QCOMPARE(received.size(), 0);
        // Proves that nothing was followed past the allowed hops, not just that no signal was
        // emitted.
        QVERIFY(!server.paths.contains("/ok")); // no hop beyond what is allowed
    }

    void redirectsOnTheSameServerAreFollowed()
    {
        TestHttpsServer server(certFolder);
        server.routes.insert("/js/version.json", {302, {}, "/r2"});
        server.routes.insert("/r2", {301, {}, "/r3"});
        server.routes.insert("/r3", {200, R"({"version":"3.0"})"});
        QNetworkAccessManager network;
        UpdateCheck check(network, server.url(u"/js/version.json"_s));
        QSignalSpy received(&check, &UpdateCheck::contentReceived);
        check.start();
        // The second start is ignored, so exactly one request chain and one signal follow.
        check.start(); // only once per start of the program
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(received.first().at(0).toInt(), 200);
        QCOMPARE(received.first().at(1).toByteArray(), QByteArray(R"({"version":"3.0"})"));
        // Each hop is requested once, in order, which shows that 302 and 301 are both followed on
        // the same server.
        QCOMPARE(server.paths, (QList<QByteArray>{"/js/version.json", "/r2", "/r3"}));
    }

    void noServerAtAll()
    {
        // A server is started and destroyed to get a port that is certainly closed now.
        quint16 closedPort = 0;
        {
            TestHttpsServer gone(certFolder);
            closedPort = gone.port();
        }
        QNetworkAccessManager network;
        UpdateCheck check(network, QUrl(u"https://localhost:%1/js/version.json"_s.arg(closedPort)));
        QSignalSpy received(&check, &UpdateCheck::contentReceived);
        check.start();
        QTest::qWait(1500);
        QCOMPARE(received.size(), 0);
        // A refused connection gives no signal and writes no line to the update category.
        QVERIFY(diagnostics.isEmpty()); // nothing logged either
    }
};

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
