#pragma once

#include "questions/Question.h"

#include <QKeySequence>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <set>

// The keys with which the host runs a round without the mouse, and what
// each stands for. Each step is carried out by the handler of its control.
namespace Keys {

enum class Step {
    Answer,       // tick or clear "Sichtbar" of the answer in row `row`
    NextQuestion, // tick "Aktiv" of the next question not yet played
    Withdraw,     // "Frage zurückziehen"
    WrongLeft,    // the left "+1"
    WrongRight,   // the right "+1"
    AwardLeft,    // "Links"
    AwardRight,   // "Rechts"
    Intro,        // "Intro abspielen" / "Intro stoppen"
    Stop,         // stops the intro and every sounding cue
};

struct Binding
{
    QKeySequence key;
    Step step;
    int row = -1; // the answer's row, for Step::Answer
};

// Every key, in the order of the legend.
const QList<Binding> &bindings();

// Letters and digits can be switched off (the lists then get their own
// keyboard search back); Escape stays.
bool canBeSwitchedOff(Step step);

// The line that lists the keys below the play panel.
QString legend(bool lettersAndDigitsOn);

// The text of a key as the tooltips name it: "Taste Z", "Taste Esc".
QString keyName(Step step);

} // namespace Keys

// The questions that have been on the board in this run of the program.
// Held by object, so the marks follow their questions through edits.
class PlayedQuestions
{
public:
    void markPlayed(const QuestionPtr &question);
    bool isPlayed(const Question *question) const;
    bool isEmpty() const { return mplayed.empty(); }

    // The row of the next question not yet played, searched from the row
    // below the question played last and wrapping round; -1 when every
    // question has been played.
    int nextUnplayed(const QList<QuestionPtr> &questions) const;

private:
    std::set<const Question *> mplayed;
    QList<QuestionPtr> mkeptAlive; // so that no address is reused for another question
    const Question *mlast = nullptr;
};

// The title lines during the intro: each character (what a reader sees as
// one, an emoji or a letter with its accents included) hidden behind "_"
// with probability one half.
QString scrambledTitle(const QString &text, QRandomGenerator &random);
// The characters of a text in that sense.
QStringList titleCharacters(const QString &text);
