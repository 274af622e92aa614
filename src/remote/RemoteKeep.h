#pragma once

#include "PhoneLink.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// What a running remote control keeps in its file of the data folder, so
// that after a crash it comes back on the same address and port with the
// same key and the phones that were let in: they reconnect without a new
// scan. The file holds secrets: only its owner may read it, and it goes when
// the remote is ended.
namespace RemoteKeep {

struct Kept
{
    QHostAddress address;
    quint16 port = 0;
    QByteArray key;
    QList<PairedPhone> phones;
};

QString filePath(const QString &dataFolder);
// False when it could not be written whole; the file is then left as it was.
bool write(const QString &path, const Kept &kept);
// None when there is no file or it is not one this program wrote.
std::optional<Kept> read(const QString &path);
void remove(const QString &path);

} // namespace RemoteKeep
