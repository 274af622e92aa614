/*
 * Gives the text of one list cell for a question or answer row; any column other than 0 yields the
 * number as decimal text.
 */
#include "RowTexts.h"

#include "files/NumberText.h"

namespace RowTexts {

QString question(const QList<QuestionPtr> &questions, int row, int column)
{
    // Rows outside the list give an empty string.
    if (row < 0 || row >= questions.size())
        return {};
    const Question &q = *questions.at(row);
    return column == 0 ? q.Caption() : NumberText::decimal(q.pointModifier());
}

QString answer(const QList<AnswerPtr> &answers, int row, int column)
{
    if (row < 0 || row >= answers.size())
        return {};
    const Answer &a = *answers.at(row);
    return column == 0 ? a.caption : NumberText::decimal(a.amount);
}

} // namespace RowTexts
