/*
 * Saves and restores the remote control's address, port, key and paired phones as one compact JSON
 * object in the data folder. Binary values are stored as base64url and must decode to their exact
 * length on reading. A single bad field, or more than 256 phones, discards the whole file. Writing
 * goes through QSaveFile, so the old file stays in place until the new one is complete.
 */
#include "RemoteKeep.h"

#include "RemoteCrypto.h"
#include "RemoteProtocol.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace RemoteKeep {

namespace {
// A file larger than this is refused without being parsed.
constexpr qint64 maxFileBytes = 256 * 1024;
constexpr qsizetype maxPhones = 256;

QString text(const QByteArray &bytes)
{
    return QString::fromLatin1(RemoteCrypto::toBase64Url(bytes));
}

std::optional<QByteArray> bytes(const QJsonValue &value, int length)
{
    return RemoteCrypto::fromBase64Url(value.toString().toLatin1(), length);
}
} // namespace

QString filePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(u"remote.json"_s);
}

bool write(const QString &path, const Kept &kept)
{
    QJsonArray phones;
    for (const PairedPhone &phone : kept.phones) {
        phones.append(QJsonObject{{"id"_L1, QString::fromLatin1(phone.id)},
                                  {"secret"_L1, text(phone.secret)},
                                  {"code"_L1, phone.code},
                                  {"number"_L1, phone.number},
                                  {"address"_L1, phone.address.toString()}});
    }
    const QByteArray json = QJsonDocument(QJsonObject{{"address"_L1, kept.address.toString()},
                                                      {"port"_L1, int(kept.port)},
                                                      {"key"_L1, text(kept.key)},
                                                      {"phones"_L1, phones}})
                                .toJson(QJsonDocument::Compact);
    // A crash of the program leaves what was written in the system's cache:
    // the rename alone makes it whole, no wait for the disk is needed.
    QSaveFile file(path);
    // When no temporary file can be made, the save fails instead of overwriting the old file in
    // place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner only, before a byte of the secrets is in it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(json) != json.size()) {
        file.cancelWriting();
        return false;
    }
    // commit renames the finished temporary file over the old one.
    return file.commit();
}

std::optional<Kept> read(const QString &path)
{
    QFile file(path);
    // Also fails when there is no file, which read reports as none.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxFileBytes));
    // Broken JSON or a non-object document gives an empty object, whose missing address then
    // rejects the file.
    const QJsonObject object = document.object();
    Kept kept;
    kept.address = QHostAddress(object.value("address"_L1).toString());
    const int port = object.value("port"_L1).toInt();
    const auto key = bytes(object.value("key"_L1), RemoteProtocol::keyBytes);
    if (kept.address.isNull() || port <= 0 || port > 65535 || !key)
        return std::nullopt;
    kept.port = quint16(port);
    kept.key = *key;
    const QJsonArray phones = object.value("phones"_L1).toArray();
    for (const QJsonValue &value : phones) {
        const QJsonObject p = value.toObject();
        const QByteArray id = p.value("id"_L1).toString().toLatin1();
        const auto secret = bytes(p.value("secret"_L1), RemoteCrypto::tagBytes);
        const int number = p.value("number"_L1).toInt();
        // The id must decode to exactly phoneIdBytes bytes but is kept as its text, the form
        // resume compares against.
        if (!RemoteCrypto::fromBase64Url(id, RemoteProtocol::phoneIdBytes) || !secret ||
            number <= 0 || kept.phones.size() >= maxPhones)
            return std::nullopt;
        // The code is derived again from the secret; the stored code field is never read back.
        kept.phones.append({id, *secret, RemoteProtocol::pairingCode(*secret), number,
                            QHostAddress(p.value("address"_L1).toString())});
    }
    return kept;
}

void remove(const QString &path)
{
    // Whether the removal succeeded is not reported.
    QFile::remove(path);
}

} // namespace RemoteKeep
