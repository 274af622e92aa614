#pragma once

#include "play/Keys.h"
#include "play/PlayedQuestions.h"
#include "play/RoundState.h"
#include "questions/Question.h"

#include <QList>
#include <QObject>
#include <QString>

class App;
class BeamerControlHolder;

// The round of a show: the open points and the teams' points, the wrong
// answers, the question on the board and its uncovered answers, the played
// questions and the intro, with every step the host can take and the one
// answer to whether a step may run now. It writes the board state and asks
// for its repaint; the play panel, the keys and the phone only call it and
// show what it holds.
//
// Time is given from outside: the panel's timers call introTick(),
// showAnswers() and hideCross() when Round asks for them.
class Round : public QObject
{
    Q_OBJECT

public:
    enum class Side { Left, Right };
    enum class Cue { Intro, Wrong, Correct };
    Q_ENUM(Cue)
    // The five numbers the host sees and may type.
    enum class Value { OpenPoints, LeftPoints, RightPoints, LeftWrong, RightWrong };
    Q_ENUM(Value)
    static constexpr Value values[] = {Value::OpenPoints, Value::LeftPoints, Value::RightPoints,
                                       Value::LeftWrong, Value::RightWrong};
    // An intro asked to stop ends at its next tick.
    static constexpr qint64 introStopStep = 1000000;

    Round(App &set, BeamerControlHolder &board, QObject *parent = nullptr);

    // The values. Wrong answers are counted beyond the three crosses shown.
    qint64 openPoints() const { return mopenPoints; }
    qint64 points(Side side) const { return side == Side::Left ? mleftPoints : mrightPoints; }
    qint64 wrongAnswers(Side side) const { return side == Side::Left ? mleftWrong : mrightWrong; }
    qint64 questionIndex() const { return mquestionIndex; }
    // The question on the board, followed by object so that editing the set
    // during a round never makes the round address another question.
    const QuestionPtr &activeQuestion() const { return mactiveQuestion; }
    // The answers of the question on the board, in its order.
    const QList<AnswerPtr> &answerRows() const { return manswerRows; }
    const QList<QuestionPtr> &questions() const;
    BeamerControlHolder &board() const { return mboard; }
    // A value as the host sees it: wrong answers as at most three crosses.
    qint64 shown(Value value) const;
    bool isPlayed(const Question *question) const { return mplayed.isPlayed(question); }
    // Whether uncovering an answer adds its points ("Punkte zählen").
    bool countsPoints() const { return mcountsPoints; }

    // What the host may touch now. The question list takes a pick while no
    // points are open and no question was just picked; the answers while no
    // intro runs; the intro while no question is on the board.
    bool questionsOpen() const { return mquestionsOpen; }
    bool answersOpen() const { return manswersOpen; }
    bool introAllowed() const { return !mactiveQuestion; }
    bool introRunning() const { return mintroRunning; }
    qint64 introStep() const { return mintroStep; }
    // Points anywhere or a question on the board: quitting would end a show.
    bool showInProgress() const;

    // The values set by hand or by a step: each keeps the board in step.
    // Open points never go below 0.
    void setOpenPoints(qint64 value);
    void setPoints(Side side, qint64 value);
    void setWrongAnswers(Side side, qint64 value);
    void setQuestionIndex(qint64 value);
    void setCountsPoints(bool on);

    // The steps. Each returns why it did not run, or an empty text.
    //
    // Puts the question at `row` on the board with all answers covered,
    // or, for -1, takes the question off; refused while points are open.
    QString pick(int row);
    QString withdraw() { return pick(-1); }
    // Uncovers or covers an answer; counts its points while countsPoints().
    void setAnswerVisible(int row, bool visible);
    // One more wrong answer of a side: the cue and the large crosses.
    void wrong(Side side);
    // The large crosses for `count` wrong answers, gone after a while.
    void answerWrong(qint64 count);
    // The open points to a side.
    void award(Side side);
    // Starts the intro, or stops a running one.
    void toggleIntro();
    // Stops the intro and every cue.
    void stop();

    // Why a key's or a phone's step would do nothing now, in the words a
    // phone shows; empty when it runs. The one loud refusal, pointsOpen(),
    // the console says in a box; the others show there as disabled controls.
    QString whyNot(Keys::Step step, int row = -1) const;
    QString whyNotPick(int row) const;
    // The step as its key runs it: refused as whyNot() says, else done.
    QString run(Keys::Step step, int row = -1);
    QString runPick(int row);
    static QString pointsOpen();
    // The row of the next question not yet played ("N"), or -1.
    int nextUnplayed() const;

    // The clock of the round, driven by the panel's timers.
    void introTick();
    void showAnswers(); // the multiplier's pause is over
    void hideCross();   // the large crosses go

    // After the set changed: the question on the board keeps its object,
    // its position follows it.
    void questionsRefilled();

    // The round as it stands, and the round put back as it was.
    RoundState state() const;
    void restore(const RoundState &state);

signals:
    // After every change, once per step.
    void changed();
    // A question was put on the board or taken off it.
    void questionChanged();
    // A value was set (also to what it was): its field shows it again.
    void valueSet(Round::Value value);
    // The question at `row` of the set was played for the first time.
    void questionPlayed(int row);
    void cueDue(Round::Cue cue);
    // A running intro was cut off; its music stops at once.
    void introCut();
    void introStarted();
    // The multiplier shows: answerShowTimer starts, then showAnswers().
    void multiplierShown();
    // The large crosses show: xTimer starts (again), then hideCross().
    void crossShown();
    // Every cue stops.
    void cuesStopped();

private:
    // Writes and changes within a step tell `changed` once, at the end,
    // so that the round's file never holds half of one host action.
    struct Step
    {
        explicit Step(Round &round) : round(round) { ++round.mstepDepth; }
        ~Step()
        {
            if (--round.mstepDepth == 0)
                emit round.changed();
        }
        Round &round;
    };
    void repaintBoard();
    void markPlayed(const QuestionPtr &question);

    App &mset;
    BeamerControlHolder &mboard;
    qint64 mopenPoints = 0;
    qint64 mleftPoints = 0;
    qint64 mrightPoints = 0;
    qint64 mleftWrong = 0;
    qint64 mrightWrong = 0;
    qint64 mquestionIndex = -1;
    QuestionPtr mactiveQuestion;
    QList<AnswerPtr> manswerRows;
    PlayedQuestions mplayed;
    bool mcountsPoints = true;
    bool mquestionsOpen = true;
    bool manswersOpen = true;
    bool mintroRunning = false;
    qint64 mintroStep = 0;
    int mstepDepth = 0;
};
