#include "GuestServer.h"

#include "LiveSurvey.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace {
struct PageFile
{
    QByteArrayView path;
    const char16_t *resource;
    QByteArrayView type;
};
constexpr PageFile pageFiles[] = {
    {"/", u":/guests/index.html", "text/html; charset=utf-8"},
    {"/gast.js", u":/guests/gast.js", "text/javascript; charset=utf-8"},
    {"/gast.css", u":/guests/gast.css", "text/css; charset=utf-8"},
};
constexpr QByteArrayView statePath = "/stand";
constexpr QByteArrayView answersPath = "/antworten";
constexpr qint64 minuteMs = 60000;

struct Head
{
    QByteArray method;
    QByteArray path;
    QByteArray origin;
    QByteArray contentType;
    qint64 contentLength = 0;
    bool closeAfter = false;
    bool chunked = false;
};

// A request's head in plain HTTP/1.x: printable ASCII only, each header once
// where it matters.
std::optional<Head> parseHead(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u >= 0x7f)
            return std::nullopt;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1."))
        return std::nullopt;
    Head head;
    head.method = first.at(0);
    head.path = first.at(1);
    if (const qsizetype query = head.path.indexOf('?'); query >= 0)
        head.path.truncate(query);
    head.closeAfter = first.at(2) != "HTTP/1.1";
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "connection") {
            head.closeAfter = value.toLower().contains("close");
        } else if (name == "content-length") {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            if (!ok || length < 0 || lengthSeen)
                return std::nullopt;
            head.contentLength = length;
            lengthSeen = true;
        } else if (name == "transfer-encoding") {
            head.chunked = true;
        } else if (name == "origin") {
            head.origin = value;
        } else if (name == "content-type") {
            head.contentType = value.toLower();
        }
    }
    return head;
}

// The page's files, read from the resources once: a crowd loads them hundreds
// of times within a minute.
QByteArray pageFile(const PageFile &file)
{
    static const QHash<QByteArray, QByteArray> files = [] {
        QHash<QByteArray, QByteArray> all;
        for (const PageFile &f : pageFiles) {
            QFile resource(QString::fromUtf16(f.resource));
            all.insert(f.path.toByteArray(),
                       resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray());
        }
        return all;
    }();
    return files.value(file.path.toByteArray());
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray error(const QString &what)
{
    return json({{u"error"_s, what}});
}
} // namespace

GuestServer::GuestServer(QObject *parent) : GuestServer(Limits{}, parent) {}

GuestServer::GuestServer(const Limits &limits, QObject *parent)
    : QObject(parent), mlimits(limits), mtcpServer(new QTcpServer(this))
{
    mclock.start();
    mtcpServer->setMaxPendingConnections(64);
    connect(mtcpServer, &QTcpServer::newConnection, this, &GuestServer::takeConnections);
    mhousekeeping.setInterval(250);
    connect(&mhousekeeping, &QTimer::timeout, this, &GuestServer::housekeeping);
}

GuestServer::~GuestServer()
{
    stop();
}

bool GuestServer::start(const QHostAddress &address, quint16 port)
{
    stop();
    if (!mtcpServer->listen(address, port))
        return false;
    mhousekeeping.start();
    return true;
}

void GuestServer::stop()
{
    mtcpServer->close();
    QList<int> ids;
    for (const auto &[id, connection] : mconnections)
        ids.append(id);
    for (int id : ids)
        drop(id);
    maddresses.clear();
    mhousekeeping.stop();
}

bool GuestServer::isListening() const
{
    return mtcpServer->isListening();
}

quint16 GuestServer::port() const
{
    return mtcpServer->serverPort();
}

QUrl GuestServer::pageUrl() const
{
    if (!isListening())
        return {};
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(mtcpServer->serverAddress().toString());
    url.setPort(port());
    url.setPath(u"/"_s);
    return url;
}

void GuestServer::setSurvey(LiveSurvey *survey)
{
    msurvey = survey;
}

GuestServer::PerAddress &GuestServer::counts(const QHostAddress &address)
{
    PerAddress &entry = maddresses[address.toString()];
    if (now() - entry.windowStart >= minuteMs) {
        entry.windowStart = now();
        entry.requests = 0;
        entry.newGuests = 0;
    }
    return entry;
}

void GuestServer::takeConnections()
{
    while (QTcpSocket *socket = mtcpServer->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        PerAddress &perAddress = counts(address);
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
        connection.socket = socket;
        connection.address = address;
        connection.deadline = now() + mlimits.requestMs;
        socket->setReadBufferSize(mlimits.maxHeadBytes + mlimits.maxBodyBytes + 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readRequests(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
    }
}

void GuestServer::readRequests(int id)
{
    auto it = mconnections.find(id);
    while (it != mconnections.end() && it->second.stage == Stage::Reading) {
        Connection &connection = it->second;
        if (connection.socket)
            connection.buffer += connection.socket->readAll();
        if (!handleRequest(id, connection))
            return;
        it = mconnections.find(id);
    }
}

bool GuestServer::handleRequest(int id, Connection &connection)
{
    const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (connection.buffer.size() > mlimits.maxHeadBytes)
            refuse(id, "431 Request Header Fields Too Large");
        return false;
    }
    if (end + 4 > mlimits.maxHeadBytes) {
        refuse(id, "431 Request Header Fields Too Large");
        return false;
    }
    const std::optional<Head> head = parseHead(connection.buffer.left(end));
    if (!head) {
        refuse(id, "400 Bad Request");
        return false;
    }
    if (head->chunked) {
        refuse(id, "411 Length Required");
        return false;
    }
    if (head->contentLength > mlimits.maxBodyBytes) {
        refuse(id, "413 Content Too Large");
        return false;
    }
    const qsizetype total = end + 4 + head->contentLength;
    if (connection.buffer.size() < total)
        return false; // the body is still coming, within the request's time
    const QByteArray body = connection.buffer.mid(end + 4, head->contentLength);
    connection.buffer.remove(0, total);

    PerAddress &perAddress = counts(connection.address);
    if (++perAddress.requests > mlimits.requestsPerMinute) {
        refuse(id, "429 Too Many Requests");
        return false;
    }
    const bool keepAlive = !head->closeAfter;
    if (head->method == "GET" && head->contentLength == 0) {
        for (const PageFile &file : pageFiles) {
            if (file.path == head->path) {
                answer(id, "200 OK", file.type.toByteArray(), pageFile(file), keepAlive);
                return keepAlive;
            }
        }
        if (head->path == statePath) {
            answer(id, "200 OK", "application/json", stateJson(), keepAlive);
            return keepAlive;
        }
        refuse(id, "404 Not Found");
        return false;
    }
    if (head->method == "POST" && head->path == answersPath) {
        // Only the page itself: a page elsewhere would send its own origin,
        // and a form of another page cannot send JSON without asking first.
        if ((!head->origin.isEmpty() &&
             head->origin != pageUrl().adjusted(QUrl::RemovePath).toString().toLatin1()) ||
            !head->contentType.startsWith("application/json")) {
            refuse(id, "403 Forbidden");
            return false;
        }
        connection.closeAfter = head->closeAfter;
        takeAnswers(id, connection, body);
        return false; // the reply follows once the answer is on disk
    }
    refuse(id, head->method == "GET" || head->method == "POST" ? "404 Not Found"
                                                               : "405 Method Not Allowed");
    return false;
}

QByteArray GuestServer::stateJson() const
{
    if (!msurvey || !msurvey->isOpen())
        return json({{u"open"_s, false}});
    const LiveSurveyData &data = msurvey->data();
    return json({{u"open"_s, true},
                 {u"survey"_s, QString::fromLatin1(data.surveyId)},
                 {u"maxLength"_s, LiveSurveyData::maxAnswerLength},
                 {u"questions"_s, QJsonArray::fromStringList(data.questions)}});
}

void GuestServer::takeAnswers(int id, Connection &connection, const QByteArray &body)
{
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError()) {
        refuse(id, "400 Bad Request");
        return;
    }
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
    const QByteArray guest = object.value(u"guest"_s).toString().toLatin1();
    const QByteArray secret = object.value(u"secret"_s).toString().toLatin1();
    if (!msurvey || !msurvey->isOpen() ||
        object.value(u"survey"_s).toString().toLatin1() != msurvey->data().surveyId) {
        ++mrefused;
        connection.stage = Stage::Waiting;
        answerJson(id, "409 Conflict", error(u"closed"_s));
        return;
    }
    if (!msurvey->data().knows(guest) &&
        ++counts(connection.address).newGuests > mlimits.newGuestsPerMinute) {
        ++mrefused;
        refuse(id, "429 Too Many Requests");
        return;
    }
    connection.stage = Stage::Waiting;
    QPointer<GuestServer> self(this);
    msurvey->submit(
        guest, secret, answers, [self, id](LiveSurveyData::Outcome outcome, bool stored) {
            if (!self)
                return;
            using O = LiveSurveyData::Outcome;
            switch (outcome) {
            case O::Accepted:
                if (stored)
                    self->answerJson(id, "200 OK", json({{u"ok"_s, true}}));
                else
                    self->answerJson(id, "503 Service Unavailable", error(u"notStored"_s));
                return;
            case O::Empty:
                self->answerJson(id, "422 Unprocessable Content", error(u"empty"_s));
                return;
            case O::Forged:
                ++self->mrefused;
                self->answerJson(id, "403 Forbidden", error(u"forged"_s));
                return;
            case O::Malformed:
                ++self->mrefused;
                self->answerJson(id, "400 Bad Request", error(u"malformed"_s));
                return;
            }
        });
}

void GuestServer::answerJson(int id, const QByteArray &status, const QByteArray &body)
{
    const auto waiting = mconnections.find(id);
    if (waiting == mconnections.end())
        return;
    answer(id, status, "application/json", body, !waiting->second.closeAfter);
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || it->second.stage != Stage::Waiting)
        return;
    it->second.stage = Stage::Reading;
    // A request sent behind this one is read once the reply is out.
    if (!it->second.buffer.isEmpty() ||
        (it->second.socket && it->second.socket->bytesAvailable() > 0))
        QTimer::singleShot(0, this, [this, id] { readRequests(id); });
}

void GuestServer::answer(int id, const QByteArray &status, const QByteArray &type,
                         const QByteArray &body, bool keepAlive)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end() || !it->second.socket)
        return;
    QByteArray response = "HTTP/1.1 " + status + "\r\n";
    if (!type.isEmpty())
        response += "Content-Type: " + type + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Content-Security-Policy: default-src 'self'; base-uri 'none'; "
                "form-action 'none'; frame-ancestors 'none'\r\n"
                "X-Content-Type-Options: nosniff\r\n"
                "Referrer-Policy: no-referrer\r\n"
                "Cache-Control: no-store\r\n";
    response += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    response += "\r\n" + body;
    it->second.socket->write(response);
    it->second.deadline = now() + mlimits.requestMs;
    if (!keepAlive)
        drop(id);
}

void GuestServer::refuse(int id, const QByteArray &status)
{
    answer(id, status, "text/plain; charset=utf-8", status.mid(4) + '\n', false);
}

void GuestServer::drop(int id)
{
    const auto it = mconnections.find(id);
    if (it == mconnections.end())
        return;
    const auto found = maddresses.find(it->second.address.toString());
    if (found != maddresses.end())
        found->connections = std::max(0, found->connections - 1);
    if (QTcpSocket *socket = it->second.socket) {
        socket->disconnect(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Closed once what was written has gone out; a peer that never
        // reads is cut off.
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
    }
    mconnections.erase(it);
}

void GuestServer::housekeeping()
{
    QList<int> late;
    for (const auto &[id, connection] : mconnections) {
        // A connection waiting for the disk is not the guest's fault.
        if (connection.stage == Stage::Reading && now() > connection.deadline)
            late.append(id);
    }
    for (int id : late) {
        if (mconnections.at(id).buffer.isEmpty())
            drop(id); // an idle connection kept open by the browser
        else
            refuse(id, "408 Request Timeout");
    }
    // Addresses quiet for a minute are forgotten.
    for (auto it = maddresses.begin(); it != maddresses.end();) {
        if (it->connections == 0 && now() - it->windowStart >= minuteMs)
            it = maddresses.erase(it);
        else
            ++it;
    }
}
