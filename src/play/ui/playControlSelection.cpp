// Picking the question on the board and uncovering its answers.
#include "playControl.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "questions/App.h"
#include "questions/NumberText.h"
#include "questions/RowTexts.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

void playControl::questionSelectionChanged(int row, int column)
{
    if (column != markColumn)
        return;
    const RoundChange change(*this);
    questionsListbox->setSelectedRow(row);

    if (mopenPoints > 0) {
        refuse(u"Die offenen Punkte wurden noch nicht verteilt. "
               u"Bitte verteilen oder Punkte resetten."_s);
        if (row >= 0)
            questionsListbox->rows()->setCellCheck(row, false);
        return;
    }

    ListboxModel &marks = *questionsListbox->rows();
    setQuestionIndex(row >= 0 && marks.cellCheck(row) ? row : -1);
    manswerRows.clear();
    answersListbox->removeAllRows();
    for (int r = 0; r < marks.rowCount(); ++r) {
        if (r != mquestionIndex && marks.cellCheck(r))
            marks.setCellCheck(r, false);
    }

    if (!mactiveQuestion) {
        holder().setState(BeamerControlHolder::BlankBoard);
        questionsListbox->setEnabled(true);
        introButton->setEnabled(true);
        return;
    }

    introButton->setEnabled(false);
    setLeftWrong(0);
    setRightWrong(0);
    countPointsCheckbox->setChecked(true);
    questionsListbox->setEnabled(false);
    const QuestionPtr question = mactiveQuestion;
    holder().multiplyerText = BeamerControlHolder::multiplierText(question->pointModifier());
    holder().setState(BeamerControlHolder::MultiplierScreen);
    holder().question = question;
    answerShowTimer.start();
    markPlayed(question);

    // Every pick starts with all answers covered, also for a question
    // that was played before.
    manswerRows = question->answers();
    for (const AnswerPtr &answer : std::as_const(manswerRows))
        answer->visible = false;
    answersListbox->setRows(int(manswerRows.size()), [this](int row, int column) {
        return RowTexts::answer(manswerRows, row, column);
    });
}

void playControl::answerSelectionChanged(int row, int column)
{
    if (column != markColumn)
        return;
    const bool uncovered = answersListbox->rows()->cellCheck(row);
    // The rows hold the answer objects of the question on the board, so an
    // edit of the question set meanwhile cannot redirect them.
    if (!mactiveQuestion || row < 0 || row >= manswerRows.size())
        return;
    Answer &answer = *manswerRows.at(row);
    answer.visible = uncovered;
    if (countPointsCheckbox->isChecked()) {
        const qint64 points =
            NumberText::saturatingMul(answer.amount, mactiveQuestion->pointModifier());
        setOpenPoints(uncovered ? NumberText::saturatingAdd(mopenPoints, points)
                                : NumberText::saturatingSub(mopenPoints, points));
    }
    if (uncovered)
        playSound(LQ_Correct_Answer_01());
    holder().repaint();
}

void playControl::questionCancelButton_Action()
{
    questionSelectionChanged(-1, markColumn);
}
