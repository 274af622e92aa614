#include "DataFolderLock.h"

#include "AtomicFile.h"
#include "ChosenFile.h"
#include "files/AtomicFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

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

namespace {
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

DataFolderLock::Outcome DataFolderLock::acquire()
{
    if (mfd >= 0)
        return Outcome::Acquired;
    if (!QDir().mkpath(mfolder))
        return Outcome::Unavailable;
    const QByteArray name = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | openFlags, 0644);
        const bool writable = fd >= 0;
        // Another user's file, or one made read-only: flock() needs no more
        // than a descriptor to read.
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | openFlags);
        struct stat opened = {};
        if (fd >= 0 && ::fstat(fd, &opened) != 0) {
            ::close(fd);
            return Outcome::Unavailable;
        }
        if (fd < 0 || !S_ISREG(opened.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            struct stat there = {};
            if (::lstat(name.constData(), &there) != 0)
                return Outcome::Unavailable; // nothing there, and nothing can be made
            if (S_ISDIR(there.st_mode))
                return Outcome::NameTaken;
            // A file that cannot be opened, a pipe, a link: only a name,
            // which a new lock file replaces.
            if (::unlink(name.constData()) != 0)
                return Outcome::Unavailable;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
        }
        // The last holder may have removed the file between our open and
        // our lock: then the lock is on a file nobody else will find.
        struct stat named = {};
        if (::stat(name.constData(), &named) != 0 || !sameFile(named, opened)) {
            ::close(fd);
            continue;
        }
        mfd = fd;
        mwasHeld = true;
        // For the host's eyes only, in the layout other lock files use.
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) +
                                   "\nregiemonitor\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        if (writable &&
            (::ftruncate(fd, 0) != 0 ||
             ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()))
            qWarning("The lock file of the data folder could not be filled in.");
        listen();
        return Outcome::Acquired;
    }
    return Outcome::Unavailable;
}

void DataFolderLock::listen()
{
    if (mserver.isListening())
        return;
    // A socket left by a program that died would block listen(); with the
    // lock held it can only be such a leftover.
    const QString server = serverName(mfolder);
    QLocalServer::removeServer(server);
    mserver.setSocketOptions(QLocalServer::UserAccessOption);
    mserver.listen(server); // without it the program runs, only not raised by later starts
}

void DataFolderLock::keepHeld()
{
    if (!mwasHeld)
        return;
    if (mfd >= 0) {
        struct stat held = {};
        struct stat named = {};
        if (::fstat(mfd, &held) == 0 &&
            ::stat(QFile::encodeName(lockPath()).constData(), &named) == 0 && sameFile(held, named))
            return;
        ::close(mfd);
        mfd = -1;
    }
    if (acquire() != Outcome::Acquired)
        qWarning("The data folder was made again, but its lock could not be taken again.");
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
            peer.uid == ::getuid()) {
            show = true;
            // The reply is what tells the start that this program is alive.
            // The start closes the connection once it has read it (closing
            // here could let the end arrive before the reply is read).
            socket->write("shown\n");
            socket->flush();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(5000, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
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
    const auto remaining = [&] { return int(std::max<qint64>(deadline.remainingTime(), 0)); };
    do {
        QLocalSocket socket;
        socket.connectToServer(serverName(mfolder));
        if (socket.waitForConnected(remaining())) {
            socket.write("show\n");
            socket.flush();
            // The kernel takes a connection for a program that is stopped
            // or hung as well: only its reply shows that it runs.
            while (!socket.canReadLine() && socket.waitForReadyRead(remaining())) {
            }
            if (socket.canReadLine() && socket.readLine() == "shown\n")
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
        if (!AtomicFile::isTemporaryFileName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(name);
    }
    return removed;
}
