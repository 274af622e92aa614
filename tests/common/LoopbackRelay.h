#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// Someone in the middle, on loopback: passes every connection on to the
// remote's server, from another loopback address of this machine
// (127.0.0.2, …) if asked, as a second device in the Wi-Fi would. The
// program's WebSocket messages to the phone pass frame by frame, so that
// frames of its own (forged or played again) can be slipped in between.
// A browser's Origin is rewritten to the server's, as a relay that reroutes
// the Wi-Fi's traffic does unseen.
class LoopbackRelay : public QObject
{
public:
    LoopbackRelay(quint16 targetPort, const QHostAddress &from = {},
                  const QHostAddress &target = QHostAddress::LocalHost)
        : mfrom(from), mtarget(target), mtargetPort(targetPort)
    {
        mserver.listen(QHostAddress::LocalHost);
        connect(&mserver, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = mserver.nextPendingConnection())
                take(in);
        });
    }

    quint16 port() const { return mserver.serverPort(); }

    // The text of every WebSocket message the program sent, in order.
    QList<QByteArray> fromProgram;

    // A text message to the phone, as if from the program; false when no
    // WebSocket passes through the relay.
    bool inject(const QByteArray &text)
    {
        for (qsizetype i = mpipes.size() - 1; i >= 0; --i) {
            Pipe &pipe = mpipes[i];
            if (pipe.webSocket && pipe.in && pipe.in->state() == QAbstractSocket::ConnectedState) {
                QByteArray frame(1, char(0x81));
                if (text.size() < 126) {
                    frame += char(text.size());
                } else {
                    frame += char(126);
                    frame += char((text.size() >> 8) & 0xff);
                    frame += char(text.size() & 0xff);
                }
                pipe.in->write(frame + text);
                return true;
            }
        }
        return false;
    }

private:
    struct Pipe
    {
        QPointer<QTcpSocket> in;
        QPointer<QTcpSocket> out;
        QByteArray pending;
        bool headDone = false;
        bool webSocket = false;
    };

    void take(QTcpSocket *in)
    {
        auto *out = new QTcpSocket(in);
        if (!mfrom.isNull())
            out->bind(mfrom);
        const qsizetype index = mpipes.size();
        Pipe pipe;
        pipe.in = in;
        pipe.out = out;
        mpipes.append(pipe);
        const QByteArray relayOrigin = ":" + QByteArray::number(port()) + "\r\n";
        const QByteArray serverOrigin = ":" + QByteArray::number(mtargetPort) + "\r\n";
        const auto forward = [in, out, relayOrigin, serverOrigin] {
            if (out->state() != QAbstractSocket::ConnectedState)
                return;
            QByteArray bytes = in->readAll();
            const qsizetype origin = bytes.indexOf("Origin: ");
            if (origin >= 0) {
                const qsizetype end = bytes.indexOf("\r\n", origin);
                const qsizetype colon = bytes.lastIndexOf(':', end);
                if (colon > origin + 8 && bytes.mid(colon, end - colon + 2) == relayOrigin)
                    bytes.replace(colon, end - colon + 2, serverOrigin);
            }
            out->write(bytes);
        };
        connect(in, &QTcpSocket::readyRead, out, forward);
        connect(out, &QTcpSocket::connected, in, forward);
        connect(out, &QTcpSocket::readyRead, in, [this, index] { back(mpipes[index]); });
        connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
        connect(in, &QTcpSocket::disconnected, in, [in, out] {
            out->disconnectFromHost();
            in->deleteLater();
        });
        out->connectToHost(mtarget, mtargetPort);
    }

    // From the program to the phone: the HTTP head as it comes, then whole
    // WebSocket frames only.
    void back(Pipe &pipe)
    {
        if (!pipe.in || !pipe.out)
            return;
        pipe.pending += pipe.out->readAll();
        if (!pipe.headDone) {
            const qsizetype end = pipe.pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            pipe.headDone = true;
            pipe.webSocket = pipe.pending.startsWith("HTTP/1.1 101");
            pipe.in->write(pipe.pending.left(end + 4));
            pipe.pending.remove(0, end + 4);
        }
        if (!pipe.webSocket) {
            pipe.in->write(pipe.pending); // a page's files: passed on as they come
            pipe.pending.clear();
            return;
        }
        while (pipe.pending.size() >= 2) {
            qsizetype head = 2;
            quint64 length = quint8(pipe.pending.at(1)) & 0x7f;
            if (length == 126) {
                head = 4;
                if (pipe.pending.size() < head)
                    return;
                length = (quint8(pipe.pending.at(2)) << 8) | quint8(pipe.pending.at(3));
            } else if (length == 127) {
                head = 10;
                if (pipe.pending.size() < head)
                    return;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | quint8(pipe.pending.at(i));
            }
            if (quint64(pipe.pending.size()) < head + length)
                return;
            if ((quint8(pipe.pending.at(0)) & 0x0f) == 1)
                fromProgram.append(pipe.pending.mid(head, qsizetype(length)));
            pipe.in->write(pipe.pending.left(head + qsizetype(length)));
            pipe.pending.remove(0, head + qsizetype(length));
        }
    }

    QTcpServer mserver;
    QHostAddress mfrom;
    QHostAddress mtarget;
    quint16 mtargetPort;
    QList<Pipe> mpipes;
};
