#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// Sends `request` as raw bytes to a server of this process and returns what
// comes back until the server closes (or `timeoutMs`); the event loop runs
// meanwhile, so that the server can answer. `from`, when given, is the
// loopback address the request comes from.
inline QByteArray rawExchange(quint16 port, const QByteArray &request, int timeoutMs = 15000,
                              const QHostAddress &from = {})
{
    QTcpSocket socket;
    if (!from.isNull() && !socket.bind(from))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                         timeoutMs))
        return {};
    socket.write(request);
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    return answer + socket.readAll();
}
