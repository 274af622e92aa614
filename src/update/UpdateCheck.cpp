#include "UpdateCheck.h"

#include "files/Json.h"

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
    mdeadline.start(); // for the whole exchange, redirects included
    get(murl);
}

void UpdateCheck::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed here, where they are checked (and because Qt
    // 6.4 repeats requests when it follows several verified redirects).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    mbody.clear();
    mreply = mnetwork.get(request);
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
    QNetworkReply *reply = mreply;
    reply->deleteLater();
    if (reply->isOpen())
        mbody += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A whole response is one without error, or one whose error is its HTTP
    // status (404, 500, ...). Anything that went wrong on the way (no
    // network, time-out, certificate, our own abort) ends the check
    // without a trace.
    const int error = reply->error();
    const bool httpError =
        (error >= QNetworkReply::ContentAccessDenied &&
         error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    if (!status.isValid() || (error != QNetworkReply::NoError && !httpError) ||
        mbody.size() > maxBodyBytes) {
        mdeadline.stop();
        return;
    }

    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (location.isValid()) {
        // Only a few hops, and only on the same server as asked.
        const QUrl target = reply->url().resolved(location.toUrl());
        const bool sameServer = target.scheme() == murl.scheme() && target.host() == murl.host() &&
                                target.port(443) == murl.port(443);
        if (++mredirects <= maxRedirects && sameServer)
            get(target);
        else
            mdeadline.stop();
        return;
    }
    mdeadline.stop();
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
