#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The title lines during the intro: each character (what a reader sees as
// one, an emoji or a letter with its accents included) hidden behind "_"
// with probability one half.
QString scrambledTitle(const QString &text, QRandomGenerator &random);
// The characters of a text in that sense.
QStringList titleCharacters(const QString &text);
