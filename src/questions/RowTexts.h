#pragma once

#include "Question.h"

#include <QList>
#include <QString>

// The texts of the list rows that show questions and answers, the same in the
// editor and in the play panel. Rows past the end of the list are empty.
namespace RowTexts {

// Column 0 the caption, column 1 the points multiplier.
QString question(const QList<QuestionPtr> &questions, int row, int column);

// Column 0 the caption, column 1 the number of people.
QString answer(const QList<AnswerPtr> &answers, int row, int column);

} // namespace RowTexts
