#pragma once

#include "RawHttp.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>

// A guest's phone as the live survey's server meets it: its id and secret,
// and requests sent from an address of its own on loopback (127.0.0.0/8).
struct TestGuest
{
    QByteArray id;
    QByteArray secret;

    static QByteArray randomText(int bytes)
    {
        QByteArray raw(bytes, Qt::Uninitialized);
        for (char &c : raw)
            c = char(QRandomGenerator::global()->bounded(256));
        return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
    static TestGuest make() { return {randomText(16), randomText(32)}; }

    QByteArray body(const QByteArray &survey, const QStringList &answers) const
    {
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("survey"), QString::fromLatin1(survey)},
                               {QStringLiteral("guest"), QString::fromLatin1(id)},
                               {QStringLiteral("secret"), QString::fromLatin1(secret)},
                               {QStringLiteral("answers"), QJsonArray::fromStringList(answers)}})
            .toJson(QJsonDocument::Compact);
    }
};

inline QByteArray postRequest(const QByteArray &body, const QByteArray &type = "application/json")
{
    return "POST /antworten HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Sends `request` from `from` and returns what comes back until the server
// closes (or `timeoutMs`).
inline QByteArray exchangeFrom(const QHostAddress &from, quint16 port, const QByteArray &request,
                               int timeoutMs = 15000)
{
    return rawExchange(port, request, timeoutMs, from);
}

// The status line's code of an answer ("200"), empty for none.
inline QByteArray statusOf(const QByteArray &answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3) : QByteArray();
}
