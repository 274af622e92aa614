#include "QuestionRules.h"

using namespace Qt::Literals::StringLiterals;

namespace QuestionRules {

QString questionProblem(const QString &caption, qint64 pointModifier)
{
    if (caption.trimmed().isEmpty())
        return u"Die Frage darf nicht leer sein."_s;
    if (pointModifier < 1 || pointModifier > 3)
        return u"Der Punkte-Multiplikator muss zwischen 1 und 3 liegen."_s;
    return {};
}

QString answerProblem(const QString &caption, qint64 amount)
{
    if (caption.trimmed().isEmpty())
        return u"Du hast keine Antwort eingegeben."_s;
    if (amount < 1)
        return u"Die Anzahl der Leute muss positiv sein. "_s;
    if (amount >= 100)
        return u"Die Anzahl der Leute muss kleiner als 100 sein. "_s;
    return {};
}

} // namespace QuestionRules
