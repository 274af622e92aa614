#pragma once

#include <QString>

// What a question and an answer must be before they join the set. Each check
// returns the German message the host is shown, or an empty text when the
// input is fine. The dialogs and every other way into the set use these.
namespace QuestionRules {

// `caption` as the host typed it (surrounding spaces do not count).
QString questionProblem(const QString &caption, qint64 pointModifier);
QString answerProblem(const QString &caption, qint64 amount);

} // namespace QuestionRules
