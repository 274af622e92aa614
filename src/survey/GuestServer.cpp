/*
 * Runs a small HTTP server for a live survey's guests on a thread of its own, while answers are
 * handled on the thread of the GuestServer object. The Door owns the listening socket and every
 * connection: it reads requests into a connection's buffer, serves the page files and the cached
 * state JSON itself, and checks a POST of answers before handing it over through the Submit
 * callback. GuestServer passes the answers to the LiveSurvey and sends the outcome back to
 * Door::replied with a queued call. Shared carries the survey's state to the door under its mutex,
 * and per-address counts in one-minute windows limit connections, requests and new guest ids.
 */
#include "GuestServer.h"

#include "LiveSurvey.h"

#include "common/HttpRequest.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <sys/resource.h>
#include <sys/socket.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Served to a GET whose path matches exactly, with the resource's bytes and the type given here.
constexpr HttpPageFile pageFiles[] = {
    {"/", u":/guests/index.html", "text/html; charset=utf-8"},
    {"/gast.js", u":/guests/gast.js", "text/javascript; charset=utf-8"},
    {"/gast.css", u":/guests/gast.css", "text/css; charset=utf-8"},
};
// Answered with Shared::state, from which the page learns whether the survey is open and, if so,
// its id, questions and longest answer.
constexpr QByteArrayView statePath = "/stand";
// The only path a POST is taken on; its JSON body carries survey, guest, secret and answers.
constexpr QByteArrayView answersPath = "/antworten";
// The length of a per-address counting window, and how long an address without connections is
// kept.
constexpr qint64 minuteMs = 60000;
// Passed to httpResponse with every response: content only from the server's own origin, no base
// URI, no form targets and no framing by other pages.
constexpr QByteArrayView contentSecurity = "default-src 'self'; base-uri 'none'; "
                                           "form-action 'none'; frame-ancestors 'none'";

// Compact output keeps the state and every JSON reply small.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The body of each JSON refusal, for example {"error":"closed"} for answers to a survey that is
// over.
QByteArray error(const QString &what)
{
    return json({{u"error"_s, what}});
}
} // namespace

// What the survey's thread tells the door, and what the door counts for it.
struct GuestServer::Shared
{
    // Guards open, surveyId, state and knownGuests, which the survey's thread writes and the
    // door's thread reads.
    std::mutex mutex;
    bool open = false;
    QByteArray surveyId;
    // Starts closed, so a page that asks before any survey is set is told the survey is over.
    QByteArray state = json({{u"open"_s, false}}); // the answer to "/stand"
    // Guest ids the survey already has; answers from them are not counted against the per-address
    // limit on new guests.
    std::set<QByteArray> knownGuests;
    // Written by the door after each connection added or dropped, and read by connectionCount()
    // without the mutex.
    std::atomic<int> connections = 0;
    // Raised for answers to a closed survey, too many new guests from one address, and forged or
    // malformed answers; not for empty or unstored ones.
    std::atomic<int> refused = 0;
};

// The door itself: the listening socket and every guest's connection, on the
// door's thread. What a guest sends is read and checked here; answers go on
// to the survey's thread, and their outcome comes back.
class GuestServer::Door : public QObject
{
public:
    using Submit =
        std::function<void(int connection, const QByteArray &surveyId, const QByteArray &guest,
                           const QByteArray &secret, const QStringList &answers)>;

    // The timer and the server are the door's children, so moveToThread takes them along to the
    // door's thread.
    Door(const Limits &limits, std::shared_ptr<Shared> shared, Submit submit)
        : mlimits(limits), mreader({limits.maxHeadBytes, limits.maxBodyBytes, true}),
          mshared(std::move(shared)), msubmit(std::move(submit)), mtcpServer(new QTcpServer(this)),
          mhousekeeping(new QTimer(this))
    {
        mclock.start();
        // At most 64 accepted sockets wait for takeConnections; beyond that QTcpServer stops
        // accepting until they are taken.
        mtcpServer->setMaxPendingConnections(64);
        connect(mtcpServer, &QTcpServer::newConnection, this, &Door::takeConnections);
        // A request past its deadline is cut off at most this late: one due at 5000 ms goes by
        // 5250 ms.
        mhousekeeping->setInterval(250);
        connect(mhousekeeping, &QTimer::timeout, this, &Door::housekeeping);
    }

    // The address and port listened on; a null address when it cannot.
    std::pair<QHostAddress, quint16> start(const QHostAddress &address, quint16 port);
    // Closes the listener, drops every connection and forgets every address; start() calls it
    // first, so a second start replaces the first.
    void stop();
    // The survey's outcome for answers the connection sent; none: the
    // survey is over.
    void replied(int id, std::optional<LiveSurveyData::Outcome> outcome, bool stored);

private:
    // Reading takes the next request and is held to the deadline; Waiting has answers with the
    // survey, so nothing more is read and no deadline applies until the reply.
    enum class Stage { Reading, Waiting };
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QHostAddress address;
        QByteArray buffer;
        Stage stage = Stage::Reading;
        bool closeAfter = false; // the request waiting asked to close afterwards
        // Time on mclock by which the next request must be whole, reset on connecting and after
        // each response.
        qint64 deadline = 0;
    };
    // Counts for one peer address, keyed by its text form: connections are live ones, while
    // requests and newGuests belong to the window begun at windowStart.
    struct PerAddress
    {
        int connections = 0;
        qint64 windowStart = 0;
        int requests = 0;
        int newGuests = 0;
    };

    void takeConnections();
    void readRequests(int id);
    // What to answer the request at the start of the buffer; false while it
    // is not complete.
    bool handleRequest(int id, Connection &connection);
    void takeAnswers(int id, Connection &connection, const QByteArray &body);
    void answer(int id, const QByteArray &status, const QByteArray &type = {},
                const QByteArray &body = {}, bool keepAlive = true);
    void answerJson(int id, const QByteArray &status, const QByteArray &json);
    void refuse(int id, const QByteArray &status);
    void drop(int id);
    void housekeeping();
    PerAddress &counts(const QHostAddress &address);
    qint64 now() const { return mclock.elapsed(); }

    Limits mlimits;
    HttpRequestReader mreader;
    std::shared_ptr<Shared> mshared;
    Submit msubmit;
    QTcpServer *mtcpServer;
    QTimer *mhousekeeping;
    // Scheme, host and port as built in start(), compared byte for byte with the Origin of each
    // POST.
    QByteArray morigin;
    // Ids come from an increasing counter, so a queued reply for a connection dropped meanwhile
    // finds no entry and does nothing.
    std::map<int, Connection> mconnections;
    QHash<QString, PerAddress> maddresses;
    int mnextConnection = 1;
    QElapsedTimer mclock;
};

// Port 0 lets the system choose; the pair returned carries the real port. On failure the pair is
// empty, and its port 0 reads as not listening.
std::pair<QHostAddress, quint16> GuestServer::Door::start(const QHostAddress &address, quint16 port)
{
    stop();
    if (!mtcpServer->listen(address, port))
        return {};
    QUrl origin;
    origin.setScheme(u"http"_s);
    origin.setHost(mtcpServer->serverAddress().toString());
    origin.setPort(mtcpServer->serverPort());
    morigin = origin.toString().toLatin1();
    mhousekeeping->start();
    return {mtcpServer->serverAddress(), mtcpServer->serverPort()};
}

// Ids are collected before dropping, because drop erases from the map being walked.
void GuestServer::Door::stop()
{
    mtcpServer->close();
    QList<int> ids;
    for (const auto &[id, connection] : mconnections)
        ids.append(id);
    for (int id : ids)
        drop(id);
    // Also starts every address's rate window afresh.
    maddresses.clear();
    mhousekeeping->stop();
}

// Resets the window lazily: the first call a minute or more after windowStart zeroes requests and
// newGuests, e.g. a window begun at 10000 ms restarts at the first call from 70000 ms. Connections
// are kept, as they count live sockets.
GuestServer::Door::PerAddress &GuestServer::Door::counts(const QHostAddress &address)
{
    PerAddress &entry = maddresses[address.toString()];
    if (now() - entry.windowStart >= minuteMs) {
        entry.windowStart = now();
        entry.requests = 0;
        entry.newGuests = 0;
    }
    return entry;
}

void GuestServer::Door::takeConnections()
{
    // Takes every pending socket, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = mtcpServer->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        PerAddress &perAddress = counts(address);
        // Checked against live connections: with the defaults, a 401st socket overall or a 17th
        // from one address gets a bare 503.
        if (int(mconnections.size()) >= mlimits.maxConnections ||
            perAddress.connections >= mlimits.maxConnectionsPerAddress) {
            // Told and closed at once; it takes no place.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
            continue;
        }
        ++perAddress.connections;
        const int id = mnextConnection++;
        Connection &connection = mconnections[id];
        // Published for connectionCount() on the survey's thread.
        mshared->connections = int(mconnections.size());
        connection.socket = socket;
        connection.address = address;
        // The first request must be whole within requestMs of connecting.
        connection.deadline = now() + mlimits.requestMs;
        // Caps what the socket buffers unread at one largest head and body plus a byte.
        socket->setReadBufferSize(mlimits.maxHeadBytes + mlimits.maxBodyBytes + 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readRequests(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
    }
}

// Handles pipelined requests in turn until one is incomplete, the connection waits for the survey,
// or it was dropped; the id is looked up again each turn because answering may erase the
// connection.
void GuestServer::Door::readRequests(int id)
{
    auto it = mconnections.find(id);
    while (it != mconnections.end() && it->second.stage == Stage::Reading) {
        Connection &connection = it->second;
        // The socket may already be gone while its buffer still holds requests.
        if (connection.socket)
            connection.buffer += connection.socket->readAll();
        if (!handleRequest(id, connection))
            return;
        it = mconnections.find(id);
    }
}

// True only after a GET answered with keep-alive, which tells readRequests to look for a further
// request; every refusal closes the connection and returns false.
bool GuestServer::Door::handleRequest(int id, Connection &connection)
{
    using State = HttpRequestReader::Result::State;
    const HttpRequestReader::Result request = mreader.read(connection.buffer);
    // A request the reader refuses gets the status it names and is closed; the state check below
    // then returns false.
    if (request.state == State::Refused)
        refuse(id, request.status);
    if (request.state != State::Complete)
        return false; // a request still coming has the request's time
    const HttpRequestHead &head = request.head;
    // Only this request's bytes are removed; one sent behind it stays for the next turn.
    connection.buffer.remove(0, request.totalBytes);

    PerAddress &perAddress = counts(connection.address);
    // Counted per address over all its connections once a request is whole: with the default 240,
    // the 241st in a window gets 429 and is closed.
    if (++perAddress.requests > mlimits.requestsPerMinute) {
        refuse(id, "429 Too Many Requests");
        return false;
    }
    const bool keepAlive = !head.closeAfter;
    // A GET with a body is not served and falls through to the 404 below.
    if (head.method == "GET" && head.contentLength == 0) {
        for (const HttpPageFile &file : pageFiles) {
            if (file.path == head.path) {
                answer(id, "200 OK", file.type.toByteArray(), file.bytes(), keepAlive);
                return keepAlive;
            }
        }
        if (head.path == statePath) {
            QByteArray state;
            {
                // Copied under the lock, as surveyChanged may replace it meanwhile; the write to
                // the socket happens outside the lock.
                std::lock_guard lock(mshared->mutex);
                state = mshared->state;
            }
            answer(id, "200 OK", "application/json", state, keepAlive);
            return keepAlive;
        }
        refuse(id, "404 Not Found");
        return false;
    }
    // A missing Origin passes while a present one must equal morigin, and the type only has to
    // start with application/json, so a charset parameter is allowed.
    if (head.method == "POST" && head.path == answersPath) {
        // Only the page itself: a page elsewhere would send its own origin,
        // and a form of another page cannot send JSON without asking first.
        if ((!head.origin.isEmpty() && head.origin != morigin) ||
            !head.contentType.startsWith("application/json")) {
            refuse(id, "403 Forbidden");
            return false;
        }
        // Kept for the reply written later by answerJson, which then closes the connection if the
        // request asked to.
        connection.closeAfter = head.closeAfter;
        takeAnswers(id, connection, request.body);
        return false; // the reply follows once the answer is on disk
    }
    // Other paths under GET or POST are unknown; any other method gets 405.
    refuse(id, head.method == "GET" || head.method == "POST" ? "404 Not Found"
                                                             : "405 Method Not Allowed");
    return false;
}

// Checks the body without the survey: it must be valid UTF-8 and its answers array, if any, must
// hold only strings. Missing or non-string fields, or a body that is not a JSON object, leave
// empty values for the checks below and the survey to judge.
void GuestServer::Door::takeAnswers(int id, Connection &connection, const QByteArray &body)
{
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError()) {
        refuse(id, "400 Bad Request");
        return;
    }
    // fromJson takes bytes, so the checked text is encoded again.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonArray list = object.value(u"answers"_s).toArray();
    QStringList answers;
    for (const QJsonValue &value : list) {
        if (!value.isString()) {
            refuse(id, "400 Bad Request");
            return;
        }
        answers.append(value.toString());
    }
    const QByteArray survey = object.value(u"survey"_s).toString().toLatin1();
    const QByteArray guest = object.value(u"guest"_s).toString().toLatin1();
    const QByteArray secret = object.value(u"secret"_s).toString().toLatin1();
    bool open = false;
    bool known = false;
    {
        std::lock_guard lock(mshared->mutex);
        // Read under one lock, so both come from the same survey state.
        open = mshared->open && survey == mshared->surveyId;
        known = !guest.isEmpty() && mshared->knownGuests.count(guest) > 0;
    }
    // Answered as if the survey had said it is closed; Waiting is set first so answerJson returns
    // the connection to Reading afterwards.
    if (!open) {
        connection.stage = Stage::Waiting;
        replied(id, std::nullopt, false);
        return;
    }
    // Only when the survey is open, and only for ids it does not know: with the default 6, the
    // seventh new id from one address in a window is refused, while known guests are held only to
    // requestsPerMinute.
    if (!known && ++counts(connection.address).newGuests > mlimits.newGuestsPerMinute) {
        ++mshared->refused;
        refuse(id, "429 Too Many Requests");
        return;
    }
    // From here the deadline no longer applies; msubmit hands the answers over to the survey's
    // thread.
    connection.stage = Stage::Waiting;
    msubmit(id, survey, guest, secret, answers);
}

// Maps the outcome to a status: none is 409 closed, Accepted is 200 if stored and 503 notStored if
// not, Empty is 422, Forged 403 and Malformed 400.
void GuestServer::Door::replied(int id, std::optional<LiveSurveyData::Outcome> outcome, bool stored)
{
    using O = LiveSurveyData::Outcome;
    if (!outcome) {
        ++mshared->refused;
        answerJson(id, "409 Conflict", error(u"closed"_s));
        return;
    }
    switch (*outcome) {
    case O::Accepted:
        if (stored)
            answerJson(id, "200 OK", json({{u"ok"_s, true}}));
        else
            answerJson(id, "503 Service Unavailable", error(u"notStored"_s));
        return;
    case O::Empty:
        answerJson(id, "422 Unprocessable Content", error(u"empty"_s));
        return;
    case O::Forged:
        ++mshared->refused;
        answerJson(id, "403 Forbidden", error(u"forged"_s));
        return;
    case O::Malformed:
        ++mshared->refused;
        answerJson(id, "400 Bad Request", error(u"malformed"_s));
        return;
    }
}

// A reply for a connection dropped meanwhile ends here.
void GuestServer::Door::answerJson(int id, const QByteArray &status, const QByteArray &body)
{
    const auto waiting = mconnections.find(id);
    if (waiting == mconnections.end())
        return;
    // Honours a close the waiting request asked for; answer then drops the connection and the
    // lookup below finds nothing.
    answer(id, status, "application/json", body, !waiting->second.closeAfter);
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || it->second.stage != Stage::Waiting)
        return;
    // answer has just reset the deadline, so the next request has requestMs from now.
    it->second.stage = Stage::Reading;
    // A request sent behind this one is read once the reply is out.
    if (!it->second.buffer.isEmpty() ||
        (it->second.socket && it->second.socket->bytesAvailable() > 0))
        QTimer::singleShot(0, this, [this, id] { readRequests(id); });
}

// Writes one response and restarts the deadline; without keep-alive the connection is dropped,
// which closes it gently once the response is out.
void GuestServer::Door::answer(int id, const QByteArray &status, const QByteArray &type,
                               const QByteArray &body, bool keepAlive)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || !it->second.socket)
        return;
    it->second.socket->write(httpResponse(status, type, body, keepAlive, contentSecurity));
    it->second.deadline = now() + mlimits.requestMs;
    if (!keepAlive)
        drop(id);
}

void GuestServer::Door::refuse(int id, const QByteArray &status)
{
    // The body is the status without its code, e.g. "404 Not Found" gives "Not Found" and a
    // newline; a refusal closes the connection.
    answer(id, status, "text/plain; charset=utf-8", status.mid(4) + '\n', false);
}

// Frees the connection's place in its address's count, never below zero.
void GuestServer::Door::drop(int id)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end())
        return;
    const auto found = maddresses.find(it->second.address.toString());
    if (found != maddresses.end())
        found->connections = std::max(0, found->connections - 1);
    if (QTcpSocket *socket = it->second.socket) {
        // Detaches the door's readyRead and disconnected handlers, so no late signal reaches
        // readRequests or drop for this id.
        socket->disconnect(this);
        // A socket no longer connected is closed and deleted at once.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->abort();
            socket->deleteLater();
        } else {
            // Closed gently: once what was written has gone out, only our
            // side is shut, and what the peer still sends is thrown away
            // until it closes too. Closing at once with its requests unread
            // would reset the connection, and the peer's system would throw
            // away our answer before the guest's page read it. A peer that
            // never closes is cut off.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            // Shuts the write side only when nothing is left to write; bytesWritten calls it again
            // after each chunk until then.
            const auto shutWhenWritten = [socket] {
                if (socket->bytesToWrite() == 0)
                    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, shutWhenWritten);
            shutWhenWritten();
            // Discards what is already buffered unread.
            socket->readAll();
            // With the socket as context, the timer does nothing if the socket was deleted before
            // it fires.
            QTimer::singleShot(2000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
    }
    // The entry is erased only after the socket is dealt with, as the iterator's values are used
    // above.
    mconnections.erase(it);
    mshared->connections = int(mconnections.size());
}

// Runs every 250 ms while listening.
void GuestServer::Door::housekeeping()
{
    QList<int> late;
    for (const auto &[id, connection] : mconnections) {
        // A connection waiting for the disk is not the guest's fault.
        if (connection.stage == Stage::Reading && now() > connection.deadline)
            late.append(id);
    }
    // Collected first, since drop and refuse erase from the map. Nothing buffered means an idle
    // keep-alive connection, dropped quietly; part of a request gets 408 and is closed.
    for (int id : late) {
        if (mconnections.at(id).buffer.isEmpty())
            drop(id); // an idle connection kept open by the browser
        else
            refuse(id, "408 Request Timeout");
    }
    // Addresses quiet for a minute are forgotten.
    for (auto it = maddresses.begin(); it != maddresses.end();) {
        // Addresses with live connections stay, so their counts remain right when those
        // connections drop.
        if (it->connections == 0 && now() - it->windowStart >= minuteMs)
            it = maddresses.erase(it);
        else
            ++it;
    }
}

// --- on the survey's thread ------------------------------------------------

GuestServer::GuestServer(QObject *parent) : GuestServer(Limits{}, parent) {}

// The door is built here, moved to mthread before the thread starts, and reached later only
// through calls queued to that thread.
GuestServer::GuestServer(const Limits &limits, QObject *parent)
    : QObject(parent), mshared(std::make_shared<Shared>()), mthread(new QThread(this))
{
    mthread->setObjectName(u"GuestServer"_s);
    mdoor = new Door(limits, mshared,
                     [this](int connection, const QByteArray &surveyId, const QByteArray &guest,
                            const QByteArray &secret, const QStringList &answers) {
                         // On the door's thread: handed over to this one.
                         QMetaObject::invokeMethod(this, [=, this] {
                             // The lambda runs on the door's thread; invokeMethod queues submit to
                             // this object's thread.
                             submit(connection, surveyId, guest, secret, answers);
                         });
                     });
    mdoor->moveToThread(mthread);
    // The door is deleted once the thread finishes.
    connect(mthread, &QThread::finished, mdoor, &QObject::deleteLater);
    // The console comes first: a crowd of guests waits for a core rather
    // than the host's window (on Linux, a thread has a niceness of its own).
    connect(
        mthread, &QThread::started, mdoor, [] { setpriority(PRIO_PROCESS, 0, 5); },
        Qt::DirectConnection);
    mthread->start();
}

// stop() needs the thread still running, since it blocks on a call into the door; only then does
// the thread quit.
GuestServer::~GuestServer()
{
    stop();
    mthread->quit();
    mthread->wait();
}

bool GuestServer::start(const QHostAddress &address, quint16 port)
{
    std::pair<QHostAddress, quint16> listening;
    // Blocks until the door's thread has run start, so listening is filled before it is read;
    // calling it from the door's thread would deadlock.
    QMetaObject::invokeMethod(
        mdoor, [&] { listening = mdoor->start(address, port); }, Qt::BlockingQueuedConnection);
    maddress = listening.first;
    mport = listening.second;
    // Port 0 means the door could not listen.
    return mport != 0;
}

void GuestServer::stop()
{
    // Blocks like start, so every connection is dropped before the port is cleared.
    QMetaObject::invokeMethod(
        mdoor, [this] { mdoor->stop(); }, Qt::BlockingQueuedConnection);
    maddress.clear();
    mport = 0;
}

// Empty while not listening; otherwise http, the bound address and port, and the path "/".
QUrl GuestServer::pageUrl() const
{
    if (!isListening())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(maddress.toString());
    url.setPort(mport);
    url.setPath(u"/"_s);
    return url;
}

int GuestServer::connectionCount() const
{
    // An atomic the door updates, read without the lock.
    return mshared->connections;
}

int GuestServer::refusedCount() const
{
    return mshared->refused;
}

// Detaches the old survey's signals to this object, so only the new one's openChanged refreshes
// the shared state, which is rebuilt at once.
void GuestServer::setSurvey(LiveSurvey *survey)
{
    if (msurvey)
        msurvey->disconnect(this);
    msurvey = survey;
    if (survey)
        connect(survey, &LiveSurvey::openChanged, this, &GuestServer::surveyChanged);
    surveyChanged();
}

// Rebuilds everything the door sees under one lock; known guests are refilled from the survey's
// guests, so after a reopen those already answering are not counted as new.
void GuestServer::surveyChanged()
{
    std::lock_guard lock(mshared->mutex);
    mshared->knownGuests.clear();
    if (!msurvey || !msurvey->isOpen()) {
        mshared->open = false;
        mshared->surveyId.clear();
        mshared->state = json({{u"open"_s, false}});
        return;
    }
    const LiveSurveyData &data = msurvey->data();
    mshared->open = true;
    mshared->surveyId = data.surveyId;
    mshared->state = json({{u"open"_s, true},
                           {u"survey"_s, QString::fromLatin1(data.surveyId)},
                           {u"maxLength"_s, LiveSurveyData::maxAnswerLength},
                           {u"questions"_s, QJsonArray::fromStringList(data.questions)}});
    for (const LiveGuest &guest : data.guests)
        mshared->knownGuests.insert(guest.id);
}

// Runs on this thread for answers the door read whole and checked.
void GuestServer::submit(int connection, const QByteArray &surveyId, const QByteArray &guest,
                         const QByteArray &secret, const QStringList &answers)
{
    QPointer<Door> door(mdoor);
    // The outcome goes back queued to the door's thread, and is dropped if the door is gone.
    const auto reply = [door, connection](std::optional<LiveSurveyData::Outcome> outcome,
                                          bool stored) {
        if (door)
            QMetaObject::invokeMethod(door, [door, connection, outcome, stored] {
                door->replied(connection, outcome, stored);
            });
    };
    // The survey may have ended while the answers were on their way.
    if (!msurvey || !msurvey->isOpen() || msurvey->data().surveyId != surveyId) {
        reply(std::nullopt, false);
        return;
    }
    QPointer<GuestServer> self(this);
    msurvey->submit(guest, secret, answers,
                    [self, reply, guest](LiveSurveyData::Outcome outcome, bool stored) {
                        // Added at once, so the guest's next answers count as known without
                        // waiting for openChanged.
                        if (self && outcome == LiveSurveyData::Outcome::Accepted) {
                            std::lock_guard lock(self->mshared->mutex);
                            self->mshared->knownGuests.insert(guest);
                        }
                        reply(outcome, stored);
                    });
}
