#pragma once

#include "DefaultQuestionSet.h"
#include "Json.h"
#include "Question.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The bytes of database.dat: reading them into a question set, and replacing
// the file on disk without ever leaving a half-written one behind.
namespace QuestionSetFile {

// Larger files are not read, and the program never writes one: a real set
// is a few hundred KiB, and even thousands of questions typed in the editor
// stay far below.
inline constexpr qint64 maxFileSize = 128 * 1024 * 1024;

enum class Problem {
    None,
    NotJson,          // not JSON, invalid UTF-8, or not an object at the top
    NoQuestionsArray, // no "questions" member, or it is not an array
    ElementNotObject, // an element of "questions" is not an object (skipped)
    TooLarge,         // larger than maxFileSize
    AccessError,      // the file could not be opened or read
    NotRegularFile,   // a FIFO, a device, a folder, or a link to one: never opened
};

struct Content
{
    QList<QuestionPtr> questions;
    QString gameName1 = defaultGameName1();
    QString gameName2 = defaultGameName2();
    Problem problem = Problem::None;
    // Some question object lacked a member or had a wrong type and was read
    // only as far as it goes.
    bool incompleteQuestion = false;
    // An object held the same member twice; only the last one was read.
    bool duplicateMember = false;
};

// Turns the file's bytes into questions and title lines. Never throws; what
// cannot be read is skipped and named in `problem`.
Content parse(const QByteArray &bytes);

// Reads the file at `path`: only a regular file (or a link to one), opened
// without blocking, and never more than maxFileSize bytes whatever size the
// file system reports. A file that does not exist gives AccessError.
Content read(const QString &path);

// True when an object in the JSON text has a member twice. Expects text
// that QJsonDocument accepted.
bool hasDuplicateMember(const QByteArray &bytes);

// The file's content for a question set, compact, members in fixed order.
JsonObject toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2);
// The same as the file's bytes.
QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2);

// Writes `bytes` to a new file beside `path`, checks every byte written,
// flushed and synced, renames it over `path` and syncs the folder. On any
// failure, and for more than maxFileSize bytes, the old file stays as it was
// and false is returned.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// Why writing `size` bytes to `path` fails, in German for the host: the
// folder, its space and rights are looked at after the failed write.
QString writeFailureReason(const QString &path, qint64 size);

// Keeps the file at `path` unchanged as "<path>.unreadable-YYYYMMDD-HHMMSS"
// (with "-2", "-3", ... when that exists). A regular file is renamed, which
// costs no space; where the folder does not allow that (or `path` is a
// link) it is copied, unless an earlier kept file has the same bytes, which
// is then named instead. Returns the kept file's path, or an empty string
// when the original could not be kept.
QString keepUnreadableCopy(const QString &path, const QDateTime &now);

// The same with another word in the name: "<path>.<tag>-YYYYMMDD-HHMMSS".
QString keepCopy(const QString &path, const QString &tag, const QDateTime &now);

} // namespace QuestionSetFile
