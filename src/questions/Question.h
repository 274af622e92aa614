#pragma once

#include "Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// Thrown while reading a question or answer from JSON when a member is
// missing or of a type that cannot be read; caught by the question.
class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One answer of a question. Shared by reference: the question, the board and
// the round control all see the same object.
class Answer
{
public:
    Answer() = default;
    Answer(const QString &caption, qint64 amount) : caption(caption), amount(amount) {}
    // Reads "amount", then "caption"; throws JsonReadError when one fails.
    explicit Answer(const QJsonObject &json);

    JsonObject toJson() const;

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

    JsonObject toJson() const;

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

// Conversions of JSON members where the file holds an integer or a text. The
// system writes only integers and strings there; other values are taken as:
// - integer: a number is truncated toward zero and saturates at the 64-bit
//   limits (2.5 -> 2, 1e30 -> the largest value); a string that is a plain
//   decimal integer ("2", "-7") is read as that number, also saturating;
// - text: a string as it is; a number as its decimal text (42 -> "42");
// - anything else (true, null, an array, an object, another string where an
//   integer is expected) is a read error, like a missing member.
namespace JsonRead {
qint64 int64Member(const QJsonObject &object, const QString &key);
QString textMember(const QJsonObject &object, const QString &key);
} // namespace JsonRead
