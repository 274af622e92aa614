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

// Larger files are not read at all; a real set is a few hundred KiB.
inline constexpr qint64 maxFileSize = 32 * 1024 * 1024;

enum class Problem {
    None,
    NotJson,          // not JSON, invalid UTF-8, or not an object at the top
    NoQuestionsArray, // no "questions" member, or it is not an array
    ElementNotObject, // an element of "questions" is not an object (skipped)
    TooLarge,         // larger than maxFileSize
    AccessError,      // the file could not be opened or read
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
};

// Turns the file's bytes into questions and title lines. Never throws; what
// cannot be read is skipped and named in `problem`.
Content parse(const QByteArray &bytes);

// Reads the file at `path` (which must exist): a file that cannot be opened
// or read is an AccessError, one beyond maxFileSize is TooLarge and is not
// read at all, anything else is parsed.
Content read(const QString &path);

// The file's content for a question set, compact, members in fixed order.
JsonObject toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2);
// The same as the file's bytes.
QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2);

// Writes `bytes` to a new file beside `path`, checks every byte written,
// flushed and synced, renames it over `path` and syncs the folder. On any
// failure the old file stays as it was and false is returned.
bool writeAtomically(const QString &path, const QByteArray &bytes);

// Copies the file at `path` byte for byte to
// "<path>.unreadable-YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that exists).
// Returns the copy's path, or an empty string when no copy could be made.
QString keepUnreadableCopy(const QString &path, const QDateTime &now);

} // namespace QuestionSetFile
