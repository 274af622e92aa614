// The editor lists of "Vorbereiten": questions, the answers of the selected
// question, their buttons, context menus, double clicks and dragging.
#include "MainWindow.h"
#include "TechnikCheck.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TWListbox.h"
#include "files/NumberText.h"
#include "questions/QuestionRules.h"
#include "questions/RowTexts.h"
#include "questions/ui/QuestionDialogs.h"

#include <QLabel>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString editTag = QStringLiteral("edit");
const QString deleteTag = QStringLiteral("delete");
} // namespace

// Resolves the highlighted row of the question list through App::questionAt. Callers test the
// result for null, so a row of -1, meaning no selection, is passed on unchanged.
QuestionPtr MainWindow::selectedQuestion() const
{
    return App::instance()->questionAt(prepareQuestions->selectedRow());
}

void MainWindow::prepareQuestions_Change()
{
    // Caches the selection in manswerQuestion. The answer list's text callback and the answer row
    // note from showCutTexts read this member, not the selection, so it has to be set before
    // setRows asks for any text.
    manswerQuestion = selectedQuestion();
    // With no question selected the answer list gets zero rows. The callback tests the pointer
    // again because it reads the member when it is called, not the value it had here.
    prepareAnswer->setRows(
        manswerQuestion ? int(manswerQuestion->answers().size()) : 0, [this](int row, int column) {
            return manswerQuestion ? RowTexts::answer(manswerQuestion->answers(), row, column)
                                   : QString();
        });
    updateAnswerCountLabel();
}

QSize MainWindow::boardSize() const
{
    // Uses the beamer's own size only when a beamer window exists and the holder reports a
    // non-empty size. For example, a missing holder or a 0x0 boardWindowSize both give
    // BoardRenderer::standardBoard.
    BeamerControlHolder *holder = App::instance()->beamerControlHolder();
    return mbeamerWindow && holder && !holder->boardWindowSize.isEmpty()
               ? holder->boardWindowSize
               : BoardRenderer::standardBoard;
}

void MainWindow::boardSizeChanged()
{
    // An unchanged size returns early, so neither list has to work out its row notes again.
    if (mcutTexts.boardSize() == boardSize())
        return;
    mcutTexts.setBoardSize(boardSize());
    // Both lists are told their notes are out of date, because the note callbacks from
    // showCutTexts depend on the board size held by mcutTexts.
    prepareQuestions->rows()->notesChanged();
    prepareAnswer->rows()->notesChanged();
    // The check's figures follow the board as it changes.
    if (mtechnikCheck)
        mtechnikCheck->refreshCutTexts();
}

// Installs the two note callbacks only once. They read mcutTexts and manswerQuestion each time
// they are called, so after a board size change or a new selection they give new results without
// being set again.
void MainWindow::showCutTexts()
{
    // Texts the board would shorten are tinted, with the shortened text as
    // the tooltip, so the host can reword them before the show.
    prepareQuestions->rows()->setRowNote([this](int row) {
        const auto &questions = App::instance()->questions;
        // Rows past the end of the set get no note, as does a question of which the board cuts
        // none of the texts.
        if (row >= questions.size() || !mcutTexts.cutsAnyOf(*questions.at(row)))
            return QString();
        return u"Eine Antwort wird auf dem Beamer gekürzt."_s;
    });
    prepareAnswer->rows()->setRowNote([this](int row) {
        // No note when no question is cached or the row lies outside its answers.
        if (!manswerQuestion || row >= manswerQuestion->answers().size())
            return QString();
        const QString &caption = manswerQuestion->answers(row)->caption;
        const QString shown = mcutTexts.shown(caption);
        // A note appears only when the text the board shows differs from the caption; equal text
        // means nothing is cut.
        return shown == caption ? QString() : CutTexts::note(shown);
    });
}

void MainWindow::updateAnswerCountLabel()
{
    const QuestionPtr q = selectedQuestion();
    // Shows "--" while no question is selected.
    answerAmountCountLabel->setText(q ? NumberText::decimal(q->answerAmountCount()) : u"--"_s);
}

void MainWindow::questionAddButton_Action()
{
    // open() returns at once, so the dialog is created on the heap with this window as its parent.
    // Unlike the edit dialog it gets no question index, only the back reference to mainWindow.
    auto *dialog = new QuestionWindow(*App::instance(), this);
    dialog->mainWindow = this;
    dialog->open();
}

void MainWindow::questionEditWindow(qint64 questionIndex)
{
    auto *dialog = new QuestionWindow(*App::instance(), this);
    dialog->setQuestionIndex(questionIndex);
    dialog->open();
}

void MainWindow::answerEditWindow(qint64 questionIndex, qint64 answerIndex)
{
    auto *dialog = new AnswerWindow(*App::instance(), this);
    // The answer dialog gets the same board size that the cut-text notes use.
    dialog->setBoardSize(boardSize());
    dialog->setQuestionIndex(questionIndex);
    dialog->setAnswerIndex(answerIndex);
    dialog->open();
}

void MainWindow::questionDeleteWindow(qint64 questionIndex)
{
    auto &questions = App::instance()->questions;
    // When the host declines, nothing changes and QuestionsChanged is not raised.
    if (!MessageBox::confirmDelete(this, u"Möchtest du die Frage löschen?"_s,
                                   u"Die Frage und entsprechenden Antworten werden gelöscht."_s))
        return;
    // Removes only when questionAt yields a question for the index. QuestionsChanged is raised
    // either way.
    if (App::instance()->questionAt(questionIndex))
        questions.removeAt(questionIndex);
    App::instance()->QuestionsChanged();
}

void MainWindow::answerDeleteWindow(qint64 questionIndex, qint64 answerIndex)
{
    if (!MessageBox::confirmDelete(this, u"Möchtest du die Antwort löschen?"_s))
        return;
    if (const QuestionPtr question = App::instance()->questionAt(questionIndex)) {
        auto &answers = question->answers();
        // The bounds check keeps an answer index that no longer fits the answers from removing
        // anything.
        if (answerIndex >= 0 && answerIndex < answers.size())
            answers.removeAt(answerIndex);
    }
    App::instance()->QuestionsChanged();
}

void MainWindow::questionEditButton_Action()
{
    // selectedRow gives -1 when nothing is selected; the button then does nothing.
    if (const int q = prepareQuestions->selectedRow(); q >= 0)
        questionEditWindow(q);
}

void MainWindow::questionDeleteButton_Action()
{
    if (const int q = prepareQuestions->selectedRow(); q >= 0)
        questionDeleteWindow(q);
}

void MainWindow::answerAddButton_Action()
{
    const QuestionPtr question = selectedQuestion();
    if (!question)
        return;
    // QuestionRules decides from the current answer count whether another answer is allowed. A
    // non-empty text is the reason, which is shown to the host, and no dialog opens.
    if (const QString problem = QuestionRules::newAnswerProblem(question->answers().size());
        !problem.isEmpty()) {
        MessageBox::show(this, problem);
        return;
    }
    // An answer index of -1 asks the dialog for a new answer rather than an existing one.
    answerEditWindow(prepareQuestions->selectedRow(), -1);
}

void MainWindow::answerEditButton_Action()
{
    const int q = prepareQuestions->selectedRow();
    const int a = prepareAnswer->selectedRow();
    // Both lists need a selection; an answer row without a question row does nothing.
    if (q >= 0 && a >= 0)
        answerEditWindow(q, a);
}

void MainWindow::answerDeleteButton_Action()
{
    const int q = prepareQuestions->selectedRow();
    const int a = prepareAnswer->selectedRow();
    if (q >= 0 && a >= 0)
        answerDeleteWindow(q, a);
}

void MainWindow::prepareQuestions_DoubleClick()
{
    // A double click acts exactly like the edit button, on the selected row.
    questionEditButton_Action();
}

void MainWindow::prepareAnswer_DoubleClick()
{
    answerEditButton_Action();
}

bool MainWindow::prepareQuestions_DragReorderRows(int newPosition)
{
    auto &questions = App::instance()->questions;
    // The dragged row is taken from the list's current selection, not from the drop.
    const int dragged = prepareQuestions->selectedRow();
    if (App::instance()->questionAt(dragged)) {
        // After takeAt the set is one shorter, so clamping to questions.size() still allows the
        // last place. For example, with 5 questions, dragging row 1 to position 7 leaves 4 after
        // takeAt, the clamp gives 4, and the question becomes the last.
        const QuestionPtr moved = questions.takeAt(dragged);
        questions.insert(std::clamp<qsizetype>(newPosition, 0, questions.size()), moved);
    }
    App::instance()->QuestionsChanged(); // also when nothing moved
    prepareQuestions->setSelectedRow(newPosition);
    return true; // the list itself moves nothing; the order comes from the set
}

void MainWindow::showContextMenu(TWListbox *list, const QPoint &position,
                                 void (MainWindow::*construct)(QMenu &),
                                 void (MainWindow::*action)(QAction *))
{
    // exec blocks until an entry is chosen or the menu is dismissed. Dismissing returns null, so
    // the action callback is skipped.
    QMenu menu(this);
    (this->*construct)(menu);
    // `position` is in the list viewport's coordinates and is mapped to global coordinates for
    // exec.
    if (QAction *chosen = menu.exec(list->viewport()->mapToGlobal(position)))
        (this->*action)(chosen);
}

namespace {
// Both lists share these two entries, each carrying its tag as the action's data.
void addEditAndDelete(QMenu &menu)
{
    menu.addAction(u"Bearbeiten"_s)->setData(editTag);
    menu.addAction(u"Löschen"_s)->setData(deleteTag);
}
} // namespace

void MainWindow::prepareQuestions_ConstructContextualMenu(QMenu &menu)
{
    addEditAndDelete(menu);
}

void MainWindow::prepareAnswer_ConstructContextualMenu(QMenu &menu)
{
    addEditAndDelete(menu);
}

// An action whose tag is neither edit nor delete does nothing.
void MainWindow::runByTag(QAction *item, void (MainWindow::*edit)(), void (MainWindow::*remove)())
{
    // The tag decides, not the caption.
    const QString tag = item->data().toString();
    if (tag == deleteTag)
        (this->*remove)();
    else if (tag == editTag)
        (this->*edit)();
}

void MainWindow::prepareQuestions_ContextualMenuAction(QAction *item)
{
    // The menu entries run the same handlers as the buttons, so they act on the selected row.
    runByTag(item, &MainWindow::questionEditButton_Action,
             &MainWindow::questionDeleteButton_Action);
}

void MainWindow::prepareAnswer_ContextualMenuAction(QAction *item)
{
    runByTag(item, &MainWindow::answerEditButton_Action, &MainWindow::answerDeleteButton_Action);
}
