#pragma once

#include <QByteArray>
#include <QString>

// The question set written on the very first start, in the file's own layout.
// It holds only "questions"; the title lines take their defaults.
QByteArray defaultQuestionSetText();

// The two title lines of a set that names none (the file's defaults and the
// fields' start texts).
inline QString defaultGameName1()
{
    return QStringLiteral("TRAU");
}
inline QString defaultGameName2()
{
    return QStringLiteral("WETTE");
}
