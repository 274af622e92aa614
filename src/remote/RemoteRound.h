#pragma once

#include "play/Keys.h"

#include <QList>
#include <QString>

#include <functional>

// What a phone shows of the round: the question on the board with all of its
// answers, the scores, the crosses and the question list.
struct RoundView
{
    struct Answer
    {
        QString caption;
        qint64 amount = 0;
        bool visible = false;
        bool operator==(const Answer &) const = default;
    };
    struct QuestionRow
    {
        QString caption;
        qint64 multiplier = 1;
        bool played = false;
        bool operator==(const QuestionRow &) const = default;
    };

    qint64 boardMode = 0;
    qint64 questionIndex = -1; // -1: no question on the board
    QString questionCaption;
    qint64 multiplier = 1;
    QList<Answer> answers;
    qint64 openPoints = 0;
    qint64 leftPoints = 0;
    qint64 rightPoints = 0;
    qint64 leftWrong = 0; // as the board shows them, at most 3
    qint64 rightWrong = 0;
    QList<QuestionRow> questions;
    bool introRunning = false;
    bool boardWindowOpen = false;
    bool operator==(const RoundView &) const = default;
};

// A step a phone asks for: one of the round's keys, or picking a question.
struct RemoteCommand
{
    enum class Kind { Key, Pick };
    Kind kind = Kind::Key;
    Keys::Step step = Keys::Step::Stop;
    int row = -1; // the answer's row for Keys::Step::Answer, the question's for Pick
    bool operator==(const RemoteCommand &) const = default;
};

// The round as the remote control reaches it. The console implements it on
// its play panel, tests with a fake.
class RemoteRound
{
public:
    virtual ~RemoteRound() = default;
    virtual RoundView view() const = 0;
    // Runs the step exactly as the console's key does; returns the German
    // line that says why nothing happened, or an empty text.
    virtual QString run(const RemoteCommand &command) = 0;
    // Called after every change of what view() returns (set by the server).
    std::function<void()> changed;
};
