/*
 * Launches a headless chromium with a throwaway profile, reads its DevTools endpoint from the file
 * the browser writes there, and talks to it over one WebSocket. Every request gets a fresh id;
 * call sends it and spins short event loops until received has stored the matching reply in
 * mreplies, so replies arriving out of order still pair up. Messages without an id are events, of
 * which only console calls and exceptions are kept in log. newPage creates a browser context, a
 * target and a flattened session in that order, and ChromiumPage sends its calls through the
 * browser with that session, disposing its context when destroyed. Any constructor failure sets
 * merror, after which call answers every request with an error object instead of sending.
 */
#include "Chromium.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

Chromium::Chromium(const QString &alsoAddress)
{
    // Searches PATH only; an empty result means not installed.
    const QString program = QStandardPaths::findExecutable(u"chromium"_s);
    if (program.isEmpty()) {
        merror = u"chromium is not installed"_s;
        return;
    }
    mprocess.setProgram(program);
    // Every host name fails to resolve except the loopback address and, when given, alsoAddress;
    // port 0 lets the browser pick a free debugging port, which it then reports through the
    // profile directory.
    mprocess.setArguments({u"--headless=new"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                           u"--disable-quic"_s, u"--no-first-run"_s,
                           u"--disable-background-networking"_s, u"--disable-component-update"_s,
                           u"--disable-sync"_s, u"--disable-dev-shm-usage"_s, u"--mute-audio"_s,
                           u"--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"_s +
                               (alsoAddress.isEmpty() ? QString() : u", EXCLUDE "_s + alsoAddress),
                           u"--user-data-dir="_s + mprofile.path(), u"--remote-debugging-port=0"_s,
                           u"about:blank"_s});
    // The browser's own complaints (no system bus here) go to a file.
    mprocess.setStandardOutputFile(QProcess::nullDevice());
    // The file lives inside the temporary profile, so it goes away with it.
    mprocess.setStandardErrorFile(mprofile.filePath(u"stderr.txt"_s));
    mprocess.start();
    if (!mprocess.waitForStarted(30000)) {
        merror = u"chromium did not start"_s;
        return;
    }
    // The browser writes the port it chose and its endpoint into the profile.
    QFile portFile(mprofile.filePath(u"DevToolsActivePort"_s));
    // Polls every 50 ms for up to 60 s and stops early if the process exits; the file may appear
    // before both lines are written, so it is reread until it holds at least two nonempty lines,
    // the port and then the endpoint path.
    const QDeadlineTimer deadline(60000);
    QStringList lines;
    while (!deadline.hasExpired() && mprocess.state() == QProcess::Running) {
        if (portFile.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(portFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
            portFile.close();
            if (lines.size() >= 2)
                break;
        }
        QThread::msleep(50);
    }
    if (lines.size() < 2) {
        merror = u"chromium did not open its DevTools port"_s;
        return;
    }
    QObject::connect(&msocket, &QWebSocket::textMessageReceived, &msocket,
                     [this](const QString &text) { received(text); });
    // Allows messages and frames up to 256 MiB, room for large replies such as base64-encoded
    // screenshots.
    msocket.setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    msocket.setMaxAllowedIncomingFrameSize(256 * 1024 * 1024);
    msocket.open(QUrl(u"ws://127.0.0.1:"_s + lines.at(0) + lines.at(1)));
    // Blocks until connected, disconnected or 30 s pass; only the socket state afterwards decides
    // success.
    QEventLoop loop;
    QObject::connect(&msocket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&msocket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    if (msocket.state() != QAbstractSocket::ConnectedState)
        merror = u"could not reach chromium's DevTools"_s;
}

Chromium::~Chromium()
{
    // Asks the browser to close itself, flushing so the request leaves before the socket is
    // destroyed; the process is killed only if it has not exited within 10 s.
    if (msocket.state() == QAbstractSocket::ConnectedState) {
        msocket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"id"_L1, mnextId++}, {"method"_L1, u"Browser.close"_s}})
                .toJson(QJsonDocument::Compact)));
        msocket.flush();
    }
    if (mprocess.state() != QProcess::NotRunning && !mprocess.waitForFinished(10000)) {
        mprocess.kill();
        mprocess.waitForFinished(10000);
    }
}

void Chromium::received(const QString &text)
{
    // Replies carry their request's id and are parked for call to take. Text that does not parse
    // gives an empty object, which has no method and is ignored.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (message.contains("id"_L1)) {
        mreplies.insert(message.value("id"_L1).toInt(), message);
        return;
    }
    const QString method = message.value("method"_L1).toString();
    const QJsonObject params = message.value("params"_L1).toObject();
    if (method == "Runtime.consoleAPICalled"_L1) {
        QStringList parts;
        for (const QJsonValue &arg : params.value("args"_L1).toArray())
            parts << arg.toObject().value("value"_L1).toVariant().toString();
        log << u"console: "_s + parts.join(u' ');
    } else if (method == "Runtime.exceptionThrown"_L1) {
        log << u"exception: "_s +
                   QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    }
}

QJsonObject Chromium::call(const QString &method, const QJsonObject &params, const QString &session,
                           int timeoutMs)
{
    if (!merror.isEmpty())
        return {{"error"_L1, merror}};
    // Ids only grow, so a reply arriving after its call timed out is stored under an id no later
    // call waits on.
    const int id = mnextId++;
    QJsonObject message{{"id"_L1, id}, {"method"_L1, method}, {"params"_L1, params}};
    if (!session.isEmpty())
        message.insert("sessionId"_L1, session);
    msocket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    const QDeadlineTimer deadline(timeoutMs);
    // Each pass runs a fresh loop that ends on any incoming message or after 20 ms, so the
    // deadline and socket state are rechecked often; received runs inside these loops and fills
    // mreplies.
    while (!mreplies.contains(id) && !deadline.hasExpired() &&
           msocket.state() == QAbstractSocket::ConnectedState) {
        QEventLoop loop;
        QObject::connect(&msocket, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // take removes the reply; an absent id yields an empty object, turned into an error object so
    // a timeout or disconnect reads like a failed reply.
    const QJsonObject reply = mreplies.take(id);
    if (reply.isEmpty())
        return {{"error"_L1, QString(u"no answer to "_s + method)}};
    return reply;
}

std::unique_ptr<ChromiumPage> Chromium::newPage(QSize viewport, int scale)
{
    // Each step reads its id from the previous reply; if one fails, the id is empty and the next
    // call is sent with that empty id rather than stopping.
    const QString context = call(u"Target.createBrowserContext"_s)
                                .value("result"_L1)
                                .toObject()
                                .value("browserContextId"_L1)
                                .toString();
    const QString target = call(u"Target.createTarget"_s,
                                {{"url"_L1, u"about:blank"_s}, {"browserContextId"_L1, context}})
                               .value("result"_L1)
                               .toObject()
                               .value("targetId"_L1)
                               .toString();
    // flatten makes this session's messages travel on the same socket, tagged with the sessionId
    // that call adds.
    const QString session =
        call(u"Target.attachToTarget"_s, {{"targetId"_L1, target}, {"flatten"_L1, true}})
            .value("result"_L1)
            .toObject()
            .value("sessionId"_L1)
            .toString();
    auto page = std::make_unique<ChromiumPage>(*this, session, context);
    // Enabling Runtime is what makes console and exception events arrive for received to log.
    page->call(u"Runtime.enable"_s);
    page->call(u"Page.enable"_s);
    // Width and height are CSS pixels; with the defaults 390x844 and scale 2 a screenshot is
    // 780x1688 pixels.
    page->call(u"Emulation.setDeviceMetricsOverride"_s,
               {{"width"_L1, viewport.width()},
                {"height"_L1, viewport.height()},
                {"deviceScaleFactor"_L1, scale},
                {"mobile"_L1, true},
                {"screenOrientation"_L1,
                 QJsonObject{{"type"_L1, u"portraitPrimary"_s}, {"angle"_L1, 0}}}});
    page->call(u"Emulation.setTouchEmulationEnabled"_s, {{"enabled"_L1, true}});
    return page;
}

ChromiumPage::ChromiumPage(Chromium &browser, QString session, QString context)
    : mbrowser(browser), msession(std::move(session)), mcontext(std::move(context))
{}

ChromiumPage::~ChromiumPage()
{
    mbrowser.call(u"Target.disposeBrowserContext"_s, {{"browserContextId"_L1, mcontext}});
}

void ChromiumPage::navigate(const QString &url)
{
    call(u"Page.navigate"_s, {{"url"_L1, url}});
}

QJsonValue ChromiumPage::evaluate(const QString &expression)
{
    const QJsonObject reply = call(
        u"Runtime.evaluate"_s,
        {{"expression"_L1, expression}, {"returnByValue"_L1, true}, {"awaitPromise"_L1, true}});
    // Runtime.evaluate nests the value as result.result.value; an undefined result or a thrown
    // exception leaves no value, giving an undefined QJsonValue.
    return reply.value("result"_L1).toObject().value("result"_L1).toObject().value("value"_L1);
}

bool ChromiumPage::waitFor(const QString &expression, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Boolean() turns JavaScript truthiness into a real boolean, so a found element or a
        // nonzero count reads as true, and a failed evaluation reads as false.
        if (evaluate(u"Boolean("_s + expression + u')').toBool())
            return true;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

bool ChromiumPage::tap(const QString &selector)
{
    // The selector is encoded as a one-element JSON array and its brackets cut off, leaving a
    // quoted, escaped JavaScript string literal: button.go becomes "button.go". The element is
    // scrolled to the middle first because the returned centre is relative to the viewport.
    const QJsonObject box =
        evaluate(u"(() => { const e = document.querySelector(%1); if (!e) return null;"
                 u" e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                 u" return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()"_s.arg(
                     QString::fromUtf8(QJsonDocument(QJsonArray{selector})
                                           .toJson(QJsonDocument::Compact)
                                           .chopped(1)
                                           .mid(1))))
            .toObject();
    // A missing element, a null result or a failed evaluation all give an empty object.
    if (box.isEmpty())
        return false;
    // A press followed by a release at the same point is a single left click.
    for (const QString &type : {u"mousePressed"_s, u"mouseReleased"_s}) {
        call(u"Input.dispatchMouseEvent"_s, {{"type"_L1, type},
                                             {"x"_L1, box.value("x"_L1)},
                                             {"y"_L1, box.value("y"_L1)},
                                             {"button"_L1, u"left"_s},
                                             {"clickCount"_L1, 1}});
    }
    return true;
}

QImage ChromiumPage::screenshot()
{
    const QJsonObject reply = call(u"Page.captureScreenshot"_s, {{"format"_L1, u"png"_s}});
    const QByteArray png = QByteArray::fromBase64(
        reply.value("result"_L1).toObject().value("data"_L1).toString().toLatin1());
    // A missing or malformed data field gives a null image.
    return QImage::fromData(png, "PNG");
}
