#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <map>

class LiveSurvey;
class QTcpServer;
class QTcpSocket;

// The guests' door to a live survey: a small HTTP server on a port of its
// own that serves the guests' page from the program's resources, tells the
// page the questions, and takes answers. It knows nothing of the round or
// of the host's remote, so no guest can reach either. Every guest is a
// stranger: requests are small, quick and few per address, and a guest's
// page is told "angekommen" only once the survey has the answer on disk.
class GuestServer : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int maxConnections = 400;
        int maxConnectionsPerAddress = 16;
        int maxHeadBytes = 4096;
        int maxBodyBytes = 8192;
        int requestMs = 5000;        // a whole request, from the connection or the last answer
        int requestsPerMinute = 240; // from one address
        int newGuestsPerMinute = 6;  // new guest ids from one address
    };

    explicit GuestServer(QObject *parent = nullptr);
    GuestServer(const Limits &limits, QObject *parent = nullptr);
    ~GuestServer() override;

    bool start(const QHostAddress &address, quint16 port = 0);
    void stop();
    bool isListening() const;
    quint16 port() const;
    // What the QR code holds: the page's address, nothing secret.
    QUrl pageUrl() const;

    // The survey whose answers are taken; none, or a closed one: the page
    // says the survey is over.
    void setSurvey(LiveSurvey *survey);

    int connectionCount() const { return int(mconnections.size()); }
    // Guests whose answers were refused since the start, by why.
    int refusedCount() const { return mrefused; }

private:
    enum class Stage { Reading, Waiting };
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QHostAddress address;
        QByteArray buffer;
        Stage stage = Stage::Reading;
        bool closeAfter = false; // the request waiting asked to close afterwards
        qint64 deadline = 0;
    };
    struct PerAddress
    {
        int connections = 0;
        qint64 windowStart = 0;
        int requests = 0;
        int newGuests = 0;
    };
    using Connections = std::map<int, Connection>;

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
    QByteArray stateJson() const;
    qint64 now() const { return mclock.elapsed(); }

    Limits mlimits;
    QTcpServer *mtcpServer;
    QPointer<LiveSurvey> msurvey;
    Connections mconnections;
    QHash<QString, PerAddress> maddresses;
    int mnextConnection = 1;
    int mrefused = 0;
    QElapsedTimer mclock;
    QTimer mhousekeeping;
};
