/*
 * Holds the state of a round and carries out each host step, copying every value into the board
 * holder and requesting repaints. Setters and steps each open a Step guard, and nested guards
 * share a depth counter, so one host action emits changed once, when the outermost guard ends.
 * Keys and phones ask whyNot or whyNotPick, then run or runPick carries out pick,
 * setAnswerVisible, wrong, award, toggleIntro or stop. Timing stays outside: multiplierShown,
 * crossShown and introStarted prompt the panel to call showAnswers, hideCross and introTick later.
 * state and restore convert the round to a RoundState and back.
 */
#include "Round.h"

#include "board/BeamerControlHolder.h"
#include "files/NumberText.h"
#include "play/ScrambledTitle.h"
#include "questions/App.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
// Since introTick increments before it checks, ticks 1 to 14 show scrambled titles, ticks 15 to 19
// show the plain titles, and tick 20 blanks the board and ends the intro.
constexpr qint64 scrambledSteps = 14;
constexpr qint64 plainSteps = 5;
} // namespace

Round::Round(App &set, BeamerControlHolder &board, QObject *parent)
    : QObject(parent), mset(set), mboard(board)
{}

const QList<QuestionPtr> &Round::questions() const
{
    return mset.questions;
}

qint64 Round::shown(Value value) const
{
    switch (value) {
    case Value::OpenPoints:
        return mopenPoints;
    case Value::LeftPoints:
        return mleftPoints;
    case Value::RightPoints:
        return mrightPoints;
    case Value::LeftWrong:
        return BeamerControlHolder::shownCrosses(mleftWrong);
    case Value::RightWrong:
        return BeamerControlHolder::shownCrosses(mrightWrong);
    }
    return 0;
}

bool Round::showInProgress() const
{
    // Negative team points also count as a show in progress.
    return mleftPoints != 0 || mrightPoints != 0 || mopenPoints != 0 || mactiveQuestion;
}

void Round::repaintBoard()
{
    mboard.repaint();
}

// ---- values ----

void Round::setOpenPoints(qint64 value)
{
    const Step step(*this);
    // For example, -5 becomes 0. Any path that brings open points back to 0, including award,
    // reopens the question list.
    mopenPoints = std::max<qint64>(value, 0);
    mboard.openPoints = mopenPoints;
    // While points are open no other question can be picked.
    mquestionsOpen = mopenPoints == 0;
    emit valueSet(Value::OpenPoints);
    repaintBoard();
}

void Round::setPoints(Side side, qint64 value)
{
    const Step step(*this);
    (side == Side::Left ? mleftPoints : mrightPoints) = value;
    (side == Side::Left ? mboard.leftPoints : mboard.rightPoints) = value;
    emit valueSet(side == Side::Left ? Value::LeftPoints : Value::RightPoints);
    repaintBoard();
}

void Round::setWrongAnswers(Side side, qint64 value)
{
    const Step step(*this);
    (side == Side::Left ? mleftWrong : mrightWrong) = value; // may go beyond 3
    (side == Side::Left ? mboard.leftWrong : mboard.rightWrong) =
        BeamerControlHolder::shownCrosses(value);
    emit valueSet(side == Side::Left ? Value::LeftWrong : Value::RightWrong);
    repaintBoard();
}

// The question object is taken from the set at this index. pick treats a missing object as taking
// the question off.
void Round::setQuestionIndex(qint64 value)
{
    const Step step(*this);
    mquestionIndex = value;
    mactiveQuestion = mset.questionAt(value);
}

void Round::setCountsPoints(bool on)
{
    // Returning early on an unchanged value avoids a Step, so changed is not emitted.
    if (on == mcountsPoints)
        return;
    const Step step(*this);
    mcountsPoints = on;
}

// ---- steps ----

QString Round::pointsOpen()
{
    return u"Die offenen Punkte wurden noch nicht verteilt."_s;
}

QString Round::pick(int row)
{
    // This refusal comes before any change. The caller must award or clear the open points first.
    if (mopenPoints > 0)
        return pointsOpen();
    const Step step(*this);
    // Any row below -1 is treated as -1, which takes the question off.
    setQuestionIndex(row >= 0 ? row : -1);
    manswerRows.clear();
    if (!mactiveQuestion) {
        mboard.setState(BeamerControlHolder::BlankBoard);
        mquestionsOpen = true;
        emit questionChanged();
        return {};
    }
    // Each new question starts both sides with no crosses and with points counting on.
    setWrongAnswers(Side::Left, 0);
    setWrongAnswers(Side::Right, 0);
    mcountsPoints = true;
    mquestionsOpen = false;
    const QuestionPtr question = mactiveQuestion;
    mboard.multiplyerText = BeamerControlHolder::multiplierText(question->pointModifier());
    mboard.setState(BeamerControlHolder::MultiplierScreen);
    mboard.question = question;
    markPlayed(question);
    // Every pick starts with all answers covered, also for a question that
    // was played before.
    manswerRows = question->answers();
    for (const AnswerPtr &answer : std::as_const(manswerRows))
        answer->visible = false;
    // The panel starts its answer timer on this signal and later calls showAnswers.
    emit multiplierShown();
    emit questionChanged();
    return {};
}

void Round::setAnswerVisible(int row, bool visible)
{
    // The rows hold the answer objects of the question on the board, so an
    // edit of the question set meanwhile cannot redirect them.
    if (!mactiveQuestion || row < 0 || row >= manswerRows.size())
        return;
    const Step step(*this);
    Answer &answer = *manswerRows.at(row);
    answer.visible = visible;
    if (mcountsPoints) {
        // For example, an answer worth 30 on a question with modifier 2 adds 60 to the open points
        // when uncovered and removes 60 when covered again. setOpenPoints clamps the total at 0.
        const qint64 points =
            NumberText::saturatingMul(answer.amount, mactiveQuestion->pointModifier());
        setOpenPoints(visible ? NumberText::saturatingAdd(mopenPoints, points)
                              : NumberText::saturatingSub(mopenPoints, points));
    }
    if (visible)
        emit cueDue(Cue::Correct);
    repaintBoard();
}

void Round::wrong(Side side)
{
    const Step step(*this);
    // The full count, which may go past three, is passed to answerWrong. Only the stored field's
    // display is limited by shownCrosses.
    setWrongAnswers(side, NumberText::saturatingAdd(wrongAnswers(side), 1));
    answerWrong(wrongAnswers(side));
}

void Round::answerWrong(qint64 count)
{
    const Step step(*this);
    emit cueDue(Cue::Wrong);
    mboard.setXMiddleWrongCount(count);
    emit crossShown(); // a new wrong answer restarts the second
}

void Round::award(Side side)
{
    const Step step(*this); // never the points twice in the file
    // The open points are added to the side first and cleared afterwards. Clearing them reopens
    // the question list.
    setPoints(side, NumberText::saturatingAdd(points(side), mopenPoints));
    setOpenPoints(0);
}

void Round::toggleIntro()
{
    const Step step(*this);
    if (mintroRunning) {
        // Stop: the music at once, the pictures at the next tick.
        mintroStep = introStopStep;
        emit introCut();
        return;
    }
    emit cueDue(Cue::Intro);
    mintroRunning = true;
    mintroStep = 0;
    setQuestionIndex(-1);
    setOpenPoints(0);
    // This must follow setOpenPoints(0), which would otherwise leave the question list open during
    // the intro.
    mquestionsOpen = false;
    manswersOpen = false;
    emit introStarted();
}

void Round::stop()
{
    // toggleIntro is called only when an intro is running, so stop never starts one.
    if (mintroRunning)
        toggleIntro();
    emit cuesStopped();
}

void Round::introTick()
{
    // Ticks arriving after the intro has ended are ignored.
    if (!mintroRunning)
        return;
    const Step step(*this);
    ++mintroStep;
    if (mintroStep <= scrambledSteps) {
        mboard.logoLabel1Text = scrambledTitle(mset.gameName1, *QRandomGenerator::global());
        mboard.logoLabel2Text = scrambledTitle(mset.gameName2, *QRandomGenerator::global());
        mboard.setState(BeamerControlHolder::TitleScreen);
    } else if (mintroStep <= scrambledSteps + plainSteps) {
        mboard.logoLabel1Text = mset.gameName1;
        mboard.logoLabel2Text = mset.gameName2;
        mboard.setState(BeamerControlHolder::TitleScreen);
    } else {
        mboard.setState(BeamerControlHolder::BlankBoard);
        // The end of the intro reopens both the question list and the answers, which toggleIntro
        // had closed.
        mquestionsOpen = true;
        manswersOpen = true;
        mintroRunning = false;
        mintroStep = 0;
    }
}

void Round::showAnswers()
{
    // A question withdrawn within the pause leaves the board blank.
    if (mboard.state() == BeamerControlHolder::MultiplierScreen) {
        // Without the Step on other board states, a late timer call emits no changed signal.
        const Step step(*this);
        mboard.setState(BeamerControlHolder::AnswerBoard);
    }
}

void Round::hideCross()
{
    const Step step(*this);
    // The panel calls this when the timer started by crossShown runs out.
    mboard.setXMiddleWrongCount(-1);
}

// ---- the one answer for keys and phones ----

QString Round::whyNotPick(int row) const
{
    // The checks run in order and the first match wins. During an intro, even a row that does not
    // exist gets the intro message.
    if (mintroRunning)
        return u"Nicht während des Intros."_s;
    if (row < 0 || row >= questions().size())
        return u"Diese Frage gibt es nicht mehr."_s;
    if (row == mquestionIndex)
        return u"Diese Frage ist schon auf dem Beamer."_s;
    // A question just picked is withdrawn first; with points open the pick
    // is refused for them.
    if (!mquestionsOpen && mopenPoints <= 0)
        return u"Erst die Frage zurückziehen."_s;
    if (mopenPoints > 0)
        return pointsOpen();
    return {};
}

QString Round::whyNot(Keys::Step step, int row) const
{
    switch (step) {
    case Keys::Step::NextQuestion: {
        // The target row is searched from the row after the last played question, and whyNotPick
        // then checks it like a manual pick.
        if (mintroRunning)
            return u"Nicht während des Intros."_s;
        if (!mquestionsOpen && mopenPoints <= 0)
            return u"Erst die Frage zurückziehen."_s;
        if (nextUnplayed() < 0)
            return u"Alle Fragen wurden schon gespielt. Tippe eine in der Liste an."_s;
        return whyNotPick(nextUnplayed());
    }
    case Keys::Step::Answer:
        if (!manswersOpen)
            return u"Nicht während des Intros."_s;
        if (!mactiveQuestion)
            return u"Keine Frage auf dem Beamer."_s;
        // Keys 1 to 5 on a question with fewer answers end here. For example, row 4 on a
        // three-answer question gives "keine Antwort 5".
        if (row < 0 || row >= manswerRows.size())
            return u"Diese Frage hat keine Antwort %1."_s.arg(row + 1);
        return {};
    case Keys::Step::Intro:
        if (!introAllowed())
            return u"Kein Intro, solange eine Frage auf dem Beamer ist."_s;
        return {};
    case Keys::Step::Withdraw:
        if (mopenPoints > 0)
            return pointsOpen();
        return {};
    // Wrong answers, awards and Stop always run, even when they change nothing.
    default:
        return {};
    }
}

QString Round::run(Keys::Step step, int row)
{
    // This check ensures that the row is valid before manswerRows.at(row) below.
    if (QString why = whyNot(step, row); !why.isEmpty())
        return why;
    switch (step) {
    case Keys::Step::Answer:
        setAnswerVisible(row, !manswerRows.at(row)->visible);
        return {};
    case Keys::Step::NextQuestion:
        // For NextQuestion and Withdraw, the refusal text comes from pick itself.
        return pick(nextUnplayed());
    case Keys::Step::Withdraw:
        return withdraw();
    case Keys::Step::WrongLeft:
        wrong(Side::Left);
        return {};
    case Keys::Step::WrongRight:
        wrong(Side::Right);
        return {};
    case Keys::Step::AwardLeft:
        award(Side::Left);
        return {};
    case Keys::Step::AwardRight:
        award(Side::Right);
        return {};
    case Keys::Step::Intro:
        toggleIntro();
        return {};
    case Keys::Step::Stop:
        stop();
        return {};
    }
    return {};
}

QString Round::runPick(int row)
{
    if (QString why = whyNotPick(row); !why.isEmpty())
        return why;
    return pick(row);
}

// ---- played questions, the set, the round's file ----

int Round::nextUnplayed() const
{
    return mplayed.nextUnplayed(questions());
}

void Round::markPlayed(const QuestionPtr &question)
{
    const bool first = !mplayed.isPlayed(question.get());
    mplayed.markPlayed(question);
    // The signal fires only for a first play. indexOf yields -1 for a question that is no longer
    // in the set.
    if (first)
        emit questionPlayed(int(questions().indexOf(question)));
}

void Round::questionsRefilled()
{
    const Step step(*this);
    // If the question was removed from the set, its index becomes -1 while the question stays on
    // the board.
    if (mactiveQuestion)
        mquestionIndex = questions().indexOf(mactiveQuestion);
}

RoundState Round::state() const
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
            // An answer removed from the question after the pick has no position and is left out
            // of the saved state.
            const qsizetype position = answers.indexOf(answer);
            if (answer->visible && position >= 0)
                state.visibleAnswers.append(position);
        }
    }
    state.boardMode = mboard.state();
    state.playedQuestions = mplayed.rowsIn(questions());
    if (mintroRunning) {
        // An intro cut off is not played again after a restart: the board
        // is put back as the intro leaves it, blank, with the plain title
        // lines kept for the next one.
        state.boardMode = BeamerControlHolder::BlankBoard;
        state.logoLabel1Text = mset.gameName1;
        state.logoLabel2Text = mset.gameName2;
    } else {
        state.logoLabel1Text = mboard.logoLabel1Text;
        state.logoLabel2Text = mboard.logoLabel2Text;
    }
    return state;
}

void Round::restore(const RoundState &state)
{
    const Step step(*this);
    // Order matters below: played marks come first, open points are cleared before pick, and the
    // values last. pick resets the crosses and would refuse while points are open.
    const QList<QuestionPtr> &set = questions();

    // The question at its position, or, when the set has changed since,
    // the first question with its caption; none when it is gone.
    qint64 row = -1;
    if (state.questionIndex >= 0) {
        const auto sameCaption = [&](qint64 r) {
            return r >= 0 && r < set.size() && set.at(r)->Caption() == state.questionCaption;
        };
        // For example, a saved index of 3 with caption X whose question now sits at row 5 restores
        // row 5. If no question has caption X, row stays -1.
        if (sameCaption(state.questionIndex)) {
            row = state.questionIndex;
        } else {
            for (qint64 r = 0; r < set.size() && row < 0; ++r) {
                if (sameCaption(r))
                    row = r;
            }
        }
    }

    // The questions played before; the one on the board is marked again by
    // its pick below.
    for (qint64 played : state.playedQuestions) {
        if (played >= 0 && played < set.size())
            markPlayed(set.at(played));
    }

    setOpenPoints(0); // a question can only be picked with no open points
    if (row >= 0) {
        pick(int(row));
        // Cut off during the multiplier pause, the pause starts again;
        // otherwise the answers show at once.
        if (state.boardMode != BeamerControlHolder::MultiplierScreen)
            mboard.setState(BeamerControlHolder::AnswerBoard);
        // Right after pick, manswerRows matches the question's own list, so these saved positions
        // line up. Visibility is set directly, so no points are counted; state.openPoints supplies
        // them at the end.
        for (qint64 position : state.visibleAnswers) {
            if (position >= 0 && position < manswerRows.size())
                manswerRows.at(position)->visible = true;
        }
    } else {
        pick(-1);
        const qint64 mode = state.boardMode;
        // Only the modes with no question survive. Any other saved mode is shown as a blank board.
        const bool withoutQuestion =
            mode == BeamerControlHolder::BlankBoard || mode == BeamerControlHolder::TitleScreen;
        mboard.setState(withoutQuestion ? mode : BeamerControlHolder::BlankBoard);
    }
    mboard.logoLabel1Text = state.logoLabel1Text;
    mboard.logoLabel2Text = state.logoLabel2Text;

    setPoints(Side::Left, state.leftPoints);
    setPoints(Side::Right, state.rightPoints);
    // Negative saved counts are clamped to 0.
    setWrongAnswers(Side::Left, std::max<qint64>(state.leftWrong, 0));
    setWrongAnswers(Side::Right, std::max<qint64>(state.rightWrong, 0));
    // This comes last because a nonzero value closes the question list, which pick had set
    // according to the question.
    setOpenPoints(state.openPoints);
    repaintBoard();
}
