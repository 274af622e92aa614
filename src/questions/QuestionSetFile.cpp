#include "QuestionSetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace QuestionSetFile {

Content read(const QString &path)
{
    Content content;
    const QByteArray name = QFile::encodeName(path);
    // Only a regular file holds a set. A FIFO would block the start and a
    // device could be read for ever, so neither is even opened.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        content.problem = Problem::AccessError;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.problem = Problem::NotRegularFile;
        return content;
    }
    if (info.st_size > maxFileSize) {
        content.problem = Problem::TooLarge;
        return content;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        content.problem = Problem::AccessError;
        return content;
    }
    // The name may have been given to something else since the first look.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        content.problem = Problem::NotRegularFile;
        return content;
    }

    // The reported size is only a hint: the file may grow while it is read.
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, maxFileSize) + 1), Qt::Uninitialized);
    qsizetype total = 0;
    bool failed = false;
    while (true) {
        if (total == bytes.size()) {
            if (total > maxFileSize)
                break;
            bytes.resize(qsizetype(std::min<qint64>(qint64(total) * 2, maxFileSize + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (failed) {
        content.problem = Problem::AccessError;
        return content;
    }
    if (total > maxFileSize) {
        content.problem = Problem::TooLarge;
        return content;
    }
    bytes.truncate(total);
    return parse(bytes);
}

namespace {
// The text of a JSON string between its quotes, with its escapes resolved.
QByteArray decodedString(const QByteArray &quoted)
{
    const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']');
    return document.array().at(0).toString().toUtf8();
}
} // namespace

bool hasDuplicateMember(const QByteArray &bytes)
{
    // The keys of all open objects, innermost last; `starts` holds where
    // each open object's keys begin (-1 for an open array).
    std::vector<QByteArray> keys;
    std::vector<qsizetype> starts;
    bool expectKey = false;
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '"': {
            const char *const begin = p - 1;
            bool escaped = false;
            while (p < end && *p != '"') {
                if (*p == '\\') {
                    escaped = true;
                    ++p;
                }
                ++p;
            }
            ++p;
            if (expectKey) {
                // Plain keys are compared in place, without a copy.
                const qsizetype length = std::min(p, end) - begin;
                keys.push_back(escaped ? decodedString(QByteArray(begin, length))
                                       : QByteArray::fromRawData(
                                             begin + 1, std::max<qsizetype>(length - 2, 0)));
                expectKey = false;
            }
            break;
        }
        case '{':
            starts.push_back(qsizetype(keys.size()));
            expectKey = true;
            break;
        case '[':
            starts.push_back(-1);
            break;
        case '}':
        case ']':
            if (starts.empty())
                return false;
            if (c == '}' && starts.back() >= 0) {
                const auto first = keys.begin() + starts.back();
                std::sort(first, keys.end());
                if (std::adjacent_find(first, keys.end()) != keys.end())
                    return true;
                keys.erase(first, keys.end());
            }
            starts.pop_back();
            break;
        case ',':
            expectKey = !starts.empty() && starts.back() >= 0;
            break;
        default:
            break;
        }
    }
    return false;
}

Content parse(const QByteArray &bytes)
{
    Content content;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        content.problem = Problem::NotJson;
        return content;
    }
    const QJsonObject top = document.object();
    content.duplicateMember = hasDuplicateMember(bytes);

    const auto questionsIt = top.constFind(u"questions"_s);
    if (questionsIt == top.constEnd() || !questionsIt.value().isArray()) {
        content.problem = Problem::NoQuestionsArray;
    } else {
        const QJsonArray array = questionsIt.value().toArray();
        content.questions.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject()) {
                content.problem = Problem::ElementNotObject;
                continue;
            }
            // A faulty object still yields a question, read as far as it goes.
            bool complete = false;
            content.questions.append(std::make_shared<Question>(element.toObject(), &complete));
            if (!complete)
                content.incompleteQuestion = true;
        }
    }

    // Title lines that cannot be read as text keep their defaults.
    try {
        content.gameName1 = JsonRead::textMember(top, u"gameName1"_s);
    } catch (const JsonReadError &) {
    }
    try {
        content.gameName2 = JsonRead::textMember(top, u"gameName2"_s);
    } catch (const JsonReadError &) {
    }
    return content;
}

QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2)
{
    return toCompactJson(toJson(questions, gameName1, gameName2));
}

JsonObject toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2)
{
    JsonArray array;
    for (const QuestionPtr &q : questions)
        array.append(q->toJson());
    JsonObject object;
    object.insert(u"questions"_s, array)
        .insert(u"gameName1"_s, gameName1)
        .insert(u"gameName2"_s, gameName2);
    return object;
}

namespace {
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile alone can report success after a failed final flush or sync
    // (a full disk), so every step is checked here before the rename.
    // What the next start could not read is not written either.
    if (bytes.size() > maxFileSize)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fdatasync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

QString writeFailureReason(const QString &path, qint64 size)
{
    if (size > maxFileSize) {
        return u"Die Fragensammlung wäre größer als %1 MiB und könnte nicht wieder gelesen "
               u"werden."_s.arg(maxFileSize >> 20);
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

namespace {
bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 chunk = 1024 * 1024;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(chunk);
        if (ca.isEmpty() || ca != fb.read(chunk))
            return false;
    }
    return fb.atEnd();
}

// An earlier kept file with the very bytes of `path`, so that a file that
// stays faulty over many starts is kept once.
QString earlierKeptFile(const QString &path)
{
    const QFileInfo original(path);
    const QDir folder = original.absoluteDir();
    const QFileInfoList kept =
        folder.entryInfoList({original.fileName() + u".unreadable-*"_s},
                             QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    struct stat originalInfo = {};
    const bool haveInode = ::stat(QFile::encodeName(path).constData(), &originalInfo) == 0;
    for (const QFileInfo &candidate : kept) {
        if (candidate.size() != original.size())
            continue;
        struct stat info = {};
        if (::stat(QFile::encodeName(candidate.filePath()).constData(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if ((haveInode && info.st_dev == originalInfo.st_dev &&
             info.st_ino == originalInfo.st_ino) ||
            sameBytes(path, candidate.filePath()))
            return candidate.filePath();
    }
    return {};
}
// A free name "<path>.<tag>-YYYYMMDD-HHMMSS" beside the file (with "-2",
// "-3", ... when taken), or an empty string when none is left.
QString freeNameAside(const QString &path, const QString &tag, const QDateTime &now)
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
} // namespace

QString keepUnreadableCopy(const QString &path, const QDateTime &now)
{
    if (const QString earlier = earlierKeptFile(path); !earlier.isEmpty())
        return earlier;
    const QString kept = freeNameAside(path, u"unreadable"_s, now);
    if (kept.isEmpty())
        return {};
    // Renaming costs no space and copies nothing. A link is given a copy of
    // its target instead (moving the link would leave the target to be
    // written over), and so is a file the folder does not let go of (a
    // read-only file mounted on its own, a disk without renaming in place).
    const QFileInfo original(path);
    const bool moved = !original.isSymLink() && original.isFile() &&
                       ::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                                   QFile::encodeName(kept).constData(), RENAME_NOREPLACE) == 0;
    // QFile::copy never overwrites an existing file.
    if (!moved && !QFile::copy(path, kept))
        return {};
    syncFolder(original.absolutePath());
    return kept;
}

QString keepCopy(const QString &path, const QString &tag, const QDateTime &now)
{
    // The file stays in place: this copy is a backup, not a removal.
    const QString copy = freeNameAside(path, tag, now);
    if (copy.isEmpty() || !QFile::copy(path, copy))
        return {};
    syncFolder(QFileInfo(path).absolutePath());
    return copy;
}

} // namespace QuestionSetFile
