#pragma once

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QWebSocket>

#include <memory>

class ChromiumPage;

// Debian's chromium, headless, driven over its DevTools protocol (JSON over a
// WebSocket) with Qt's own QWebSocket. Each page lives in a browser context
// of its own, so that pages do not share their storage, as two phones would
// not. The browser resolves no host names and reaches no address but loopback
// and the one given (an address of a network namespace of the caller's own).
class Chromium
{
public:
    explicit Chromium(const QString &alsoAddress = {});
    ~Chromium();

    // Empty when the browser runs; else why it does not.
    QString error() const { return merror; }

    // A new page at a phone's viewport, held upright, with `scale` device
    // pixels to a CSS pixel.
    std::unique_ptr<ChromiumPage> newPage(QSize viewport = {390, 844}, int scale = 2);

    // One protocol call; `session` addresses a page. Waits up to `timeoutMs`.
    QJsonObject call(const QString &method, const QJsonObject &params = {},
                     const QString &session = {}, int timeoutMs = 30000);

    // What the pages wrote to their consoles and the exceptions they threw.
    QStringList log;

private:
    void received(const QString &text);

    QTemporaryDir mprofile;
    QProcess mprocess;
    QWebSocket msocket;
    QString merror;
    int mnextId = 1;
    QMap<int, QJsonObject> mreplies;
};

class ChromiumPage
{
public:
    ChromiumPage(Chromium &browser, QString session, QString context);
    ~ChromiumPage();

    QJsonObject call(const QString &method, const QJsonObject &params = {}, int timeoutMs = 30000)
    {
        return mbrowser.call(method, params, msession, timeoutMs);
    }
    void navigate(const QString &url);
    // The value of a JavaScript expression (promises are awaited).
    QJsonValue evaluate(const QString &expression);
    // Waits until the expression is truthy; false after `timeoutMs`.
    bool waitFor(const QString &expression, int timeoutMs = 30000);
    // A tap: the mouse pressed and released on the middle of the element.
    bool tap(const QString &selector);
    QImage screenshot();

private:
    Chromium &mbrowser;
    QString msession;
    QString mcontext;
};
