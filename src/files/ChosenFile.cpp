#include "ChosenFile.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
ChosenFile failed(ChosenFile::Status status)
{
    return {status, {}};
}
} // namespace

ChosenFile readChosenFile(const QString &path, qint64 maxBytes)
{
    using Status = ChosenFile::Status;
    const QByteArray name = QFile::encodeName(path);
    // A first look spares devices even an open (some act on it); the check
    // that counts is the one on the opened file below.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::NotReadable);
    if (!S_ISREG(info.st_mode))
        return failed(Status::NotRegularFile);

    // O_NONBLOCK: opening a FIFO that was put in place since the look above
    // returns at once instead of waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno == ENOENT ? Status::Missing : Status::NotReadable);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return failed(Status::NotReadable);
    if (!S_ISREG(info.st_mode))
        return failed(Status::NotRegularFile);
    if (info.st_size > maxBytes)
        return failed(Status::TooLarge);

    // The reported size is only a hint: the file may grow while it is read,
    // so the buffer grows too, up to one byte past the limit.
    ChosenFile result{Status::Read, {}};
    QByteArray &bytes = result.bytes;
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
    qsizetype total = 0;
    while (true) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                return failed(Status::TooLarge);
            bytes.resize(qsizetype(std::min<qint64>(qint64(total) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(Status::NotReadable);
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return failed(Status::TooLarge);
    bytes.truncate(total);
    return result;
}
