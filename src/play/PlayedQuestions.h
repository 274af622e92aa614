#pragma once

#include "questions/Question.h"

#include <QList>

#include <set>

// The questions that have been on the board in this run of the program.
// Held by object, so the marks follow their questions through edits.
class PlayedQuestions
{
public:
    void markPlayed(const QuestionPtr &question);
    bool isPlayed(const Question *question) const;
    bool isEmpty() const { return mplayed.empty(); }

    // The row of the next question not yet played, searched from the row
    // below the question played last and wrapping round; -1 when every
    // question has been played.
    int nextUnplayed(const QList<QuestionPtr> &questions) const;

    // The rows in `questions` of the played questions in ascending order,
    // but the one played last at the end; played questions no longer in the
    // set are left out.
    QList<qint64> rowsIn(const QList<QuestionPtr> &questions) const;

private:
    std::set<const Question *> mplayed;
    QList<QuestionPtr> mkeptAlive; // so that no address is reused for another question
    const Question *mlast = nullptr;
};
