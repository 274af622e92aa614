#pragma once

#include "DefaultQuestionSet.h"
#include "Question.h"
#include "QuestionRules.h"
#include "files/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The bytes of database.dat: reading them into a question set, and replacing
// the file on disk without ever leaving a half-written one behind.
namespace QuestionSetFile {

// Larger files are not read, and the program never writes one.
inline constexpr qint64 maxFileSize = QuestionRules::maxSetFileBytes;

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
// cannot be read is skipped and named in `problem`. The layout the program
// writes itself is read straight into questions (parseOwnLayout); anything
// else goes through the general JSON reader (parseAnyLayout), with the same
// result for the same bytes.
Content parse(const QByteArray &bytes);

// Reads exactly the layout toBytes() writes (members in its order, no
// spaces, whole 64-bit numbers); nothing for any other text, also for one
// the general reader would take.
std::optional<Content> parseOwnLayout(const QByteArray &bytes);

// Reads any JSON text with QJsonDocument.
Content parseAnyLayout(const QByteArray &bytes);

// Reads the file at `path` as a chosen file (ChosenFile.h), within
// maxFileSize. A file that does not exist gives AccessError. `bytes`, when
// given, receives what was read.
Content read(const QString &path, QByteArray *bytes = nullptr);

// True when an object in the JSON text has a member twice. Expects text
// that QJsonDocument accepted.
bool hasDuplicateMember(const QByteArray &bytes);

// The file's bytes for a question set: compact JSON, members in fixed order.
QByteArray toBytes(const QList<QuestionPtr> &questions, const QString &gameName1,
                   const QString &gameName2);

} // namespace QuestionSetFile
