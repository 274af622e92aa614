/*
 * Splits a text into grapheme clusters with QTextBoundaryFinder and rebuilds it with each cluster
 * either kept or replaced by one underscore, each on an independent even chance.
 */
#include "ScrambledTitle.h"

#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

QStringList titleCharacters(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary closes the cluster since the previous one; an empty text yields none.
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
