#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

// A guest's script against the remote: it opens connections from each of
// `sources` (loopback addresses), sends nothing, and opens a new one as soon
// as one is closed, so that the server is as full as it lets itself be.
class ConnectionFlood : public QObject
{
public:
    ConnectionFlood(quint16 port, QList<QHostAddress> sources, int perSource)
        : mport(port), msources(std::move(sources))
    {
        for (const QHostAddress &source : std::as_const(msources)) {
            for (int i = 0; i < perSource; ++i)
                open(source);
        }
    }

    int opened() const { return mopened; }

private:
    void open(const QHostAddress &source)
    {
        // Parented: one still waiting for its deferred deletion goes with the flood.
        auto socket = std::make_unique<QTcpSocket>(this);
        QTcpSocket *raw = socket.get();
        raw->bind(source);
        connect(raw, &QTcpSocket::stateChanged, this, [this, raw, source](auto state) {
            if (state != QAbstractSocket::UnconnectedState)
                return;
            // Refilled at once, from the same address.
            QTimer::singleShot(0, this, [this, source] { open(source); });
            raw->deleteLater();
            for (auto it = msockets.begin(); it != msockets.end(); ++it) {
                if (it->get() == raw) {
                    (void)it->release(); // deleted later, once its signal is done
                    msockets.erase(it);
                    break;
                }
            }
        });
        connect(raw, &QTcpSocket::readyRead, raw, [raw] { raw->readAll(); });
        raw->connectToHost(QHostAddress::LocalHost, mport);
        ++mopened;
        msockets.push_back(std::move(socket));
    }

    quint16 mport;
    QList<QHostAddress> msources;
    std::vector<std::unique_ptr<QTcpSocket>> msockets;
    int mopened = 0;
};
