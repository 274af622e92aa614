#pragma once

#include "Question.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writing the question set for a spreadsheet or another machine.
namespace QuestionExport {

// The header row and one row per question in the import's layout, as German
// spreadsheets open it directly: UTF-8 with a byte-order mark, ';' between
// fields, CRLF at the end of every row, quotes only where needed. Every row
// has at least the columns of five answers.
QByteArray toCsv(const QList<QuestionPtr> &questions);

// The same text as the program's own question-set file.
QByteArray toJson(const QList<QuestionPtr> &questions, const QString &gameName1,
                  const QString &gameName2);

// Replaces the file at `path` with `bytes` without ever leaving half a file;
// false when it could not be written.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace QuestionExport
