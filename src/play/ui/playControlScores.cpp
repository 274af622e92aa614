// The play panel's round values: open points, team totals, wrong answers.
#include "playControl.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "questions/App.h"
#include "questions/NumberText.h"

#include <QLineEdit>

namespace {
void showNumber(QLineEdit *field, qint64 value)
{
    const QString text = NumberText::decimal(value);
    if (field->text() != text)
        field->setText(text);
}
} // namespace

void playControl::storeOpenPoints(qint64 value, bool showInField)
{
    mopenPoints = std::max<qint64>(value, 0);
    if (showInField)
        showNumber(openPointsInput, mopenPoints);
    holder().openPoints = mopenPoints;
    holder().repaint();
    // While points are open no other question can be picked.
    questionsListbox->setEnabled(mopenPoints == 0);
}

void playControl::storeTotal(qint64 &member, QLineEdit *field, qint64 &boardField, qint64 value,
                             bool showInField)
{
    member = value;
    if (showInField)
        showNumber(field, value);
    boardField = value;
    holder().repaint();
}

void playControl::storeWrong(qint64 &member, QLineEdit *field, qint64 &boardField, qint64 value,
                             bool showInField)
{
    member = value; // may go beyond 3; only three crosses are shown
    const qint64 shown = BeamerControlHolder::shownCrosses(value);
    if (showInField)
        showNumber(field, shown);
    boardField = shown;
    holder().repaint();
}

void playControl::setOpenPoints(qint64 value)
{
    storeOpenPoints(value, true);
}

void playControl::setLeftPoints(qint64 value)
{
    storeTotal(mleftPoints, leftPointsTextField, holder().leftPoints, value, true);
}

void playControl::setRightPoints(qint64 value)
{
    storeTotal(mrightPoints, rightPointsTextField, holder().rightPoints, value, true);
}

void playControl::setLeftWrong(qint64 value)
{
    storeWrong(mleftWrong, leftWrongTextField, holder().leftWrong, value, true);
}

void playControl::setRightWrong(qint64 value)
{
    storeWrong(mrightWrong, rightWrongTextField, holder().rightWrong, value, true);
}

void playControl::setQuestionIndex(qint64 value)
{
    mquestionIndex = value;
    mactiveQuestion = App::instance()->questionAt(value);
    recordRound();
}

void playControl::answerWrong(qint64 count)
{
    playSound(FA_Wrong_Way_1_1());
    holder().setXMiddleWrongCount(count);
    xTimer.start(); // a new wrong answer restarts the second
}

void playControl::countWrong(qint64 wrong, void (playControl::*setter)(qint64))
{
    (this->*setter)(NumberText::saturatingAdd(wrong, 1));
}

void playControl::leftWrongButton_Action()
{
    countWrong(mleftWrong, &playControl::setLeftWrong);
    answerWrong(mleftWrong);
}

void playControl::rightWrongButton_Action()
{
    countWrong(mrightWrong, &playControl::setRightWrong);
    answerWrong(mrightWrong);
}

void playControl::awardTo(qint64 &total, void (playControl::*setter)(qint64))
{
    const RoundChange change(*this); // never the points twice in the file
    (this->*setter)(NumberText::saturatingAdd(total, mopenPoints));
    setOpenPoints(0);
}

void playControl::leftPointsAdd_Action()
{
    awardTo(mleftPoints, &playControl::setLeftPoints);
}

void playControl::rightPointsAdd_Action()
{
    awardTo(mrightPoints, &playControl::setRightPoints);
}

void playControl::takeHandEntry(QLineEdit *field, const std::function<void(qint64, bool)> &store)
{
    // A lone "-" or an empty field is a number still being typed: it counts
    // as 0, but the field keeps what the host typed.
    const QString text = field->text();
    if (NumberText::isUnfinished(text))
        store(0, false);
    else
        store(NumberText::lenientInt64(text), true);
}

void playControl::openPointsInput_TextChange()
{
    takeHandEntry(openPointsInput, [this](qint64 v, bool show) { storeOpenPoints(v, show); });
}

void playControl::leftPointsTextField_TextChange()
{
    takeTotalEntry(leftPointsTextField, mleftPoints, holder().leftPoints);
}

void playControl::rightPointsTextField_TextChange()
{
    takeTotalEntry(rightPointsTextField, mrightPoints, holder().rightPoints);
}

void playControl::leftWrongTextField_TextChange()
{
    takeWrongEntry(leftWrongTextField, mleftWrong, holder().leftWrong);
}

void playControl::rightWrongTextField_TextChange()
{
    takeWrongEntry(rightWrongTextField, mrightWrong, holder().rightWrong);
}

void playControl::takeTotalEntry(QLineEdit *field, qint64 &member, qint64 &boardField)
{
    takeHandEntry(field,
                  [&](qint64 v, bool show) { storeTotal(member, field, boardField, v, show); });
}

void playControl::takeWrongEntry(QLineEdit *field, qint64 &member, qint64 &boardField)
{
    takeHandEntry(field,
                  [&](qint64 v, bool show) { storeWrong(member, field, boardField, v, show); });
}
