// The key map of a round, the played questions, and the intro's scramble.
#include "Keys.h"

#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace Keys {

const QList<Binding> &bindings()
{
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

bool canBeSwitchedOff(Step step)
{
    return step != Step::Stop;
}

QString keyName(Step step)
{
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

void PlayedQuestions::markPlayed(const QuestionPtr &question)
{
    if (!question)
        return;
    if (mplayed.insert(question.get()).second)
        mkeptAlive.append(question);
    mlast = question.get();
}

bool PlayedQuestions::isPlayed(const Question *question) const
{
    return mplayed.contains(question);
}

int PlayedQuestions::nextUnplayed(const QList<QuestionPtr> &questions) const
{
    const int count = int(questions.size());
    int start = 0;
    for (int row = 0; row < count; ++row) {
        if (questions.at(row).get() == mlast) {
            start = row + 1;
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (!isPlayed(questions.at(row).get()))
            return row;
    }
    return -1;
}

QStringList titleCharacters(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        characters.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return characters;
}

QString scrambledTitle(const QString &text, QRandomGenerator &random)
{
    QString result;
    result.reserve(text.size());
    for (const QString &character : titleCharacters(text))
        result += random.bounded(2) == 1 ? u"_"_s : character;
    return result;
}
