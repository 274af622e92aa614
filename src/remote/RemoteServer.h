#pragma once

#include "PhoneLink.h"
#include "RemoteKeep.h"
#include "RemoteRound.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The remote control's server: the phone page from the program's resources
// and the WebSocket over which paired phones follow and run the round. It
// listens on one address only while started, answers nothing but the page's
// own paths, and keeps every connection within small bounds.
class RemoteServer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // Connections not let in (yet): a page loading, a phone asking.
        // Those from the address of a phone let in never wait for others.
        int maxPending = 32;
        int maxPendingPerAddress = 8;
        int maxRequestBytes = 4096; // an HTTP request's header
        int maxMessageBytes = 1024; // a phone's WebSocket message
        int requestMs = 5000;       // a whole request, from the connection or the last answer
        int greetingMs = 10000;     // a new WebSocket until it pairs or comes back
        int pairingMs = 120000;     // the host's decision
        int idleMs = 20000;         // nothing heard from a phone that was let in
        int beatMs = 2000;          // a sign of life to every phone
        int maxWaiting = 3;         // pairing requests waiting for the host at once
    };

    // A pairing request waiting for the host: its number and the code that
    // the asking phone shows.
    struct Request
    {
        int id = 0;
        QString code;
        int returningNumber = 0; // a phone let in before, from another address now
    };

    explicit RemoteServer(RemoteRound &round, QObject *parent = nullptr);
    RemoteServer(RemoteRound &round, const Limits &limits, QObject *parent = nullptr);
    ~RemoteServer() override;

    // Starts listening on `address` (port 0: any free port) with a new key.
    bool start(const QHostAddress &address, quint16 port = 0);
    // Starts again as it was kept: its address, port, key and phones.
    bool start(const RemoteKeep::Kept &kept);
    // Closes every connection and stops listening; key and phones are
    // forgotten, and so is the file that kept them.
    void stop();
    // While listening, the key and the phones are kept in `path`.
    void setKeepFile(const QString &path);
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;
    // The page's address with the key in its fragment: what the QR code holds.
    QUrl pageUrl() const;
    // "Neuer Code": a new key; every phone is sent away and must pair again.
    void newKey();

    // The phones let in, in that order, and whether one is connected now.
    const QList<PairedPhone> &phones() const { return mphones; }
    bool isConnected(const QByteArray &phoneId) const;
    // "Trennen": the phone is sent away and forgotten.
    void disconnectPhone(const QByteArray &phoneId);

    QList<Request> waitingRequests() const;
    void admit(int requestId);
    void refuse(int requestId);

    int connectionCount() const { return int(mconnections.size()); }
    // Connections whose phone is not let in (yet).
    int pendingCount() const;

signals:
    void pairingRequested(int requestId, const QString &code);
    // Decided, timed out, or the phone went away before.
    void pairingEnded(int requestId);
    // A phone was let in, sent away, connected or lost.
    void phonesChanged();

private:
    enum class Stage { Http, Upgrading, WebSocket };
    struct Connection
    {
        Stage stage = Stage::Http;
        QPointer<QTcpSocket> tcp;
        QPointer<QWebSocket> socket;
        std::unique_ptr<PhoneLink> link;
        qint64 deadline = 0; // until the current stage must be done
        qint64 lastHeard = 0;
        int requestId = 0;
        QHostAddress peer;
        bool admitted() const { return link && link->stage() == PhoneLink::Stage::Admitted; }
    };
    using Connections = std::map<int, Connection>;

    void takeConnections();
    // Whether a new connection from `peer` may come in; may end another
    // connection not let in to make room for a phone that was.
    bool makeRoom(const QHostAddress &peer);
    bool isTrusted(const QHostAddress &peer) const;
    void closeAll(bool tellPhones);
    void keep();
    void dropOtherConnections(int id, const QByteArray &phoneId);
    void readRequest(int id);
    void serve(Connection &connection, const QByteArray &path, bool keepAlive);
    void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type = {},
                const QByteArray &body = {}, bool keepAlive = false);
    void takeWebSocket();
    void receive(int id, const QByteArray &text);
    void runCommand(int id, const RemoteProtocol::Incoming &command);
    void sendTo(Connection &connection, const QJsonObject &object);
    void sendAway(Connection &connection, const QString &why);
    // Ends a connection: forgotten at once, closed as soon as what was
    // written has gone out.
    void drop(int id);
    void housekeeping();
    void pushState();
    void sendState(Connection &connection);
    Connections::iterator findRequest(int requestId);
    qint64 now() const { return mclock.elapsed(); }
    QString origin() const;

    RemoteRound &mround;
    Limits mlimits;
    QTcpServer *mtcpServer;
    QWebSocketServer *mwebSocketServer;
    QByteArray mkey;
    QList<PairedPhone> mphones;
    Connections mconnections;
    int mnextConnection = 1;
    int mnextRequest = 1;
    int mnextPhoneNumber = 1;
    QElapsedTimer mclock;
    QTimer mhousekeeping;
    QTimer mpush;
    qint64 mlastBeat = 0;
    RoundView mlastView;
    bool mviewSent = false;
    QString mkeepFile;
};
