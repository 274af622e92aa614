#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>

class LiveSurvey;

// The guests' door to a live survey: a small HTTP server on a port of its
// own that serves the guests' page from the program's resources, tells the
// page the questions, and takes answers. It knows nothing of the round or
// of the host's remote, so no guest can reach either. Every guest is a
// stranger: requests are small, quick and few per address, and a guest's
// page is told "angekommen" only once the survey has the answer on disk.
//
// The sockets live on a thread of their own: a crowd of phones connecting,
// loading the page and sending requests never holds up the console. Only
// answers that were read whole and checked reach the survey, on the thread
// of this object.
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
    bool isListening() const { return mport != 0; }
    quint16 port() const { return mport; }
    // What the QR code holds: the page's address, nothing secret.
    QUrl pageUrl() const;

    // The survey whose answers are taken; none, or a closed one: the page
    // says the survey is over.
    void setSurvey(LiveSurvey *survey);

    int connectionCount() const;
    // Guests whose answers were refused since the start, by why.
    int refusedCount() const;

    class Door;
    struct Shared;

private:
    // What the door knows of the survey, kept up to date from this thread.
    void surveyChanged();
    // Answers the door read and checked, for the survey.
    void submit(int connection, const QByteArray &surveyId, const QByteArray &guest,
                const QByteArray &secret, const QStringList &answers);

    std::shared_ptr<Shared> mshared;
    QThread *mthread;
    Door *mdoor;
    QPointer<LiveSurvey> msurvey;
    QHostAddress maddress;
    quint16 mport = 0;
};
