#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// Sends `request` as raw bytes to a server of this process and returns what
// comes back until the server closes (or `timeoutMs`); the event loop runs
// meanwhile, so that the server can answer.
inline QByteArray rawExchange(quint16 port, const QByteArray &request, int timeoutMs = 15000)
{
    QTcpSocket socket;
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
