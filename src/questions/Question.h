#pragma once

#include "files/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// One answer of a question. Shared by reference: the question, the board and
// the round control all see the same object.
class Answer
{
public:
    Answer() = default;
    Answer(const QString &caption, qint64 amount) : caption(caption), amount(amount) {}
    // Reads "amount", then "caption"; throws JsonReadError when one fails.
    explicit Answer(const QJsonObject &json);

    // The answer as the set's file holds it: {"amount":…,"caption":…}.
    QByteArray toJson() const;
    // The same bytes written at `p`, which has room for jsonSizeBound()
    // bytes; returns their end.
    char *putJson(char *p) const;
    qsizetype jsonSizeBound() const;

    // What the board shows in the answer's row and number column.
    QString captionBeamer() const;
    QString amountBeamer() const;

    QString caption;
    qint64 amount = 0;
    bool visible = false; // round state: uncovered on the board; never saved
};

using AnswerPtr = std::shared_ptr<Answer>;

class Question
{
public:
    Question() = default;
    // Reads as far as the object allows and keeps what was read; never throws.
    // `complete`, when given, tells whether every member could be read.
    explicit Question(const QJsonObject &json, bool *complete = nullptr);

    void answer(const QString &caption, qint64 amount);
    QList<AnswerPtr> &answers() { return myAnswers; }
    const QList<AnswerPtr> &answers() const { return myAnswers; }
    const AnswerPtr &answers(qsizetype index) const { return myAnswers.at(index); }

    // The question as the set's file holds it:
    // {"pointModifier":…,"caption":…,"answers":[…]}.
    QByteArray toJson() const;
    void appendJson(JsonText &out) const;
    // A guess of the size of toJson() that reads the question alone, not
    // its answers: room made ahead for a large set.
    qsizetype jsonSizeGuess() const { return 64 + 2 * myCaption.size() + 48 * myAnswers.size(); }
    // Asks the processor to fetch, ahead of appendJson(), what the step
    // before fetched leads to: 0 the caption's text and the list of answers,
    // 1 the answers, 2 their texts. A large set is written from memory
    // rather than from the cache; fetched in steps, a question's pieces
    // arrive together instead of one after the other.
    void prefetchForJson(int step) const;

    void sortAnswers();
    static qint64 AnswerCompare(const Answer &a, const Answer &b);
    qint64 answerAmountCount() const;

    QString Caption() const { return myCaption; }
    void setCaption(const QString &caption) { myCaption = caption; }
    qint64 pointModifier() const { return mpointModifier; }
    void setPointModifier(qint64 value) { mpointModifier = value; }

private:
    QString myCaption;
    qint64 mpointModifier = 1;
    QList<AnswerPtr> myAnswers;
};

using QuestionPtr = std::shared_ptr<Question>;
