#include "DataFolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

DataFolderLock::DataFolderLock(QString folder, QObject *parent)
    : QObject(parent), mfolder(std::move(folder)), mlock(mfolder + u'/' + lockFileName())
{
    // Only a lock whose program is gone counts as stale, however old it is.
    mlock.setStaleLockTime(0);
    connect(&mserver, &QLocalServer::newConnection, this, &DataFolderLock::acceptConnection);
}

DataFolderLock::~DataFolderLock() = default;

QString DataFolderLock::serverName(const QString &folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QFileInfo(folder).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString name = u"regiemonitor-"_s + QString::fromLatin1(hash);
    // The runtime folder belongs to the user alone; a socket path has to
    // stay below about 100 bytes.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && runtime.size() + name.size() < 100)
        return runtime + u'/' + name;
    return QDir::tempPath() + u'/' + name;
}

DataFolderLock::Outcome DataFolderLock::acquire()
{
    if (!QDir().mkpath(mfolder))
        return Outcome::Unavailable;
    if (!mlock.tryLock(0)) {
        return mlock.error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                           : Outcome::Unavailable;
    }
    // A socket left by a program that died would block listen(); with the
    // lock held it can only be such a leftover.
    const QString name = serverName(mfolder);
    QLocalServer::removeServer(name);
    mserver.setSocketOptions(QLocalServer::UserAccessOption);
    mserver.listen(name); // without it the program runs, only not raised by later starts
    return Outcome::Acquired;
}

void DataFolderLock::acceptConnection()
{
    bool show = false;
    while (QLocalSocket *socket = mserver.nextPendingConnection()) {
        // Only programs of the same user may raise the console.
        ucred peer{};
        socklen_t size = sizeof(peer);
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
                0 &&
            peer.uid == ::getuid())
            show = true;
        socket->disconnectFromServer();
        socket->deleteLater();
    }
    if (show)
        emit showRequested();
}

bool DataFolderLock::askHolderToShow(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(mfolder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("show\n");
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

QStringList DataFolderLock::removeLeftoverTemporaryFiles() const
{
    // QSaveFile's temporary name is the file's name, a dot and six random
    // letters and digits. A copy the host made by hand may look alike
    // ("database.dat.backup", ".Kopie1", ".201224"), so only suffixes that
    // no person would type are taken: with lower case letters and a capital
    // after the first character. A random suffix is one of those nine times
    // in ten; the others stay, which does no harm.
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern(u"(database\\.dat|round\\.json)\\.([A-Za-z0-9]{6})"_s));
    const auto looksRandom = [](QStringView suffix) {
        const bool lower =
            std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLower(); });
        const bool innerCapital =
            std::any_of(suffix.begin() + 1, suffix.end(), [](QChar c) { return c.isUpper(); });
        return lower && innerCapital;
    };
    QStringList removed;
    if (!mlock.isLocked())
        return removed;
    const QDir dir(mfolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (!match.hasMatch() || !looksRandom(match.capturedView(2)))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(name);
    }
    return removed;
}
