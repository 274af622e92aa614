#pragma once

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <functional>

// A small HTTPS server on loopback that answers each path as told: a plain
// response, a redirect, a body that never ends, or one that trickles in.
class TestHttpsServer
{
public:
    enum class Kind { Plain, Endless, Trickle };
    struct Route
    {
        int status = 200;
        QByteArray body = {};
        QByteArray location = {}; // for redirects
        Kind kind = Kind::Plain;
    };

    // `certName`: "server" (signed by the test authority) or "stranger".
    explicit TestHttpsServer(const QString &certFolder,
                             const QString &certName = QStringLiteral("server"))
    {
        QFile certFile(certFolder + u'/' + certName + QStringLiteral(".crt"));
        QFile keyFile(certFolder + u'/' + certName + QStringLiteral(".key"));
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        mserver.setSslConfiguration(config);
        QObject::connect(&mserver, &QTcpServer::pendingConnectionAvailable, &mserver, [this] {
            while (QTcpSocket *socket = mserver.nextPendingConnection())
                serve(socket);
        });
        mserver.listen(QHostAddress::Any);
    }

    quint16 port() const { return mserver.serverPort(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("https://localhost:%1%2").arg(port()).arg(path));
    }

    QHash<QByteArray, Route> routes;
    int requests = 0;
    QList<QByteArray> paths; // every request, in order

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        const auto readRequests = [this, socket, request] {
            *request += socket->readAll();
            // One response per complete request head, also when several came at once.
            for (qsizetype end; (end = request->indexOf("\r\n\r\n")) >= 0;) {
                const QByteArray head = request->left(end);
                request->remove(0, end + 4);
                const QByteArray path = head.split(' ').value(1);
                ++requests;
                paths << path;
                respond(socket, routes.value(path, Route{404, "nicht da", {}, Kind::Plain}));
            }
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, readRequests);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The request may have arrived with the end of the handshake.
        if (socket->bytesAvailable() > 0)
            readRequests();
    }

    void respond(QTcpSocket *socket, const Route &route)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) +
                          " X\r\n"
                          "Content-Type: application/json\r\nConnection: close\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        if (route.kind == Kind::Plain) {
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n";
            socket->write(head + route.body);
            socket->disconnectFromHost(); // after the data is out, as "Connection: close" says
            return;
        }
        if (route.kind == Kind::Endless) {
            socket->write(head + "\r\n"); // no length: the body runs until the connection ends
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer] {
                auto *ssl = static_cast<QSslSocket *>(socket);
                if (socket->state() != QAbstractSocket::ConnectedState)
                    timer->stop();
                else if (socket->bytesToWrite() + ssl->encryptedBytesToWrite() < 256 * 1024)
                    socket->write(QByteArray(16384, ' '));
            });
            timer->start(2);
            return;
        }
        // Trickle: a long body, one byte every two seconds.
        socket->write(head + "Content-Length: 1000\r\n\r\n");
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("{"); });
        timer->start(2000);
    }

    QSslServer mserver;
};
