#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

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
