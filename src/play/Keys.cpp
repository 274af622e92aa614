// The key map of a round.
#include "Keys.h"

using namespace Qt::Literals::StringLiterals;

namespace Keys {

const QList<Binding> &bindings()
{
    // The digits 1 to 5 address answer rows 0 to 4. Keys without a row keep the default of -1.
    static const QList<Binding> keys = {
        {QKeySequence(Qt::Key_1), Step::Answer, 0},  {QKeySequence(Qt::Key_2), Step::Answer, 1},
        {QKeySequence(Qt::Key_3), Step::Answer, 2},  {QKeySequence(Qt::Key_4), Step::Answer, 3},
        {QKeySequence(Qt::Key_5), Step::Answer, 4},  {QKeySequence(Qt::Key_N), Step::NextQuestion},
        {QKeySequence(Qt::Key_Z), Step::Withdraw},   {QKeySequence(Qt::Key_Q), Step::WrongLeft},
        {QKeySequence(Qt::Key_P), Step::WrongRight}, {QKeySequence(Qt::Key_A), Step::AwardLeft},
        {QKeySequence(Qt::Key_L), Step::AwardRight}, {QKeySequence(Qt::Key_I), Step::Intro},
        {QKeySequence(Qt::Key_Escape), Step::Stop},
    };
    return keys;
}

// Only Escape's Stop has to keep working when the letter and digit keys are off.
bool canBeSwitchedOff(Step step)
{
    return step != Step::Stop;
}

QString keyName(Step step)
{
    // The first binding for a step wins, so Answer is named by its row-0 key, "Taste 1". A step
    // without a binding yields empty text.
    for (const Binding &b : bindings()) {
        if (b.step == step)
            return u"Taste "_s + b.key.toString(QKeySequence::PortableText);
    }
    return {};
}

QString legend(bool lettersAndDigitsOn)
{
    // Short enough for one line at the console's smallest width.
    if (!lettersAndDigitsOn)
        return u"Tastenkürzel aus · Esc Stopp (Intro und Klänge)"_s;
    return u"Tasten: 1–5 Antwort · N nächste Frage · Z zurückziehen · Q/P falsch links/rechts · "
           u"A/L Punkte links/rechts · I Intro · Esc Stopp"_s;
}

} // namespace Keys
