// Replacing a file without ever leaving a half-written one behind.
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace AtomicFile {

namespace {
// What marks the program's own temporary files: nobody names a copy so.
constexpr auto temporaryMarker = ".regiemonitor-temp-"_L1;
constexpr int temporaryRandomLength = 8;

QString temporaryNameFor(const QString &fileName)
{
    static constexpr char16_t letters[] =
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = u'.' + fileName.left(100) + temporaryMarker;
    for (int i = 0; i < temporaryRandomLength; ++i)
        name += QChar(letters[QRandomGenerator::global()->bounded(int(std::size(letters)) - 1)]);
    return name;
}

// The file a path names once links are followed, as the host may have
// linked database.dat to a folder of their own. A link to nothing gives
// the path where the file will be.
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}
} // namespace

bool isTemporaryFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        u"\\..+"_s + QRegularExpression::escape(temporaryMarker) +
        u"[A-Za-z0-9]{%1}"_s.arg(temporaryRandomLength)));
    return pattern.match(fileName).hasMatch();
}

void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool write(const QString &path, const QByteArray &bytes)
{
    // What the next start could not read is not written either.
    if (bytes.size() > maxFileBytes)
        return false;
    const QString target = followLinks(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing = {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    // Only a regular file is replaced, and a read-only one stays as it is.
    if (exists && (!S_ISREG(existing.st_mode) || ::access(targetName.constData(), W_OK) != 0))
        return false;

    // A new file beside the old one, under a name of the program's own, so
    // that a start after a kill finds and removes exactly these.
    const QFileInfo targetInfo(target);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(targetInfo.absolutePath() + u'/' +
                                      temporaryNameFor(targetInfo.fileName()));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // Every step is checked before the rename: a full disk may only show
    // in the last write, the sync or the close.
    bool written = writeAll(fd, bytes);
    if (written && exists)
        ::fchmod(fd, existing.st_mode & 07777); // the host's rights on the file stay
    written = written && ::fdatasync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), targetName.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(targetInfo.absolutePath());
    return true;
}

bool writesOver(const QString &target, const QString &file)
{
    const auto identity = [](const QString &path, struct stat &info) {
        return ::stat(QFile::encodeName(path).constData(), &info) == 0;
    };
    struct stat a = {};
    struct stat b = {};
    // Links, hard links and bind mounts all lead to the same device and inode.
    if (identity(target, a) && identity(file, b))
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // One of them is not there yet: the same name in the same folder.
    const QFileInfo t(followLinks(target));
    const QFileInfo f(followLinks(file));
    return t.fileName() == f.fileName() && identity(t.absolutePath(), a) &&
           identity(f.absolutePath(), b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString writeFailureReason(const QString &path, qint64 size)
{
    if (size > maxFileBytes) {
        return u"Die Fragensammlung wäre größer als %1 MB und könnte nicht wieder gelesen "
               u"werden."_s.arg(maxFileBytes >> 20);
    }
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    if (!folderInfo.exists() && !folderInfo.isSymLink())
        return u"Der Ordner %1 fehlt und kann nicht angelegt werden."_s.arg(nativeFolder);
    if (!folderInfo.isDir())
        return u"An der Stelle des Ordners %1 liegt eine Datei."_s.arg(nativeFolder);
    if (file.isSymLink() && !file.exists())
        return u"Die Datei ist eine Verknüpfung auf ein Ziel, das es nicht gibt."_s;
    if (file.exists() && !file.isFile())
        return u"Die Fragensammlung ist keine gewöhnliche Datei."_s;
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY)
            return u"Der Datenträger ist schreibgeschützt."_s;
        if (qint64(disk.f_bavail) * qint64(disk.f_frsize) < size + 4096)
            return u"Der Datenträger ist voll."_s;
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return u"Das Programm darf in den Ordner %1 nicht schreiben."_s.arg(nativeFolder);
    return u"Die Datei kann nicht geschrieben werden."_s;
}

} // namespace AtomicFile
