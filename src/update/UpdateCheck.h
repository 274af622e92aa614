#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Diagnostic lines of the update check, for developers only: off unless
// switched on, e.g. QT_LOGGING_RULES="regiemonitor.update.debug=true".
Q_DECLARE_LOGGING_CATEGORY(updateLog)

// Asks the product's web server once which version is current. The network
// is not trusted: the server's certificate is checked, the whole exchange
// ends after ten seconds, bodies over 64 KiB are dropped, and redirects are
// followed at most three times and only to the same scheme, host and port.
// Every failure is silent for the host.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMs = 10000;
    static constexpr qint64 maxBodyBytes = 64 * 1024;
    static constexpr int maxRedirects = 3;

    UpdateCheck(QNetworkAccessManager &network, const QUrl &versionUrl, QObject *parent = nullptr);

    // Sends the one GET of the version file; returns at once. Only the first
    // call does anything.
    void start();

    // The decision on a complete response: the download address for the
    // notice (empty when the server names none), or nothing when no notice
    // is due. Writes the diagnostic lines.
    static std::optional<QString> noticeFor(int status, const QByteArray &body,
                                            const QString &runningVersion);
    // The member of the version file that names this platform's download.
    static QString platformMember();

signals:
    // A whole response arrived: its status code and body.
    void contentReceived(int status, const QByteArray &body);

private:
    void get(const QUrl &url);
    void finish();

    QNetworkAccessManager &mnetwork;
    QUrl murl;
    QPointer<QNetworkReply> mreply;
    QByteArray mbody;
    QTimer mdeadline;
    int mredirects = 0;
    bool mstarted = false;
};
