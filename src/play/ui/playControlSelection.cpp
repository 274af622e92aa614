// The marks of the two lists: a set mark asks the round to put the question
// on the board or to uncover the answer.
#include "playControl.h"

#include "common/ui/TWListbox.h"

void playControl::questionSelectionChanged(int row, int column)
{
    if (column != markColumn)
        return;
    questionsListbox->setSelectedRow(row);
    ListboxModel &marks = *questionsListbox->rows();
    const QString refusal = mround.pick(row >= 0 && marks.cellCheck(row) ? row : -1);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        if (row >= 0)
            marks.setCellCheck(row, false);
    }
}

void playControl::answerSelectionChanged(int row, int column)
{
    if (column != markColumn || row < 0 || row >= answersListbox->rowCount())
        return;
    mround.setAnswerVisible(row, answersListbox->rows()->cellCheck(row));
}

void playControl::questionCancelButton_Action()
{
    questionSelectionChanged(-1, markColumn);
}
