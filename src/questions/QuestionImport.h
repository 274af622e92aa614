#pragma once

#include "Question.h"
#include "QuestionRules.h"
#include "QuestionSetFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class App;

// Reading questions from a file the host chose: a spreadsheet's CSV, one row
// per question ("Frage;Multiplikator;Antwort 1;Anzahl 1;...;Antwort 5;Anzahl 5"),
// or a question-set file of this program. Nothing here changes the set; the
// result is shown to the host first and applied only when confirmed.
namespace QuestionImport {

// Larger files are refused before they are read.
inline constexpr qint64 maxFileSize = QuestionRules::maxImportFileBytes;

enum class Format { Csv, Json };

struct Result
{
    // Empty when the file could be read; otherwise the German message for
    // the host, and nothing is to be applied.
    QString error;
    Format format = Format::Csv;
    QList<QuestionPtr> questions;
    // One German line per row that was left out, e.g.
    // "Zeile 7: Anzahl 120 liegt nicht zwischen 1 und 99".
    QStringList skipped;
    // One German line per caption that was too long and was shortened.
    QStringList shortened;
    // The title lines of a question-set file, when it has them.
    bool hasGameNames = false;
    QString gameName1;
    QString gameName2;
};

// Reads a CSV table into questions by the rules of the question and answer
// dialogs: captions cleaned as IncomingText::caption does, a question not empty, an empty
// multiplier meaning 1, a multiplier from 1 to 3, at most five answers, each with a caption and a
// number from 1 to 99. A first row that does not look like a question is a
// header and is left out silently, and so are rows without any text.
Result fromCsv(const QByteArray &bytes);

// Reads a question-set file of this program with the same reader as the
// program's own file; its captions and title lines are cleaned as a CSV's.
Result fromJson(const QByteArray &bytes);

// Tells CSV from a question-set file by the content and reads it.
Result fromBytes(const QByteArray &bytes);

// Reads the file at `path`, refusing what is too large or unreadable.
Result fromFile(const QString &path);

enum class Mode { Append, Replace };

// Puts the imported questions into the set (after the current ones, or in
// their place) and, with `takeGameNames`, the title lines; then broadcasts the
// change, which saves. Before replacing, the current file is kept as
// "database.dat.before-import-YYYYMMDD-HHMMSS" beside it, and `keptPath`
// (if given) receives its path. Returns an empty string, or the German
// message why nothing was changed.
QString apply(App &app, const Result &result, Mode mode, bool takeGameNames,
              const QDateTime &now = QDateTime::currentDateTime(), QString *keptPath = nullptr);

} // namespace QuestionImport
