#pragma once

#include "files/AtomicFile.h"

#include <QString>

// What a question and an answer must be before they join the set, and how
// large the files that carry a set may be. The one home of these limits:
// the dialogs, the import, the survey, the export, the lists and every
// message that names a limit take it from here.
namespace QuestionRules {

// A question has at most this many answers: the rows of the board.
inline constexpr int maxAnswers = 5;
// The number of people who gave an answer.
inline constexpr qint64 minAmount = 1;
inline constexpr qint64 maxAmount = 99;
// The points of a question are multiplied by this.
inline constexpr qint64 minPointModifier = 1;
inline constexpr qint64 maxPointModifier = 3;

inline constexpr bool amountAllowed(qint64 amount)
{
    return amount >= minAmount && amount <= maxAmount;
}
inline constexpr bool pointModifierAllowed(qint64 pointModifier)
{
    return pointModifier >= minPointModifier && pointModifier <= maxPointModifier;
}

// The longest caption taken in from outside (a question, an answer, a title
// line). The board's widest answer column (a 32:9 board) shows fewer than
// half as many of the narrowest letters, and the lists, cards and dialogs
// show less, so nothing anybody could read is lost; what is longer is
// shortened on the way in (IncomingText). The board renderer cuts at this
// length too, so a longer text from an older file costs no more than one of
// this length.
inline constexpr qsizetype maxCaptionLength = 500;

// The question set's file: larger files are not read, and the program never
// writes one. A real set is a few hundred KiB, and even thousands of
// questions typed in the editor stay far below.
inline constexpr qint64 maxSetFileBytes = AtomicFile::maxFileBytes;
// A file chosen for import is refused above this before it is read: no
// spreadsheet of quiz questions comes near it, and the set that results
// must stay well below what the program reads back.
inline constexpr qint64 maxImportFileBytes = 32 * 1024 * 1024;
// A survey form's CSV export: thousands of guests stay far below.
inline constexpr qint64 maxSurveyFileBytes = 10 * 1024 * 1024;
static_assert(maxImportFileBytes < maxSetFileBytes);

// A cap as the host reads it: "32 MB" (whole multiples of 2^20 bytes).
QString inMegabytes(qint64 bytes);

// Each check returns the German message the host is shown, or an empty text
// when the input is fine. `caption` as the host typed it (surrounding spaces
// do not count).
QString questionProblem(const QString &caption, qint64 pointModifier);
QString answerProblem(const QString &caption, qint64 amount);
// A question that has `answerCount` answers takes one more, or not.
QString newAnswerProblem(qsizetype answerCount);

// The short reasons of a row the import leaves out ("Zeile 7: …"), for the
// same limits.
QString pointModifierOutOfRange(const QString &text);
QString amountOutOfRange(const QString &text);
QString tooManyAnswers();

} // namespace QuestionRules
