#pragma once

#include "questions/App.h"
#include "questions/QuestionSetFile.h"

// The numbered states the fault tests save: state i is always the same set,
// about 100 KB on disk, and names its number in its first title line.
namespace FaultStates {

inline QList<QuestionPtr> questions(long long i)
{
    QList<QuestionPtr> list;
    for (int q = 0; q < 200 + i % 50; ++q) {
        auto question = std::make_shared<Question>();
        question->setCaption(
            QStringLiteral("Frage %1.%2 – was man auf einer Hochzeit tut").arg(i).arg(q));
        question->setPointModifier(1 + q % 3);
        for (int a = 0; a < 5; ++a)
            question->answer(QStringLiteral("Antwort %1 / Stand %2").arg(a).arg(i), 40 - a * 7);
        list.append(question);
    }
    return list;
}

inline QString title(long long i)
{
    return QStringLiteral("Stand %1").arg(i);
}

inline void set(App &app, long long i)
{
    app.questions = questions(i);
    app.gameName1 = title(i);
    app.gameName2 = QStringLiteral("WETTE");
}

// The bytes of state i, as saving writes them.
inline QByteArray bytes(long long i)
{
    return QuestionSetFile::toBytes(questions(i), title(i), QStringLiteral("WETTE"));
}

} // namespace FaultStates
