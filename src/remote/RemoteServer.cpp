/*
 * Serves the phone page over plain HTTP and hands requests for the WebSocket path to a WebSocket
 * server, where each connection gets a PhoneLink that carries it from its greeting through pairing
 * or resuming to being let in. All connections live in one map under rising ids; handlers capture
 * the id and look the entry up again, because drop may have erased it in the meantime. The host
 * settles pairing requests through admit and refuse, and phones let in are kept in mphones and
 * written, with key, address and port, to the keep file so that start(kept) can bring them back.
 * Round changes are gathered by a zero-interval single-shot timer into one pushState, and a 250 ms
 * housekeeping timer enforces deadlines, idle limits and heartbeats while any connection exists.
 */
#include "RemoteServer.h"

#include "RemoteCrypto.h"

#include "common/HttpRequest.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

using namespace Qt::Literals::StringLiterals;

namespace {
// The page's own paths; nothing else is answered.
constexpr HttpPageFile pageFiles[] = {
    {"/", u":/remote/index.html", "text/html; charset=utf-8"},
    {"/phone.js", u":/remote/phone.js", "text/javascript; charset=utf-8"},
    {"/phone.css", u":/remote/phone.css", "text/css; charset=utf-8"},
    {"/noble.js", u":/remote/vendor/noble.js", "text/javascript; charset=utf-8"},
};
// Only a request for this path may become a WebSocket; without an upgrade header it gets 400 Bad
// Request.
constexpr QByteArrayView webSocketPath = "/ws";
// How long a closing WebSocket may take to answer the closing handshake before drop aborts it.
constexpr int closeGraceMs = 2000;
// The page loads only its own files and talks only to this server.
constexpr QByteArrayView contentSecurity = "default-src 'self'; img-src 'self' data:; "
                                           "base-uri 'none'; form-action 'none'; "
                                           "frame-ancestors 'none'";

} // namespace

RemoteServer::RemoteServer(RemoteRound &round, QObject *parent)
    : RemoteServer(round, Limits{}, parent)
{}

RemoteServer::RemoteServer(RemoteRound &round, const Limits &limits, QObject *parent)
    : QObject(parent), mround(round), mlimits(limits), mtcpServer(new QTcpServer(this)),
      mwebSocketServer(
          new QWebSocketServer(u"Regiemonitor"_s, QWebSocketServer::NonSecureMode, this))
{
    // now() counts milliseconds from here, so every deadline and lastHeard is relative to the
    // server's construction.
    mclock.start();
    connect(mtcpServer, &QTcpServer::newConnection, this, &RemoteServer::takeConnections);
    connect(mwebSocketServer, &QWebSocketServer::newConnection, this, &RemoteServer::takeWebSocket);
    // Only the page itself may open the WebSocket: another page in a
    // guest's browser sends its own origin and is refused.
    connect(mwebSocketServer, &QWebSocketServer::originAuthenticationRequired, this,
            [this](QWebSocketCorsAuthenticator *authenticator) {
                authenticator->setAllowed(authenticator->origin() == origin());
            });
    // Started only once a connection arrives and stopped by drop when the map empties, so an idle
    // server does no timer work.
    mhousekeeping.setInterval(250);
    connect(&mhousekeeping, &QTimer::timeout, this, &RemoteServer::housekeeping);
    // Zero-interval single shot: many changed() calls within one pass of the event loop lead to a
    // single pushState.
    mpush.setSingleShot(true);
    mpush.setInterval(0);
    connect(&mpush, &QTimer::timeout, this, &RemoteServer::pushState);
    mround.changed = [this] {
        // A push already queued covers this change too, so the timer is not restarted.
        if (!mpush.isActive())
            mpush.start();
    };
}

RemoteServer::~RemoteServer()
{
    // The round outlives this object; clearing the callback keeps it from reaching a destroyed
    // server.
    mround.changed = nullptr;
    // Not ended by the host: what was kept stays for a start after a crash,
    // and the phones are not told to forget it.
    closeAll(false);
}

bool RemoteServer::start(const QHostAddress &address, quint16 port)
{
    // stop() clears connections, key and phones and removes the keep file, so nothing of an
    // earlier run carries over.
    stop();
    // A fresh key makes every QR code shown before useless.
    mkey = RemoteCrypto::randomBytes(RemoteProtocol::keyBytes);
    if (!mtcpServer->listen(address, port)) {
        // No key is left behind when the port could not be taken.
        mkey.clear();
        return false;
    }
    // Writes the new key and address at once, so a crash right after starting can still be
    // resumed.
    keep();
    return true;
}

bool RemoteServer::start(const RemoteKeep::Kept &kept)
{
    stop();
    // A kept port of 0 means nothing usable was kept; listening on any free port would leave
    // phones unable to find the server.
    if (kept.port == 0 || !mtcpServer->listen(kept.address, kept.port))
        return false;
    mkey = kept.key;
    mphones = kept.phones;
    // Numbering continues above the highest kept number: phones numbered 1 and 3 make the next one
    // 4.
    for (const PairedPhone &phone : std::as_const(mphones))
        mnextPhoneNumber = std::max(mnextPhoneNumber, phone.number + 1);
    // stop() above removed the keep file; this writes it again with what was restored.
    keep();
    emit phonesChanged();
    return true;
}

void RemoteServer::setKeepFile(const QString &path)
{
    mkeepFile = path;
    // If already listening, the current state is written at once.
    keep();
}

void RemoteServer::keep()
{
    // Nothing is written while stopped, so stop's removal of the file stands.
    if (mkeepFile.isEmpty() || !isListening())
        return;
    RemoteKeep::write(mkeepFile, {address(), port(), mkey, mphones});
}

void RemoteServer::stop()
{
    closeAll(true);
    if (!mkeepFile.isEmpty())
        RemoteKeep::remove(mkeepFile);
}

void RemoteServer::closeAll(bool tellPhones)
{
    mtcpServer->close();
    // Ids are collected first because drop erases entries from the map being walked.
    const QList<int> ids = [this] {
        QList<int> all;
        for (const auto &[id, connection] : mconnections)
            all.append(id);
        return all;
    }();
    for (int id : ids) {
        Connection &connection = mconnections.at(id);
        // A link still only greeted has not proven the key and is dropped without a message; the
        // others are told "off".
        if (tellPhones && connection.socket && connection.link &&
            connection.link->stage() != PhoneLink::Stage::Greeted)
            sendAway(connection, u"off"_s);
        drop(id);
    }
    // Key, phones and numbering are forgotten together, so a later start begins with phone number
    // 1.
    mkey.clear();
    const bool hadPhones = !mphones.isEmpty();
    mphones.clear();
    mnextPhoneNumber = 1;
    mhousekeeping.stop();
    if (hadPhones)
        emit phonesChanged();
}

bool RemoteServer::isListening() const
{
    return mtcpServer->isListening();
}

QHostAddress RemoteServer::address() const
{
    return mtcpServer->serverAddress();
}

quint16 RemoteServer::port() const
{
    return mtcpServer->serverPort();
}

QUrl RemoteServer::pageUrl() const
{
    if (!isListening())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(address().toString());
    url.setPort(port());
    url.setPath(u"/"_s);
    url.setFragment(u"k="_s + QString::fromLatin1(RemoteCrypto::toBase64Url(mkey)));
    return url;
}

QString RemoteServer::origin() const
{
    return pageUrl().adjusted(QUrl::RemovePath | QUrl::RemoveFragment).toString();
}

void RemoteServer::newKey()
{
    if (!isListening())
        return;
    // Only connections already in the WebSocket stage are sent away; a connection still upgrading
    // gets its link from the new key in takeWebSocket.
    mkey = RemoteCrypto::randomBytes(RemoteProtocol::keyBytes);
    QList<int> away;
    for (auto &[id, connection] : mconnections) {
        if (connection.stage == Stage::WebSocket)
            away.append(id);
    }
    for (int id : away) {
        sendAway(mconnections.at(id), u"newKey"_s);
        drop(id);
    }
    mphones.clear();
    mnextPhoneNumber = 1;
    keep();
    emit phonesChanged();
}

int RemoteServer::pendingCount() const
{
    // Counts every connection without an admitted link, so plain page loads count as well as
    // phones asking.
    return int(std::count_if(mconnections.cbegin(), mconnections.cend(),
                             [](const auto &entry) { return !entry.second.admitted(); }));
}

bool RemoteServer::isConnected(const QByteArray &phoneId) const
{
    for (const auto &[id, connection] : mconnections) {
        if (connection.link && connection.link->stage() == PhoneLink::Stage::Admitted &&
            connection.link->phoneId() == phoneId)
            return true;
    }
    return false;
}

void RemoteServer::disconnectPhone(const QByteArray &phoneId)
{
    // The phone is forgotten first, then its admitted connections end; keep() below then writes
    // the shorter list.
    mphones.removeIf([&](const PairedPhone &phone) { return phone.id == phoneId; });
    QList<int> away;
    for (auto &[id, connection] : mconnections) {
        if (connection.link && connection.link->stage() == PhoneLink::Stage::Admitted &&
            connection.link->phoneId() == phoneId)
            away.append(id);
    }
    for (int id : away) {
        sendAway(mconnections.at(id), u"disconnected"_s);
        drop(id);
    }
    keep();
    emit phonesChanged();
}

QList<RemoteServer::Request> RemoteServer::waitingRequests() const
{
    QList<Request> requests;
    for (const auto &[id, connection] : mconnections) {
        // requestId is non-zero only between a pairing offer or a moved resume and the host's
        // decision or the connection's end.
        if (connection.requestId != 0)
            requests.append(
                {connection.requestId, connection.link->offeredPhone().code,
                 connection.link->isReturning() ? connection.link->offeredPhone().number : 0});
    }
    return requests;
}

RemoteServer::Connections::iterator RemoteServer::findRequest(int requestId)
{
    return std::find_if(mconnections.begin(), mconnections.end(), [requestId](const auto &entry) {
        // Id 0 marks "no request", so it never matches.
        return requestId != 0 && entry.second.requestId == requestId;
    });
}

void RemoteServer::admit(int requestId)
{
    const auto it = findRequest(requestId);
    if (it == mconnections.end())
        return;
    const int id = it->first;
    Connection &connection = it->second;
    // Cleared before anything else: the connection no longer counts as waiting, and a later drop
    // emits no second pairingEnded.
    connection.requestId = 0;
    const bool returning = connection.link->isReturning();
    connection.socket->sendTextMessage(
        QString::fromUtf8(connection.link->admit(returning ? 0 : mnextPhoneNumber++, now())));
    PairedPhone phone = connection.link->offeredPhone();
    // The address it was let in from is what isTrusted and the moved check in receive compare
    // against.
    phone.address = connection.peer;
    const auto known = std::find_if(mphones.begin(), mphones.end(),
                                    [&](const PairedPhone &p) { return p.id == phone.id; });
    if (known != mphones.end())
        *known = phone; // let in again from where it is now
    else
        mphones.append(phone);
    connection.lastHeard = now();
    sendState(connection);
    // Any earlier admitted connection of the same phone ends, so one phone holds one admitted
    // connection.
    dropOtherConnections(id, phone.id);
    keep();
    emit pairingEnded(requestId);
    emit phonesChanged();
}

void RemoteServer::refuse(int requestId)
{
    const auto it = findRequest(requestId);
    if (it == mconnections.end())
        return;
    // drop below sees the request still set and emits pairingEnded.
    sendAway(it->second, u"host"_s);
    drop(it->first);
}

// --- connections and the page ---------------------------------------------

bool RemoteServer::isTrusted(const QHostAddress &peer) const
{
    // Any paired phone's address counts, whether that phone is connected now or not.
    return std::any_of(mphones.cbegin(), mphones.cend(),
                       [&](const PairedPhone &phone) { return phone.address == peer; });
}

bool RemoteServer::makeRoom(const QHostAddress &peer)
{
    // Pending connections by address, oldest first (ids rise with time).
    std::map<QString, QList<int>> byAddress;
    // Counts every connection not let in, across all addresses.
    int pending = 0;
    for (const auto &[id, connection] : mconnections) {
        if (!connection.admitted()) {
            byAddress[connection.peer.toString()].append(id);
            ++pending;
        }
    }
    const bool trusted = isTrusted(peer);
    // operator[] adds an empty list for a new address; that entry is trusted whenever the loop
    // below runs, so it is never chosen.
    const QList<int> &own = byAddress[peer.toString()];
    // With maxPendingPerAddress 8, a ninth pending connection from an untrusted address is
    // refused; from a trusted one its own oldest gives way.
    if (own.size() >= mlimits.maxPendingPerAddress) {
        if (!trusted)
            return false;
        drop(own.first()); // a phone let in gives way only to itself
        return true;
    }
    // Below the overall limit anyone may come in.
    if (pending < mlimits.maxPending)
        return true;
    if (!trusted)
        return false;
    // A phone let in comes back: the oldest connection of the address that
    // holds the most gives way.
    const QList<int> *crowded = nullptr;
    for (const auto &[address, ids] : byAddress) {
        // The untrusted address with the most pending connections is chosen; on a tie the first in
        // the map's order stays.
        if (!isTrusted(QHostAddress(address)) && (!crowded || ids.size() > crowded->size()))
            crowded = &ids;
    }
    if (!crowded || crowded->isEmpty())
        return false;
    // Lists were filled in ascending id order, so the first entry is that address's oldest
    // connection.
    const int victim = crowded->first();
    // Only a connection waiting for the host has a phone to tell; page loads are simply ended.
    if (Connection &connection = mconnections.at(victim); connection.requestId != 0)
        sendAway(connection, u"busy"_s);
    drop(victim);
    return true;
}

void RemoteServer::takeConnections()
{
    // Drains every connection queued since the last signal.
    while (QTcpSocket *socket = mtcpServer->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        if (!makeRoom(peer)) {
            // Told and closed at once; it takes no place.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The refused socket never enters the map; it deletes itself once closed.
            answer(socket, "503 Service Unavailable");
            socket->disconnectFromHost();
            continue;
        }
        const int id = mnextConnection++;
        Connection &connection = mconnections[id];
        connection.tcp = socket;
        connection.peer = peer;
        // The whole first request must arrive within requestMs; housekeeping ends it otherwise.
        connection.deadline = now() + mlimits.requestMs;
        // The lambdas capture the id, not the entry, so a dropped connection is simply not found.
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readRequest(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
        if (!mhousekeeping.isActive())
            mhousekeeping.start();
    }
}

void RemoteServer::readRequest(int id)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || it->second.stage != Stage::Http)
        return;
    Connection &connection = it->second;
    QTcpSocket *socket = connection.tcp;
    // The reader limits the header to maxRequestBytes and reports anything larger as refused.
    const HttpRequestReader reader({mlimits.maxRequestBytes});
    // Loops so that several requests already buffered on a kept-alive connection are all answered.
    while (socket && socket->bytesAvailable() > 0) {
        // Looked at, not taken: a WebSocket's handshake is read again by
        // the WebSocket server.
        const HttpRequestReader::Result request = reader.read(socket->peek(reader.lookAhead()));
        if (request.state == HttpRequestReader::Result::State::Refused) {
            answer(socket, request.status);
            drop(id);
            return;
        }
        // An incomplete head waits for the next readyRead; the deadline ends one that never
        // completes.
        if (request.state != HttpRequestReader::Result::State::Complete)
            return;
        const HttpRequestHead &head = request.head;
        if (head.method != "GET") {
            answer(socket, "405 Method Not Allowed");
            drop(id);
            return;
        }
        if (head.hasBody()) {
            answer(socket, "400 Bad Request");
            drop(id);
            return;
        }
        if (head.path == webSocketPath) {
            if (!head.upgradeWebSocket) {
                answer(socket, "400 Bad Request");
                drop(id);
                return;
            }
            // From here on the WebSocket server reads the socket; the
            // deadline still holds until its handshake is done.
            socket->disconnect(this);
            connection.stage = Stage::Upgrading;
            mwebSocketServer->handleConnection(socket);
            return;
        }
        // The request head is taken from the socket only now that it is answered here.
        socket->skip(request.headBytes);
        serve(connection, head.path, !head.closeAfter);
        if (head.closeAfter) {
            drop(id);
            return;
        }
        // Each answer gives the kept-alive connection a new requestMs for its next request.
        connection.deadline = now() + mlimits.requestMs;
    }
}

void RemoteServer::serve(Connection &connection, const QByteArray &path, bool keepAlive)
{
    // Only an exact path from the table is served; everything else gets the German 404 text.
    for (const HttpPageFile &file : pageFiles) {
        if (file.path == path) {
            answer(connection.tcp, "200 OK", file.type.toByteArray(), file.bytes(), keepAlive);
            return;
        }
    }
    answer(connection.tcp, "404 Not Found", "text/plain; charset=utf-8", "Nicht gefunden\n",
           keepAlive);
}

void RemoteServer::answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
                          const QByteArray &body, bool keepAlive)
{
    // Every answer, refusals included, carries the page's content security policy.
    socket->write(httpResponse(status, type, body, keepAlive, contentSecurity));
}

void RemoteServer::takeWebSocket()
{
    while (QWebSocket *socket = mwebSocketServer->nextPendingConnection()) {
        // The connection it grew from, by its peer's address and port.
        const auto it = std::find_if(mconnections.begin(), mconnections.end(), [&](auto &entry) {
            const Connection &c = entry.second;
            return c.stage == Stage::Upgrading && c.tcp &&
                   c.tcp->peerPort() == socket->peerPort() &&
                   c.tcp->peerAddress() == socket->peerAddress();
        });
        // An entry already dropped, or a server stopped meanwhile, leaves nothing to attach to, so
        // the socket is aborted.
        if (it == mconnections.end() || mkey.isEmpty()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int id = it->first;
        Connection &connection = it->second;
        // Owned by this server from now on, so it is deleted with it at the latest.
        socket->setParent(this);
        // Frames and messages above maxMessageBytes are refused by the socket itself.
        socket->setMaxAllowedIncomingFrameSize(quint64(mlimits.maxMessageBytes));
        socket->setMaxAllowedIncomingMessageSize(quint64(mlimits.maxMessageBytes));
        connection.stage = Stage::WebSocket;
        connection.socket = socket;
        // The link holds the key as it is now; a later newKey sends this connection away.
        connection.link = std::make_unique<PhoneLink>(mkey);
        connection.deadline = now() + mlimits.greetingMs;
        connection.lastHeard = now();
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &text) { receive(id, text.toUtf8()); });
        // The protocol is text only; any binary message ends the connection.
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, id] { drop(id); });
        connect(socket, &QWebSocket::pong, this, [this, id] {
            if (const auto found = mconnections.find(id); found != mconnections.end())
                found->second.lastHeard = now();
        });
        connect(socket, &QWebSocket::disconnected, this, [this, id] { drop(id); });
        // The phone hears hello first and must answer within greetingMs.
        socket->sendTextMessage(QString::fromUtf8(connection.link->hello(now())));
    }
}

// --- the protocol ---------------------------------------------------------

void RemoteServer::receive(int id, const QByteArray &text)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || !it->second.link)
        return;
    Connection &connection = it->second;
    // Any message counts as a sign of life, even one that ends the connection below.
    connection.lastHeard = now();
    const std::optional<RemoteProtocol::Incoming> in = RemoteProtocol::parse(text);
    using Kind = RemoteProtocol::Incoming::Kind;
    PhoneLink &link = *connection.link;
    // A message that does not parse ends the connection without an answer.
    if (!in) {
        drop(id);
        return;
    }
    switch (link.stage()) {
    case PhoneLink::Stage::Greeted:
        if (in->kind == Kind::Pair) {
            if (!link.proveKey(*in)) {
                sendAway(connection, u"key"_s); // untagged: the phone's key is not ours
                drop(id);
                return;
            }
            // With maxWaiting 3, a fourth phone asking while three wait is told "busy".
            if (waitingRequests().size() >= mlimits.maxWaiting) {
                sendAway(connection, u"busy"_s);
                drop(id);
                return;
            }
            const std::optional<PhoneLink::Offer> offer = link.offerPairing(*in, now());
            // A refused offer ends the connection without a reason.
            if (!offer) {
                drop(id);
                return;
            }
            connection.socket->sendTextMessage(QString::fromUtf8(offer->message));
            // From here the connection waits for admit or refuse, with pairingMs to get an answer.
            connection.requestId = mnextRequest++;
            connection.deadline = now() + mlimits.pairingMs;
            emit pairingRequested(connection.requestId, offer->phone.code);
            return;
        }
        if (in->kind == Kind::Resume) {
            const auto phone = std::find_if(mphones.cbegin(), mphones.cend(),
                                            [&](const auto &p) { return p.id == in->phoneId; });
            // From another address than it was let in from: its secret may
            // have been read off the phone, so the host decides again.
            const bool moved = phone != mphones.cend() && phone->address != connection.peer;
            // An unknown phone id and a failed resume get the same answer, "unknown".
            if (phone == mphones.cend() || !link.resume(*in, *phone, moved)) {
                sendAway(connection, u"unknown"_s);
                drop(id);
                return;
            }
            if (moved) {
                if (waitingRequests().size() >= mlimits.maxWaiting) {
                    sendAway(connection, u"busy"_s);
                    drop(id);
                    return;
                }
                // The phone is told to wait; waitingRequests reports it with its earlier number,
                // as its link is returning.
                sendTo(connection, {{"t"_L1, u"ask"_s}});
                connection.requestId = mnextRequest++;
                connection.deadline = now() + mlimits.pairingMs;
                emit pairingRequested(connection.requestId, phone->code);
                return;
            }
            const QByteArray phoneId = phone->id;
            // Welcome goes before the state so the phone knows it is in when the state arrives.
            connection.socket->sendTextMessage(QString::fromUtf8(link.welcome(now())));
            sendState(connection);
            dropOtherConnections(id, phoneId);
            // The phone counts as connected again.
            emit phonesChanged();
            return;
        }
        break;
    case PhoneLink::Stage::AwaitingHost:
        break; // a phone not let in has nothing to say
    case PhoneLink::Stage::Admitted:
        if (in->kind == Kind::Command) {
            runCommand(id, *in);
            return;
        }
        break;
    }
    // Anything the stage does not expect ends the connection, such as a command before admission
    // or a second pair.
    drop(id);
}

void RemoteServer::dropOtherConnections(int id, const QByteArray &phoneId)
{
    // The phone's earlier connection is dead to it: it made this one.
    QList<int> old;
    for (const auto &[other, connection] : mconnections) {
        // Only admitted connections of the same phone go; one of it still waiting for the host
        // stays.
        if (other != id && connection.admitted() && connection.link->phoneId() == phoneId)
            old.append(other);
    }
    for (int other : old)
        drop(other);
}

void RemoteServer::runCommand(int id, const RemoteProtocol::Incoming &command)
{
    Connection &connection = mconnections.at(id);
    // The result echoes the command's counter so the phone can match it to its tap.
    QJsonObject result{{"t"_L1, u"result"_s}, {"n"_L1, double(command.counter)}};
    switch (connection.link->check(command, now())) {
    case PhoneLink::Verdict::WrongTag:
    case PhoneLink::Verdict::Replayed:
        drop(id); // a real phone never does this: someone else speaks for it
        return;
    // A late command is not run but still answered, asking for another tap.
    case PhoneLink::Verdict::Stale:
        result.insert("text"_L1, u"Kam zu spät an und wurde nicht ausgeführt. Bitte noch "
                                 u"einmal tippen."_s);
        sendTo(connection, result);
        return;
    case PhoneLink::Verdict::Accepted:
        break;
    }
    const QString refusal = mround.run(*RemoteProtocol::commandNamed(command.name, command.row));
    if (!refusal.isEmpty())
        result.insert("text"_L1, refusal);
    // Looked up again: running the step can lead back into this server, so the reference from
    // above is not relied on.
    if (const auto it = mconnections.find(id); it != mconnections.end())
        sendTo(it->second, result);
}

void RemoteServer::sendTo(Connection &connection, const QJsonObject &object)
{
    // HTTP connections and sockets without a link get nothing.
    if (connection.socket && connection.link)
        connection.socket->sendTextMessage(
            QString::fromUtf8(connection.link->stamped(object, now())));
}

void RemoteServer::sendAway(Connection &connection, const QString &why)
{
    sendTo(connection, {{"t"_L1, u"away"_s}, {"why"_L1, why}});
}

void RemoteServer::sendState(Connection &connection)
{
    // Sent to one connection at once, outside the deduplication in pushState.
    sendTo(connection, RemoteProtocol::stateObject(mround.view()));
}

void RemoteServer::pushState()
{
    const RoundView view = mround.view();
    // The first push always goes out; after that only a changed view does.
    if (mviewSent && view == mlastView)
        return; // nothing a phone shows has changed
    mlastView = view;
    mviewSent = true;
    const QJsonObject state = RemoteProtocol::stateObject(view);
    // Only admitted phones get the state; the others are not allowed to see the round.
    for (auto &[id, connection] : mconnections) {
        if (connection.link && connection.link->stage() == PhoneLink::Stage::Admitted)
            sendTo(connection, state);
    }
}

// --- ending connections and keeping them within bounds ---------------------

void RemoteServer::drop(int id)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end())
        return;
    // Moved out and erased before any closing, so a disconnected signal raised during closing
    // finds no entry.
    Connection connection = std::move(it->second);
    mconnections.erase(it);
    // Judged before closing, as it decides whether phonesChanged is emitted.
    const bool wasPhone = connection.link && connection.link->stage() == PhoneLink::Stage::Admitted;
    // Whatever was written still goes out; the socket is deleted once closed.
    const auto closeGently = [this](QAbstractSocket *socket) {
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
            return;
        }
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
    };
    if (connection.socket) {
        QWebSocket *socket = connection.socket;
        socket->disconnect(this);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
        } else {
            socket->close();
            // A peer that never answers the closing handshake is cut off.
            QTimer::singleShot(closeGraceMs, socket, [socket] { socket->abort(); });
        }
    } else if (connection.tcp && connection.stage == Stage::Http) {
        closeGently(connection.tcp);
    } else if (connection.tcp) {
        // During the handshake the TCP socket belongs to the WebSocket server, so it is only
        // aborted here.
        connection.tcp->abort(); // mid-handshake: the WebSocket server deletes it
    }
    // A pending request ending without admit reports its end to the host here.
    if (connection.requestId != 0)
        emit pairingEnded(connection.requestId);
    if (wasPhone)
        emit phonesChanged();
    if (mconnections.empty())
        mhousekeeping.stop();
}

void RemoteServer::housekeeping()
{
    const qint64 t = now();
    // Beats come every beatMs (2000) on ticks of 250 ms, so about every eighth tick.
    const bool beat = t - mlastBeat >= mlimits.beatMs;
    if (beat)
        mlastBeat = t;
    QList<int> expired;
    for (auto &[id, connection] : mconnections) {
        const bool admitted =
            connection.link && connection.link->stage() == PhoneLink::Stage::Admitted;
        // The QPointer became null once the handshake failed and the TCP socket was deleted.
        if (connection.stage == Stage::Upgrading && !connection.tcp) {
            expired.append(id); // its handshake failed and the socket is gone
        } else if (admitted ? t - connection.lastHeard > mlimits.idleMs : t > connection.deadline) {
            expired.append(id);
        } else if (beat && connection.socket) {
            connection.socket->ping();
            if (admitted)
                sendTo(connection, {{"t"_L1, u"beat"_s}});
        }
    }
    // Dropped after the walk, as drop erases map entries.
    for (int id : expired) {
        Connection &connection = mconnections.at(id);
        // A phone waiting for the host learns it timed out; other expired connections end without
        // a message.
        if (connection.link && connection.link->stage() == PhoneLink::Stage::AwaitingHost)
            sendAway(connection, u"timeout"_s);
        drop(id);
    }
}
