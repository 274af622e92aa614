#include "UpdateCheck.h"

#include "questions/Question.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(updateLog, "regiemonitor.update", QtInfoMsg)

UpdateCheck::UpdateCheck(QNetworkAccessManager &network, const QUrl &versionUrl, QObject *parent)
    : QObject(parent), mnetwork(network), murl(versionUrl)
{
    mdeadline.setSingleShot(true);
    mdeadline.setInterval(timeoutMs);
    connect(&mdeadline, &QTimer::timeout, this, [this] {
        if (mreply)
            mreply->abort(); // also when bytes keep trickling in
    });
}

void UpdateCheck::start()
{
    if (mstarted)
        return;
    mstarted = true;
    QNetworkRequest request(murl);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    mreply = mnetwork.get(request);
    mdeadline.start();

    connect(mreply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
        const bool sameServer = target.scheme() == murl.scheme() && target.host() == murl.host()
            && target.port(443) == murl.port(443);
        if (++mredirects > maxRedirects || !sameServer)
            mreply->abort();
        else
            emit mreply->redirectAllowed();
    });
    connect(mreply, &QNetworkReply::readyRead, this, [this] {
        mbody += mreply->readAll();
        if (mbody.size() > maxBodyBytes)
            mreply->abort();
    });
    connect(mreply, &QNetworkReply::finished, this, &UpdateCheck::finish);
    // TLS errors are never ignored: the reply then fails, silently.
}

void UpdateCheck::finish()
{
    mdeadline.stop();
    QNetworkReply *reply = mreply;
    reply->deleteLater();
    if (reply->isOpen())
        mbody += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No response (no network, time-out, certificate, abort): nothing at all.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && !status.isValid();
    if (transportFailed || reply->error() == QNetworkReply::OperationCanceledError
        || mbody.size() > maxBodyBytes)
        return;
    emit contentReceived(status.toInt(), mbody);
}

QString UpdateCheck::platformMember()
{
#if defined(Q_OS_MACOS)
    return u"mffac"_s;
#elif defined(Q_OS_WIN)
    return u"windows"_s;
#else
    return u"linux"_s;
#endif
}

std::optional<QString> UpdateCheck::noticeFor(int status, const QByteArray &body,
                                              const QString &runningVersion)
{
    if (status != 200)
        return std::nullopt;
    const QString bodyText = QString::fromUtf8(body);
    try {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw JsonReadError("not a JSON object");
        const QJsonObject object = document.object();
        const auto textOr = [&object](const QString &key, const QString &fallback) {
            return object.contains(key) ? JsonRead::textMember(object, key) : fallback;
        };
        const QString version = textOr(u"version"_s, runningVersion);
        std::optional<QString> download;
        if (version != runningVersion) {
            qCDebug(updateLog).noquote() << u"Neue VersionAA "_s + runningVersion;
            download = textOr(platformMember(), QString());
        }
        qCDebug(updateLog).noquote() << bodyText;
        return download;
    } catch (const JsonReadError &) {
        qCDebug(updateLog).noquote() << u"Json Falsch"_s;
        qCDebug(updateLog).noquote() << bodyText;
        return std::nullopt;
    }
}
