// Keeping the round in its file, and putting it back after a crash.
#include "playControl.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/TWListbox.h"
#include "play/RoundFile.h"
#include "questions/App.h"

#include <QCheckBox>
#include <QPushButton>

void playControl::setRoundFile(RoundFile *file)
{
    if (file == mroundFile)
        return;
    mroundFile = file;
    App *app = App::instance();
    if (!app || !app->beamerControlHolder())
        return;
    if (file)
        holder().changed = [this] { recordRound(); };
    else
        holder().changed = nullptr;
}

void playControl::recordRound()
{
    if (mroundFile && mroundChangeDepth == 0)
        mroundFile->record(roundState());
}

RoundState playControl::roundState() const
{
    RoundState state;
    state.leftPoints = mleftPoints;
    state.rightPoints = mrightPoints;
    state.leftWrong = mleftWrong;
    state.rightWrong = mrightWrong;
    state.openPoints = mopenPoints;
    if (mactiveQuestion) {
        state.questionIndex = mquestionIndex;
        state.questionCaption = mactiveQuestion->Caption();
        // Positions in the question's own list, which the set file keeps.
        const QList<AnswerPtr> answers = mactiveQuestion->answers();
        for (const AnswerPtr &answer : manswerRows) {
            const qsizetype position = answers.indexOf(answer);
            if (answer->visible && position >= 0)
                state.visibleAnswers.append(position);
        }
    }
    state.boardMode = holder().state();
    state.playedQuestions = mplayed.rowsIn(App::instance()->questions);
    if (introTimer.isActive()) {
        // An intro cut off is not played again after a restart: the board
        // is put back as the intro leaves it, blank, with the plain title
        // lines kept for the next one.
        state.boardMode = BeamerControlHolder::BlankBoard;
        state.logoLabel1Text = App::instance()->gameName1;
        state.logoLabel2Text = App::instance()->gameName2;
    } else {
        state.logoLabel1Text = holder().logoLabel1Text;
        state.logoLabel2Text = holder().logoLabel2Text;
    }
    return state;
}

bool playControl::showInProgress() const
{
    return mleftPoints != 0 || mrightPoints != 0 || mopenPoints != 0 || mactiveQuestion;
}

void playControl::restoreRound(const RoundState &state)
{
    const RoundChange change(*this);
    const auto &questions = App::instance()->questions;

    // The question at its position, or, when the set has changed since,
    // the first question with its caption; none when it is gone.
    qint64 row = -1;
    if (state.questionIndex >= 0) {
        const auto sameCaption = [&](qint64 r) {
            return r >= 0 && r < questions.size() &&
                   questions.at(r)->Caption() == state.questionCaption;
        };
        if (sameCaption(state.questionIndex)) {
            row = state.questionIndex;
        } else {
            for (qint64 r = 0; r < questions.size() && row < 0; ++r) {
                if (sameCaption(r))
                    row = r;
            }
        }
    }

    // The questions played before, greyed as they were; the one on the
    // board is marked again by its pick below.
    for (qint64 played : state.playedQuestions) {
        if (played >= 0 && played < questions.size())
            markPlayed(questions.at(played));
    }

    setOpenPoints(0); // a question can only be picked with no open points
    if (row >= 0) {
        questionsListbox->rows()->setCellCheck(int(row), true);
        questionSelectionChanged(int(row), 2);
        // Cut off during the multiplier pause, the pause starts again;
        // otherwise the answers show at once.
        if (state.boardMode != BeamerControlHolder::MultiplierScreen) {
            answerShowTimer.stop();
            holder().setState(BeamerControlHolder::AnswerBoard);
        }
        for (qint64 position : state.visibleAnswers) {
            if (position < 0 || position >= manswerRows.size())
                continue;
            manswerRows.at(position)->visible = true;
            answersListbox->rows()->setCellCheck(int(position), true);
        }
    } else {
        questionSelectionChanged(-1, 2);
        const qint64 mode = state.boardMode;
        const bool withoutQuestion =
            mode == BeamerControlHolder::BlankBoard || mode == BeamerControlHolder::TitleScreen;
        holder().setState(withoutQuestion ? mode : BeamerControlHolder::BlankBoard);
    }
    holder().logoLabel1Text = state.logoLabel1Text;
    holder().logoLabel2Text = state.logoLabel2Text;

    setLeftPoints(state.leftPoints);
    setRightPoints(state.rightPoints);
    setLeftWrong(std::max<qint64>(state.leftWrong, 0));
    setRightWrong(std::max<qint64>(state.rightWrong, 0));
    setOpenPoints(state.openPoints);
    holder().repaint();
}
