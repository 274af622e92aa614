#pragma once

#include "remote/RemoteCrypto.h"
#include "remote/RemoteProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

// A phone written in C++ that speaks the page's protocol (RemoteProtocol.h)
// with the key of a page address, for tests that need exact control over
// what is sent: a wrong tag, a counter used twice, another origin. It takes
// the program's messages out of their envelopes and notes in "tagged"
// whether the tag was right for this connection.
class TestPhone
{
public:
    // `origin`: what the browser would send; the page's own by default.
    explicit TestPhone(const QUrl &page, const QString &origin = QStringLiteral("page"))
        : mpage(page),
          msocket(origin == QStringLiteral("page")
                      ? page.adjusted(QUrl::RemovePath | QUrl::RemoveFragment).toString()
                      : origin)
    {
        const QByteArray fragment = page.fragment().toLatin1();
        if (fragment.startsWith("k="))
            key = RemoteCrypto::fromBase64Url(fragment.mid(2), RemoteProtocol::keyBytes)
                      .value_or(QByteArray());
        QObject::connect(&msocket, &QWebSocket::textMessageReceived, &msocket,
                         [this](const QString &text) { take(text.toUtf8()); });
    }

    // Connects and waits for the program's greeting; false when refused.
    bool open(int timeoutMs = 15000)
    {
        QUrl url = mpage.adjusted(QUrl::RemoveFragment);
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws"));
        msocket.open(url);
        const QJsonObject hello = next(QStringLiteral("hello"), timeoutMs);
        nonce = RemoteCrypto::fromBase64Url(hello.value(QStringLiteral("ns")).toString().toLatin1(),
                                            RemoteProtocol::nonceBytes)
                    .value_or(QByteArray());
        return !hello.isEmpty();
    }

    // Asks to be let in; true when the program answered with its half. The
    // code both screens show is then in `code`.
    bool pair()
    {
        const RemoteCrypto::KeyPair ours = RemoteCrypto::x25519KeyPair();
        send({{QStringLiteral("t"), QStringLiteral("pair")},
              {QStringLiteral("pub"), text(ours.publicKey)},
              {QStringLiteral("tag"), text(RemoteProtocol::pairTag(key, nonce, ours.publicKey))}});
        const QJsonObject accept = next(QStringLiteral("accept"));
        const auto theirs = RemoteCrypto::fromBase64Url(
            accept.value(QStringLiteral("pub")).toString().toLatin1(), RemoteCrypto::x25519Bytes);
        if (!theirs)
            return false;
        const auto shared = RemoteCrypto::x25519(ours.secretKey, *theirs);
        secret = RemoteProtocol::phoneSecret(key, nonce, ours.publicKey, *theirs,
                                             shared.value_or(QByteArray()));
        code = RemoteProtocol::pairingCode(secret);
        id = accept.value(QStringLiteral("id")).toString().toLatin1();
        return true;
    }

    // Comes back with the id and secret of an earlier pairing.
    void resume(const QByteArray &phoneId, const QByteArray &phoneSecret)
    {
        id = phoneId;
        secret = phoneSecret;
        send({{QStringLiteral("t"), QStringLiteral("resume")},
              {QStringLiteral("id"), QString::fromLatin1(id)},
              {QStringLiteral("tag"), text(RemoteProtocol::resumeTag(secret, nonce))}});
    }

    // A command as the page sends it; `counter` 0 takes the next one.
    // `elapsed`: ms from the last message to the tap; -1: as it is now.
    void command(const QString &name, int row = -1, qint64 counter = 0, qint64 elapsed = -1)
    {
        if (counter == 0)
            counter = ++mcounter;
        if (elapsed < 0)
            elapsed = mseenAt.elapsed();
        const QByteArray session = RemoteProtocol::sessionKey(secret, nonce);
        send({{QStringLiteral("t"), QStringLiteral("cmd")},
              {QStringLiteral("n"), double(counter)},
              {QStringLiteral("m"), double(seen)},
              {QStringLiteral("e"), double(elapsed)},
              {QStringLiteral("do"), name},
              {QStringLiteral("row"), row},
              {QStringLiteral("tag"),
               text(RemoteProtocol::commandTag(session, counter, seen, elapsed, name, row))}});
    }

    void send(const QJsonObject &object)
    {
        sendRaw(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    void sendRaw(const QByteArray &bytes)
    {
        sent.append(bytes);
        msocket.sendTextMessage(QString::fromUtf8(bytes));
        msocket.flush();
    }

    // The next message of `type` not yet taken; empty after the time-out or
    // when the connection closed first.
    QJsonObject next(const QString &type, int timeoutMs = 15000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (true) {
            for (qsizetype i = 0; i < received.size(); ++i) {
                if (received.at(i).value(QStringLiteral("t")).toString() == type)
                    return received.takeAt(i);
            }
            if (deadline.hasExpired() || msocket.state() == QAbstractSocket::UnconnectedState)
                return {};
            spin();
        }
    }

    // Waits until the program closed the connection.
    bool waitClosed(int timeoutMs = 15000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (msocket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
            spin();
        return msocket.state() == QAbstractSocket::UnconnectedState;
    }

    bool isOpen() const { return msocket.state() == QAbstractSocket::ConnectedState; }

    QByteArray key;
    QByteArray nonce;
    QByteArray id;
    QByteArray secret;
    QString code;
    qint64 seen = 0;
    QList<QJsonObject> received;
    QList<QByteArray> sent; // every message as it went out
    QWebSocket &socket() { return msocket; }

private:
    void take(const QByteArray &bytes)
    {
        const QJsonObject outer = QJsonDocument::fromJson(bytes).object();
        QJsonObject message = outer;
        bool tagged = false;
        if (outer.contains(QStringLiteral("b"))) {
            const QByteArray body = outer.value(QStringLiteral("b")).toString().toUtf8();
            const auto mac = RemoteCrypto::fromBase64Url(
                outer.value(QStringLiteral("tag")).toString().toLatin1(), RemoteCrypto::tagBytes);
            for (const QByteArray &secretOrKey : {key, secret}) {
                if (mac && !secretOrKey.isEmpty() &&
                    *mac == RemoteProtocol::messageTag(RemoteProtocol::outKey(secretOrKey, nonce),
                                                       body))
                    tagged = true;
            }
            message = QJsonDocument::fromJson(body).object();
        }
        message.insert(QStringLiteral("tagged"), tagged);
        seen = message.value(QStringLiteral("m")).toInteger();
        mseenAt.start();
        received.append(message);
    }

    static QString text(const QByteArray &bytes)
    {
        return QString::fromLatin1(RemoteCrypto::toBase64Url(bytes));
    }
    static void spin()
    {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QUrl mpage;
    QWebSocket msocket;
    qint64 mcounter = 0;
    QElapsedTimer mseenAt;
};
