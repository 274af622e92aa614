/*
 * Builds the German messages that name the limits in QuestionRules.h, inserting the limit values
 * so the texts follow any change to them.
 */
#include "QuestionRules.h"

using namespace Qt::Literals::StringLiterals;

namespace QuestionRules {

QString inMegabytes(qint64 bytes)
{
    // Shifting by 20 divides by 2^20 and drops the rest: 32 * 1024 * 1024 gives "32 MB", and 1.5
    // MiB gives "1 MB".
    return QString::number(bytes >> 20) + u" MB"_s;
}

QString questionProblem(const QString &caption, qint64 pointModifier)
{
    // Trimmed, so a caption of only spaces counts as empty.
    if (caption.trimmed().isEmpty())
        return u"Die Frage darf nicht leer sein."_s;
    if (!pointModifierAllowed(pointModifier))
        return u"Der Punkte-Multiplikator muss zwischen %1 und %2 liegen."_s.arg(minPointModifier)
            .arg(maxPointModifier);
    return {};
}

QString answerProblem(const QString &caption, qint64 amount)
{
    if (caption.trimmed().isEmpty())
        return u"Du hast keine Antwort eingegeben."_s;
    static_assert(minAmount == 1, "the message says: positive");
    // With the limits 1 and 99, an amount of 0 gets the "positiv" message and 100 gets "kleiner
    // als 100".
    if (amount < minAmount)
        return u"Die Anzahl der Leute muss positiv sein. "_s;
    if (amount > maxAmount)
        return u"Die Anzahl der Leute muss kleiner als %1 sein. "_s.arg(maxAmount + 1);
    return {};
}

QString newAnswerProblem(qsizetype answerCount)
{
    // With maxAnswers at 5, a question that already has five answers is refused a sixth.
    if (answerCount >= maxAnswers)
        return u"Es können nur die %1 häufigsten Antworten aufgenommen werden."_s.arg(maxAnswers);
    return {};
}

QString pointModifierOutOfRange(const QString &text)
{
    // One pass, so that a "%2" in the file's text stays as it is.
    return u"Multiplikator %1 liegt nicht zwischen %2 und %3"_s.arg(
        text, QString::number(minPointModifier), QString::number(maxPointModifier));
}

QString amountOutOfRange(const QString &text)
{
    return u"Anzahl %1 liegt nicht zwischen %2 und %3"_s.arg(text, QString::number(minAmount),
                                                             QString::number(maxAmount));
}

QString tooManyAnswers()
{
    return u"Mehr als %1 Antworten"_s.arg(maxAnswers);
}

} // namespace QuestionRules
