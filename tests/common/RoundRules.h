/*
 * Describes the round's rules as data that any way into the round can be checked against. Each
 * Case replays its `setup` on a fresh round, tries its `step`, and compares the refusal text and
 * the round's `line()` with what the case expects. A Step is either a console key, with an answer
 * row where the key needs one, or a pick of a question by its index; `key()` and `pick()` build
 * them. `questionSet()` makes the three questions the cases assume. `line()` renders a Round in
 * the same form as each case's `after` string, so a check can compare the two as plain strings.
 */
#pragma once

#include "play/Keys.h"
#include "play/Round.h"
#include "questions/Question.h"

#include <QList>
#include <QString>
#include <QStringList>

// The round's rules as a table of steps and refusals, the same for every
// way in: the round itself, the console's keys and the phone. Each case
// brings the round somewhere with `setup` (accepted steps), then tries one
// step and names the refusal (empty: the step runs) and the round after it.
//
// The set: "Erste" ×3 (30, 25, 10), "Zweite" ×1 (40, 30, 20, 10),
// "Dritte" ×2 (50).
namespace RoundRules {

// One step of the round. `kind` says how to read the other two fields: a Key uses `key` and, for
// an answer key, `row`; a Pick uses only `row`, the question's index in questionSet().
struct Step
{
    enum class Kind { Key, Pick };
    Kind kind = Kind::Key;
    Keys::Step key = Keys::Step::Stop;
    int row = -1;
};

inline Step key(Keys::Step step, int row = -1)
{
    // Brace order follows the fields: kind, key, row.
    return {Step::Kind::Key, step, row};
}

inline Step pick(int row)
{
    // The key is left at its default Stop; a pick is told apart by its kind.
    return {Step::Kind::Pick, Keys::Step::Stop, row};
}

struct Case
{
    const char *name;
    QList<Step> setup;
    Step step;
    QString refusal;   // empty: the step runs
    const char *after; // line() after the step
};

// Each call makes new Question objects, so a case that uncovers answers leaves nothing behind for
// the next case.
inline QList<QuestionPtr> questionSet()
{
    QList<QuestionPtr> set;
    // Caption, point multiplier and answer amounts; each answer is named by caption and amount,
    // e.g. "Erste 30".
    const QList<std::tuple<QString, qint64, QList<qint64>>> plan = {
        {QStringLiteral("Erste"), 3, {30, 25, 10}},
        {QStringLiteral("Zweite"), 1, {40, 30, 20, 10}},
        {QStringLiteral("Dritte"), 2, {50}}};
    for (const auto &[caption, multiplier, amounts] : plan) {
        auto q = std::make_shared<Question>();
        q->setCaption(caption);
        // The multiplier scales an uncovered answer's points: Erste's row 1 is 25 × 3 = 75 open,
        // its row 0 is 30 × 3 = 90, Zweite's row 0 is 40 × 1 = 40.
        q->setPointModifier(multiplier);
        for (qint64 a : amounts)
            q->answer(caption + QStringLiteral(" ") + QString::number(a), a);
        set.append(q);
    }
    return set;
}

// What a step may change, in one line.
inline QString line(const Round &round)
{
    using enum Round::Side;
    // One character per answer row of the question on the board, '1' when uncovered; with no
    // question there are no rows and the field reads '-'.
    QString shown;
    for (const AnswerPtr &answer : round.answerRows())
        shown += answer->visible ? u'1' : u'0';
    // Indices into questions() of the questions already played, joined with commas, or '-' when
    // none.
    QStringList played;
    for (qsizetype r = 0; r < round.questions().size(); ++r) {
        if (round.isPlayed(round.questions().at(r).get()))
            played.append(QString::number(r));
    }
    // The fields are in the order the cases' `after` strings use; a change here must be made to
    // every case as well.
    return QStringLiteral("q=%1 open=%2 left=%3/%4 right=%5/%6 shown=%7 intro=%8 played=%9")
        .arg(round.questionIndex())
        .arg(round.openPoints())
        .arg(round.points(Left))
        .arg(round.wrongAnswers(Left))
        .arg(round.points(Right))
        .arg(round.wrongAnswers(Right))
        .arg(shown.isEmpty() ? QStringLiteral("-") : shown,
             round.introRunning() ? QStringLiteral("on") : QStringLiteral("off"),
             played.isEmpty() ? QStringLiteral("-") : played.join(u','));
}

// Built once, on the first call, as a function-local static and returned by reference.
inline const QList<Case> &cases()
{
    using K = Keys::Step;
    // Shared by the refusals for a pick and for an answer while the intro runs.
    const QString duringIntro = QStringLiteral("Nicht während des Intros.");
    // Worked traces: in "next question skips the played", setup plays 0 and then 2, so
    // NextQuestion lands on 1 and all three are played. In "pick once the points are given",
    // AwardLeft moves the open 75 to the left, which frees a new pick. In "wrong answers beyond
    // three crosses", the count reaches 4 and is not capped. In "award with nothing open", the
    // award is accepted and changes nothing.
    static const QList<Case> all = {
        {"pick a question",
         {},
         pick(1),
         {},
         "q=1 open=0 left=0/0 right=0/0 shown=0000 intro=off played=1"},
        {"pick the question on the board",
         {pick(0)},
         pick(0),
         QStringLiteral("Diese Frage ist schon auf dem Beamer."),
         "q=0 open=0 left=0/0 right=0/0 shown=000 intro=off played=0"},
        {"pick a question that is gone",
         {},
         pick(3),
         QStringLiteral("Diese Frage gibt es nicht mehr."),
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=off played=-"},
        {"pick right after a pick",
         {pick(0)},
         pick(1),
         QStringLiteral("Erst die Frage zurückziehen."),
         "q=0 open=0 left=0/0 right=0/0 shown=000 intro=off played=0"},
        {"pick with points open",
         {pick(0), key(K::Answer, 1)},
         pick(1),
         Round::pointsOpen(),
         "q=0 open=75 left=0/0 right=0/0 shown=010 intro=off played=0"},
        {"pick once the points are given",
         {pick(0), key(K::Answer, 1), key(K::AwardLeft)},
         pick(2),
         {},
         "q=2 open=0 left=75/0 right=0/0 shown=0 intro=off played=0,2"},
        {"pick during the intro",
         {key(K::Intro)},
         pick(0),
         duringIntro,
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=on played=-"},
        {"next question",
         {},
         key(K::NextQuestion),
         {},
         "q=0 open=0 left=0/0 right=0/0 shown=000 intro=off played=0"},
        {"next question skips the played",
         {key(K::NextQuestion), key(K::Withdraw), pick(2), key(K::Withdraw)},
         key(K::NextQuestion),
         {},
         "q=1 open=0 left=0/0 right=0/0 shown=0000 intro=off played=0,1,2"},
        {"next question when all were played",
         {pick(0), key(K::Withdraw), pick(1), key(K::Withdraw), pick(2), key(K::Withdraw)},
         key(K::NextQuestion),
         QStringLiteral("Alle Fragen wurden schon gespielt. Tippe eine in der Liste an."),
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=off played=0,1,2"},
        {"next question with points open",
         {pick(0), key(K::Answer, 0)},
         key(K::NextQuestion),
         Round::pointsOpen(),
         "q=0 open=90 left=0/0 right=0/0 shown=100 intro=off played=0"},
        {"uncover an answer",
         {pick(0)},
         key(K::Answer, 1),
         {},
         "q=0 open=75 left=0/0 right=0/0 shown=010 intro=off played=0"},
        {"cover it again",
         {pick(0), key(K::Answer, 1)},
         key(K::Answer, 1),
         {},
         "q=0 open=0 left=0/0 right=0/0 shown=000 intro=off played=0"},
        {"an answer the question lacks",
         {pick(2)},
         key(K::Answer, 3),
         QStringLiteral("Diese Frage hat keine Antwort 4."),
         "q=2 open=0 left=0/0 right=0/0 shown=0 intro=off played=2"},
        {"an answer with no question",
         {},
         key(K::Answer, 0),
         QStringLiteral("Keine Frage auf dem Beamer."),
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=off played=-"},
        {"an answer during the intro",
         {key(K::Intro)},
         key(K::Answer, 0),
         duringIntro,
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=on played=-"},
        {"withdraw",
         {pick(0)},
         key(K::Withdraw),
         {},
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=off played=0"},
        {"withdraw with points open",
         {pick(0), key(K::Answer, 2)},
         key(K::Withdraw),
         Round::pointsOpen(),
         "q=0 open=30 left=0/0 right=0/0 shown=001 intro=off played=0"},
        {"wrong answers beyond three crosses",
         {pick(0), key(K::WrongRight), key(K::WrongRight), key(K::WrongRight)},
         key(K::WrongRight),
         {},
         "q=0 open=0 left=0/0 right=0/4 shown=000 intro=off played=0"},
        {"award to the right",
         {pick(1), key(K::Answer, 0)},
         key(K::AwardRight),
         {},
         "q=1 open=0 left=0/0 right=40/0 shown=1000 intro=off played=1"},
        {"award with nothing open",
         {},
         key(K::AwardLeft),
         {},
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=off played=-"},
        {"intro",
         {},
         key(K::Intro),
         {},
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=on played=-"},
        {"intro with a question on the board",
         {pick(0)},
         key(K::Intro),
         QStringLiteral("Kein Intro, solange eine Frage auf dem Beamer ist."),
         "q=0 open=0 left=0/0 right=0/0 shown=000 intro=off played=0"},
        {"intro after the question is withdrawn",
         {pick(0), key(K::Withdraw)},
         key(K::Intro),
         {},
         "q=-1 open=0 left=0/0 right=0/0 shown=- intro=on played=0"},
    };
    return all;
}

} // namespace RoundRules
