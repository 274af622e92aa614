// The play panel's numbers: open points, team totals, wrong answers, each
// handed to the round, which writes it back into its field.
#include "playControl.h"

#include "files/NumberText.h"

#include <QLineEdit>

using enum Round::Side;

// The getters read the round, not the fields, so a field still showing a lone "-" reports the
// round's value, here 0.
qint64 playControl::openPoints() const
{
    return mround.openPoints();
}

void playControl::setOpenPoints(qint64 value)
{
    mround.setOpenPoints(value);
}

qint64 playControl::leftPoints() const
{
    return mround.points(Left);
}

void playControl::setLeftPoints(qint64 value)
{
    mround.setPoints(Left, value);
}

qint64 playControl::rightPoints() const
{
    return mround.points(Right);
}

void playControl::setRightPoints(qint64 value)
{
    mround.setPoints(Right, value);
}

qint64 playControl::leftWrong() const
{
    return mround.wrongAnswers(Left);
}

void playControl::setLeftWrong(qint64 value)
{
    mround.setWrongAnswers(Left, value);
}

qint64 playControl::rightWrong() const
{
    return mround.wrongAnswers(Right);
}

void playControl::setRightWrong(qint64 value)
{
    mround.setWrongAnswers(Right, value);
}

qint64 playControl::questionIndex() const
{
    return mround.questionIndex();
}

void playControl::setQuestionIndex(qint64 value)
{
    mround.setQuestionIndex(value);
}

// The count goes to the round unchanged; the round decides what it does to the totals.
void playControl::answerWrong(qint64 count)
{
    mround.answerWrong(count);
}

// Each button hands its side to the round, which applies its own rules and refuses or disables as
// it sees fit.
void playControl::leftWrongButton_Action()
{
    mround.wrong(Left);
}

void playControl::rightWrongButton_Action()
{
    mround.wrong(Right);
}

void playControl::leftPointsAdd_Action()
{
    mround.award(Left);
}

void playControl::rightPointsAdd_Action()
{
    mround.award(Right);
}

void playControl::takeHandEntry(QLineEdit *field, const std::function<void(qint64)> &set)
{
    // A lone "-" or an empty field is a number still being typed: it counts
    // as 0, but the field keeps what the host typed.
    const QString text = field->text();
    const bool unfinished = NumberText::isUnfinished(text);
    // Only while set runs, and only for unfinished text, mtyping names this field; the old value
    // is saved by std::exchange and put back, so a nested hand entry started inside set cannot
    // clear the mark of the outer one.
    QLineEdit *outer = std::exchange(mtyping, unfinished ? field : nullptr);
    set(unfinished ? 0 : NumberText::lenientInt64(text));
    mtyping = outer;
}

void playControl::openPointsInput_TextChange()
{
    // Each field's handler pairs that field with its own setter, so the same unfinished-entry rule
    // holds for all five numbers.
    takeHandEntry(openPointsInput, [this](qint64 v) { setOpenPoints(v); });
}

void playControl::leftPointsTextField_TextChange()
{
    takeHandEntry(leftPointsTextField, [this](qint64 v) { setLeftPoints(v); });
}

void playControl::rightPointsTextField_TextChange()
{
    takeHandEntry(rightPointsTextField, [this](qint64 v) { setRightPoints(v); });
}

void playControl::leftWrongTextField_TextChange()
{
    takeHandEntry(leftWrongTextField, [this](qint64 v) { setLeftWrong(v); });
}

void playControl::rightWrongTextField_TextChange()
{
    takeHandEntry(rightWrongTextField, [this](qint64 v) { setRightWrong(v); });
}
