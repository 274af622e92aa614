#pragma once

#include "questions/QuestionRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// One way an answer was written, and how many people wrote it so.
struct SurveyVariant
{
    QString text;
    int count = 0;
};

// Answers that mean the same, counted together under one caption.
struct SurveyGroup
{
    int id = 0;        // stays with the group through merges, renames and sorting
    int firstSeen = 0; // position of its first answer: equal counts keep the guests' order
    QString caption;
    QList<SurveyVariant> variants; // most frequent first
    bool ignored = false;          // "weiß nicht": listed, but not counted

    int count() const;
};

// Counting the guests' raw answers: grouping, merging, and the numbers that
// go to the board.
namespace SurveyTally {

// The most answers a question takes.
constexpr int boardAnswers = QuestionRules::maxAnswers;

// The answer as it was meant: composed Unicode (NFC), spaces around and
// between words collapsed, and trailing sentence marks (". , ; : ! ? …")
// removed. Empty for an answer that holds nothing else.
QString tidy(const QString &answer);

// Answers with the same key fall into one group: the tidy text, case-folded,
// with "ß" written as "ss" (as it is in capitals and in Swiss spelling).
QString groupKey(const QString &answer);

// Groups the answers, largest first; empty answers are not counted. A
// group's caption is its most frequent spelling, tidied.
QList<SurveyGroup> group(const QStringList &answers);

// Counted groups by count, largest first, then the ignored ones; equal counts
// keep the order in which the guests first gave them.
void sort(QList<SurveyGroup> &groups);

// One group from several: its caption and id are those of the largest (the
// first of equal ones), spellings are added up. The merged group is ignored
// only when all of them were.
SurveyGroup merge(const QList<SurveyGroup> &groups);

// How many people gave a counted answer.
int countedTotal(const QList<SurveyGroup> &groups);

// A count as a share of `total` people, out of 100, rounded half up. Equal
// counts always give equal numbers, so the shares add up near 100, not to
// it exactly.
int scaledToHundred(int count, int total);

// The number a group puts on the board: its count, or its share of 100
// people, held within 1 to 99 as the answer dialog demands. 0 for an
// ignored group.
int boardAmount(const SurveyGroup &group, int countedTotal, bool scaleToHundred);

} // namespace SurveyTally
