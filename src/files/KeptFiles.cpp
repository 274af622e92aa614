/*
 * Puts a data file aside under a name that carries a tag and the time, and finds such kept files
 * again. keep can reuse an earlier kept file with the same bytes; otherwise it takes a free name
 * from nameAside, writes a copy through AtomicFile and, when that fails, makes a hard link to the
 * same file. keepBytes keeps given bytes the same way. list finds the kept files of database.dat
 * and round.json in a folder by their names.
 */
#include "KeptFiles.h"

#include "AtomicFile.h"
#include "ChosenFile.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace KeptFiles {

// The name is the path, a dot, the tag, a dash and the time as yyyyMMdd-HHmmss. When that name is
// taken, -2, -3 and so on up to -1000 are tried; after that the result is empty. A dangling link
// counts as taken: exists() follows links and would miss it.
QString nameAside(const QString &path, QLatin1StringView tag, const QDateTime &now)
{
    const QString base = path + u'.' + tag + u'-' + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        if (n > 1000)
            return {};
        name = base + u'-' + QString::number(n);
    }
    return name;
}

namespace {
// Two paths with equal device and inode are one file. valid is false when the path is not a
// regular file.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
};

Identity identityOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {info.st_dev, info.st_ino, true};
}

// An earlier kept file with the very bytes of `path`.
QString earlierKeptFile(const QString &path, QLatin1StringView tag)
{
    const QFileInfo original(path);
    const Identity originalIdentity = identityOf(path);
    // Only kept names of this file and tag, without links, in name order, so the first match in
    // that order is returned.
    const QFileInfoList kept = original.absoluteDir().entryInfoList(
        {original.fileName() + u'.' + tag + u"-*"_s}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
        QDir::Name);
    std::optional<ChosenFile> originalBytes; // read when a candidate needs it
    for (const QFileInfo &candidate : kept) {
        const Identity identity = identityOf(candidate.filePath());
        if (!identity.valid || candidate.size() != original.size())
            continue;
        // A hard link made by keep's fallback is the same file and is found without reading any
        // bytes.
        if (originalIdentity.valid && identity.device == originalIdentity.device &&
            identity.inode == originalIdentity.inode)
            return candidate.filePath();
        if (!originalBytes)
            originalBytes = readChosenFile(path, AtomicFile::maxFileBytes);
        // When the original cannot be read, no candidate can be compared, so none is reused.
        if (originalBytes->status != ChosenFile::Status::Read)
            return {};
        const ChosenFile candidateBytes =
            readChosenFile(candidate.filePath(), AtomicFile::maxFileBytes);
        if (candidateBytes.status == ChosenFile::Status::Read &&
            candidateBytes.bytes == originalBytes->bytes)
            return candidate.filePath();
    }
    return {};
}
} // namespace

QString keep(const QString &path, QLatin1StringView tag, const QDateTime &now, bool reuseSameBytes)
{
    if (reuseSameBytes) {
        if (const QString earlier = earlierKeptFile(path, tag); !earlier.isEmpty())
            return earlier;
    }
    const QString kept = nameAside(path, tag, now);
    if (kept.isEmpty())
        return {};
    // A copy of its own, on disk before it gets its name.
    const ChosenFile original = readChosenFile(path, AtomicFile::maxFileBytes);
    if (original.status == ChosenFile::Status::Read && AtomicFile::write(kept, original.bytes))
        return kept;
    // No room for a copy (a full disk, a file too large to read): a second
    // name of the same file, of the file a link points to, never the link.
    if (::linkat(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                 QFile::encodeName(kept).constData(), AT_SYMLINK_FOLLOW) == 0) {
        // The new name lies in the folder of `path`, so syncing that folder keeps the link.
        AtomicFile::syncFolder(QFileInfo(path).absolutePath());
        return kept;
    }
    return {};
}

QString keepBytes(const QString &path, QLatin1StringView tag, const QDateTime &now,
                  const QByteArray &bytes)
{
    const QString kept = nameAside(path, tag, now);
    if (kept.isEmpty())
        return {};
    if (AtomicFile::write(kept, bytes))
        return kept;
    // When the write fails, the file on disk stands in only if it still holds exactly these bytes;
    // keep then copies or links it.
    const ChosenFile original = readChosenFile(path, AtomicFile::maxFileBytes);
    if (original.status != ChosenFile::Status::Read || original.bytes != bytes)
        return {};
    return keep(path, tag, now);
}

QStringList list(const QString &folder)
{
    // Matches only the names nameAside builds for database.dat and round.json with one of the
    // three tags, including the optional counter.
    static const QRegularExpression keptName(QRegularExpression::anchoredPattern(
        u"(database\\.dat|round\\.json)\\.(%1|%2|%3)-\\d{8}-\\d{6}(-\\d+)?"_s.arg(
            unreadableTag, beforeImportTag, unsavedTag)));
    QStringList paths;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (keptName.match(name).hasMatch())
            paths << dir.filePath(name);
    }
    return paths;
}

} // namespace KeptFiles
