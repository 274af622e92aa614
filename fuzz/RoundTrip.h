#pragma once

#include "questions/QuestionSetFile.h"

#include <QByteArray>
#include <QString>

// The property the file reader must keep for any bytes at all: reading never
// fails, and what it read is written and read back unchanged. A set read in
// full comes back as the same set and the same bytes at once; a set read
// only in part (a question cut short keeps its answers unsorted) is stable
// from its second writing on. Returns an empty string when the property
// holds, else what broke.
namespace RoundTrip {

inline QByteArray written(const QuestionSetFile::Content &content)
{
    return QuestionSetFile::toBytes(content.questions, content.gameName1, content.gameName2);
}

inline bool sameSet(const QuestionSetFile::Content &a, const QuestionSetFile::Content &b)
{
    if (a.gameName1 != b.gameName1 || a.gameName2 != b.gameName2 ||
        a.questions.size() != b.questions.size())
        return false;
    for (qsizetype i = 0; i < a.questions.size(); ++i) {
        const Question &qa = *a.questions.at(i);
        const Question &qb = *b.questions.at(i);
        if (qa.Caption() != qb.Caption() || qa.pointModifier() != qb.pointModifier() ||
            qa.answers().size() != qb.answers().size())
            return false;
        for (qsizetype k = 0; k < qa.answers().size(); ++k) {
            if (qa.answers(k)->caption != qb.answers(k)->caption ||
                qa.answers(k)->amount != qb.answers(k)->amount)
                return false;
        }
    }
    return true;
}

inline bool readInFull(const QuestionSetFile::Content &content)
{
    return content.problem == QuestionSetFile::Problem::None && !content.incompleteQuestion &&
           !content.duplicateMember;
}

// Where the reader of the program's own layout takes the bytes, it reads
// what the general reader reads.
inline QString checkReadersAgree(const QByteArray &bytes)
{
    const std::optional<QuestionSetFile::Content> own = QuestionSetFile::parseOwnLayout(bytes);
    if (!own)
        return {};
    const QuestionSetFile::Content any = QuestionSetFile::parseAnyLayout(bytes);
    if (!readInFull(*own) || !readInFull(any) || !sameSet(*own, any))
        return QStringLiteral("the reader of the own layout reads another set");
    return {};
}

// Any set the program writes loads again, equal, and within the size the
// reader accepts.
inline QString checkWritten(const QuestionSetFile::Content &set)
{
    const QByteArray saved = written(set);
    if (saved.size() > QuestionSetFile::maxFileSize)
        return QStringLiteral("the written set is larger than the reader accepts");
    if (!QuestionSetFile::parseOwnLayout(saved))
        return QStringLiteral("the written set is not in the layout the program writes");
    if (const QString broken = checkReadersAgree(saved); !broken.isEmpty())
        return broken;
    const QuestionSetFile::Content loaded = QuestionSetFile::parse(saved);
    if (!readInFull(loaded))
        return QStringLiteral("the written set cannot be read back in full");
    if (!sameSet(set, loaded))
        return QStringLiteral("the written set loads as another set");
    if (written(loaded) != saved)
        return QStringLiteral("the written set is written differently after loading");
    return {};
}

inline QString check(const QByteArray &bytes)
{
    if (const QString broken = checkReadersAgree(bytes); !broken.isEmpty())
        return broken;
    const QuestionSetFile::Content first = QuestionSetFile::parse(bytes);
    const QByteArray saved = written(first);
    const QuestionSetFile::Content second = QuestionSetFile::parse(saved);
    if (!readInFull(second))
        return QStringLiteral("the written set cannot be read back in full");
    const QByteArray savedAgain = written(second);
    const bool readInFull = RoundTrip::readInFull(first);
    if (readInFull && !sameSet(first, second))
        return QStringLiteral("save and load changed the set");
    if (readInFull && savedAgain != saved)
        return QStringLiteral("save and load changed the bytes");
    if (written(QuestionSetFile::parse(savedAgain)) != savedAgain)
        return QStringLiteral("the written set is not stable");
    return {};
}

} // namespace RoundTrip
