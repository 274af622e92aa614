#include "PlayedQuestions.h"

#include <algorithm>

void PlayedQuestions::markPlayed(const QuestionPtr &question)
{
    if (!question)
        return;
    if (mplayed.insert(question.get()).second)
        mkeptAlive.append(question);
    mlast = question.get();
}

bool PlayedQuestions::isPlayed(const Question *question) const
{
    return mplayed.contains(question);
}

int PlayedQuestions::nextUnplayed(const QList<QuestionPtr> &questions) const
{
    const int count = int(questions.size());
    int start = 0;
    for (int row = 0; row < count; ++row) {
        if (questions.at(row).get() == mlast) {
            start = row + 1;
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (!isPlayed(questions.at(row).get()))
            return row;
    }
    return -1;
}

QList<qint64> PlayedQuestions::rowsIn(const QList<QuestionPtr> &questions) const
{
    QList<qint64> rows;
    qint64 last = -1;
    for (const QuestionPtr &question : mkeptAlive) {
        const qint64 row = questions.indexOf(question);
        if (row < 0)
            continue;
        if (question.get() == mlast)
            last = row;
        else
            rows.append(row);
    }
    // In the set's order, whatever the order of play: only which ones were
    // played and the one played last matter, and a round put back writes
    // the same bytes as the round it came from.
    std::sort(rows.begin(), rows.end());
    if (last >= 0)
        rows.append(last);
    return rows;
}
