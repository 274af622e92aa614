#include "DataFolderLock.h"

#include "ChosenFile.h"
#include "QuestionSetFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

DataFolderLock::DataFolderLock(QString folder, QObject *parent)
    : QObject(parent), mfolder(std::move(folder))
{
    connect(&mserver, &QLocalServer::newConnection, this, &DataFolderLock::acceptConnection);
}

DataFolderLock::~DataFolderLock()
{
    if (mfd < 0)
        return;
    // Removed while still locked: a start that opened the old file meanwhile
    // sees that the name is gone and takes a new file instead.
    ::unlink(QFile::encodeName(lockPath()).constData());
    ::close(mfd);
}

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
    if (mfd >= 0)
        return Outcome::Acquired;
    if (!QDir().mkpath(mfolder))
        return Outcome::Unavailable;
    const QByteArray name = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd =
            ::open(name.constData(),
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0)
            return Outcome::Unavailable;
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return Outcome::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
        }
        // The last holder may have removed the file between our open and
        // our lock: then the lock is on a file nobody else will find.
        struct stat named = {};
        if (::stat(name.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        mfd = fd;
        // For the host's eyes only, in the layout other lock files use.
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) +
                                   "\nregiemonitor\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size())
            qWarning("The lock file of the data folder could not be filled in.");

        // A socket left by a program that died would block listen(); with
        // the lock held it can only be such a leftover.
        const QString server = serverName(mfolder);
        QLocalServer::removeServer(server);
        mserver.setSocketOptions(QLocalServer::UserAccessOption);
        mserver.listen(server); // without it the program runs, only not raised by later starts
        return Outcome::Acquired;
    }
    return Outcome::Unavailable;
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
    // The holder listens only a moment after it took the lock.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(serverName(mfolder));
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            socket.write("show\n");
            socket.waitForBytesWritten(timeoutMs);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

DataFolderLock::Holder DataFolderLock::holder() const
{
    const ChosenFile file = readChosenFile(lockPath(), 4096);
    const QList<QByteArray> lines = file.bytes.split('\n');
    Holder holder;
    holder.pid = lines.value(0).trimmed().toLongLong();
    holder.hostName = QString::fromUtf8(lines.value(2).trimmed());
    return holder;
}

QStringList DataFolderLock::removeLeftoverTemporaryFiles() const
{
    QStringList removed;
    if (mfd < 0)
        return removed;
    const QDir dir(mfolder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!QuestionSetFile::isTemporaryFileName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(name);
    }
    return removed;
}
