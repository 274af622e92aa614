#pragma once

#include "questions/Question.h"

#include <QStringList>

// "caption:amount" of every answer, in list order.
inline QString answersText(const Question &q)
{
    QStringList parts;
    for (const AnswerPtr &a : q.answers())
        parts << a->caption + u':' + QString::number(a->amount);
    return parts.join(u',');
}
